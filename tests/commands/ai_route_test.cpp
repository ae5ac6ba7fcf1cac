/*
 * Tests route choice for AI chats through run_chat and language choice through is_zh. RouteTest
 * builds ReviewSettings that point at the loopback server and runs each case against the fixture's
 * app. Per case it links or unlinks the account, scripts the proxy's answer or failure, and counts
 * the requests that reach the own provider. EnvGuard pins the locale variables per case, so is_zh
 * sees only the lang setting and LANG.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "commands/settings/settings.hpp"
#include "commands/ai/route.hpp"
#include "commands/ai_review_fixture.hpp"

using testing_support::chat_reply;
using namespace commands::ai;

namespace {

class RouteTest : public testing_support::AiReviewTest {
protected:
    // The base URL ends in a slash, and the model is fixed at m.
    ReviewSettings settings(bool use_official, std::optional<std::string> key,
                            std::string provider = "openai_compatible") {
        ReviewSettings s;
        s.provider.provider = std::move(provider);
        s.provider.base_url = chat.base_url() + "/";
        s.provider.model = "m";
        s.provider.api_key = std::move(key);
        s.use_official = use_official;
        return s;
    }
    // Every run uses temperature 0.5 with SYS and USER, so the proxy's recorded call can be
    // checked.
    core::Result<std::string, AiError> run(const ReviewSettings& s) {
        return run_chat(core.app, s, 0.5, "SYS", "USER");
    }
};

TEST_F(RouteTest, ProxyRouteAndItsFallback) {
    using Kind = ai::ProxyError::Kind;
    struct Case {
        const char* name;
        bool link;
        std::optional<ai::ProxyError> failure;
        std::optional<std::string> key;
        const char* result;  // answer, or the error's wire text
        bool ok;
        size_t provider_requests;
    };
    // With use_official on, a linked account's answer is returned as is, even when blank. An Other
    // failure falls back to the own provider when a key is set. Not-logged-in and the two
    // upper-case API codes map to their own errors, but the lower-case "ai_disabled" is only a
    // generic request error. Other failures with no key pass the proxy's text on under ai.request.
    const Case cases[] = {
        {"proxy answers, blanks and all", true, std::nullopt, std::nullopt, "   ", true, 0},
        {"proxy fails, own key", true, ai::ProxyError{Kind::Other, "", "网络错误: refused"}, "k", "own answer", true,
         1},
        {"no bridge, own key", false, std::nullopt, "", "own answer", true, 1},
        {"not signed in", true, ai::ProxyError{Kind::NotLoggedIn, "", "尚未登录"}, std::nullopt, "ai.not_logged_in",
         false, 0},
        {"quota", true, ai::ProxyError{Kind::Api, "AI_QUOTA_EXCEEDED", "API 错误 [AI_QUOTA_EXCEEDED] used up"},
         std::nullopt, "ai.ai_quota_exceeded", false, 0},
        {"disabled", true, ai::ProxyError{Kind::Api, "AI_DISABLED", "API 错误 [AI_DISABLED] off"}, std::nullopt,
         "ai.ai_disabled", false, 0},
        {"other code", true, ai::ProxyError{Kind::Api, "ai_disabled", "API 错误 [ai_disabled] x"}, std::nullopt,
         "ai.request: API 错误 [ai_disabled] x", false, 0},
        {"network", true, ai::ProxyError{Kind::Other, "", "网络错误: refused"}, std::nullopt,
         "ai.request: 网络错误: refused", false, 0},
        {"no bridge, no key", false, std::nullopt, std::nullopt, "ai.request: 状态错误: Vel 组件未初始化", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        core.app.ai_account = c.link ? &account : nullptr;
        // Reset for every case; the answer "   " shows that a blank proxy answer is not replaced.
        account.proxy_answer = "   ";
        account.proxy_failure = c.failure;
        // Measured as a difference, because the loopback server keeps every earlier request.
        size_t before = chat.requests().size();
        // A reply is queued only when the own provider should be reached.
        if (c.provider_requests) chat.reply(chat_reply("own answer"));
        auto r = run(settings(true, c.key));
        ASSERT_EQ(r.ok(), c.ok);
        EXPECT_EQ(r.ok() ? r.value() : r.error().display(), c.result);
        EXPECT_EQ(chat.requests().size() - before, c.provider_requests);
    }
    // The proxy received the prompts and the temperature unchanged.
    ASSERT_FALSE(account.chats.empty());
    EXPECT_EQ(account.chats[0].system, "SYS");
    EXPECT_EQ(account.chats[0].user, "USER");
    EXPECT_EQ(account.chats[0].temperature, 0.5);
}

TEST_F(RouteTest, OwnProviderRoute) {
    // With the flag off and no key set, the chat is reported as not configured.
    auto none = run(settings(false, std::nullopt));
    EXPECT_EQ(none.error().display(), "ai.ai_not_configured");
    // The proxy is not asked when the flag is off.
    core.app.ai_account = &account;
    // An Anthropic-style body, where the answer is the text of the content block.
    chat.reply(testing_support::http_reply(200, "OK", R"({"content":[{"type":"text","text":"claude says"}]})"));
    auto r = run(settings(false, "ak", "anthropic"));
    ASSERT_TRUE(r.ok()) << r.error().display();
    EXPECT_EQ(r.value(), "claude says");
    EXPECT_TRUE(account.chats.empty());
    auto req = chat.requests().at(0);
    // The trailing slash of the base URL is not doubled, so the path is /messages.
    EXPECT_EQ(req.target, "/messages");
    EXPECT_EQ(req.header("x-api-key"), "ak");
    EXPECT_EQ(req.header("anthropic-version"), "2023-06-01");
    // Keys are dumped in sorted order. The system prompt travels as its own field, and only the
    // user text is a message.
    EXPECT_EQ(req.body,
              R"({"max_tokens":4096,"messages":[{"content":"USER","role":"user"}],"model":"m","system":"SYS","temperature":0.5})");
}

// Sets each variable, with nullptr meaning unset, and restores its earlier value or its absence on
// destruction.
class EnvGuard {
public:
    explicit EnvGuard(std::initializer_list<std::pair<const char*, const char*>> vars) {
        for (auto [name, value] : vars) {
            const char* old = std::getenv(name);
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            if (value) ::setenv(name, value, 1);
            else ::unsetenv(name);
        }
    }
    ~EnvGuard() {
        for (const auto& [name, value] : saved_) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(RouteTest, ReviewLanguage) {
    struct Case {
        const char* lang;  // nullptr: no row
        const char* system_lang;
        bool zh;
    };
    // "zh-CN" and "en" decide on their own. "zh-cn" and "auto" are not matched as settings, so
    // LANG decides for them, and zh_TW counts as Chinese. With no row, LANG also decides, and with
    // no LANG either the answer is English.
    const Case cases[] = {
        {"zh-CN", "en_US.UTF-8", true}, {"en", "zh_CN.UTF-8", false},  {"zh-cn", "zh_CN.UTF-8", true},
        {"zh-cn", "en_US.UTF-8", false}, {"auto", "zh_TW.UTF-8", true}, {nullptr, "de_DE.UTF-8", false},
        {nullptr, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lang ? c.lang : "(none)") + " / " + (c.system_lang ? c.system_lang : "(none)"));
        // The other locale variables are cleared, so only LANG varies from case to case.
        EnvGuard env{{"LANGUAGE", nullptr}, {"LC_ALL", nullptr}, {"LC_MESSAGES", nullptr}, {"LANG", c.system_lang}};
        // The lock is taken per case and released at the end of each iteration, before EnvGuard
        // restores the environment.
        auto g = core.db->lock();
        g->exec("DELETE FROM settings");
        if (c.lang) commands::settings::set_setting(g.conn(), "lang", c.lang);
        EXPECT_EQ(is_zh(g.conn()), c.zh);
    }
    // An unreadable setting counts as not set.
    EnvGuard env{{"LANGUAGE", nullptr}, {"LC_ALL", nullptr}, {"LC_MESSAGES", nullptr}, {"LANG", "zh_CN.UTF-8"}};
    auto g = core.db->lock();
    // With the table gone the setting cannot be read, so LANG set to zh_CN makes the answer
    // Chinese.
    g->exec("DROP TABLE settings");
    EXPECT_TRUE(is_zh(g.conn()));
}

}  // namespace
