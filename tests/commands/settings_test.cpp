/*
 * Checks the settings commands through a test app that routes named calls with JSON arguments and
 * returns an outcome holding ok, a value or an error. Small helpers unwrap outcomes while flagging
 * the wrong kind. Other helpers read or write settings rows directly under the database lock, so
 * tests can plant raw values. Environment-driven commands run inside a guard that saves, clears
 * and later restores the variables they read. The platform stub records opened URLs and can be
 * told to fail.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "commands/settings/settings.hpp"
#include "support/core_app.hpp"

namespace {

using testing_support::CoreApp;

// Flags a failed outcome but still returns its value, so one failure does not stop the test.
json::Json ok(const app::Outcome& o) {
    EXPECT_TRUE(o.ok) << o.error;
    return o.value;
}

// Flags an unexpected success and prints the value it carried.
std::string err(const app::Outcome& o) {
    EXPECT_FALSE(o.ok) << json::dump(o.value);
    return o.error;
}

std::optional<std::string> row(CoreApp& a, const char* key) {
    auto g = a.db->lock();
    return commands::settings::get_setting(g.conn(), key);
}

void put(CoreApp& a, const char* key, const char* value) {
    auto g = a.db->lock();
    commands::settings::set_setting(g.conn(), key, value);
}

TEST(Settings, LanguageRoundTripAndRejections) {
    CoreApp a;
    EXPECT_EQ(ok(a.call("get_language")), "auto");
    // The value is trimmed on both sides, an ideographic space included, before it is checked.
    EXPECT_EQ(ok(a.call("set_language", {{"lang", " en\u3000"}})), nullptr);
    EXPECT_EQ(ok(a.call("get_language")), "en");
    // Language values match exactly, so wrong case, a lowercase region, unknown codes and blanks
    // are refused; a refused call leaves the stored value alone.
    for (const char* bad : {"EN", "zh-cn", "Auto", "fr", "", "  "}) {
        EXPECT_EQ(err(a.call("set_language", {{"lang", bad}})), "settings.invalid_language") << bad;
        EXPECT_EQ(ok(a.call("get_language")), "en") << bad;
    }
    EXPECT_EQ(ok(a.call("set_language", {{"lang", "zh-CN"}})), nullptr);
    EXPECT_EQ(ok(a.call("get_language")), "zh-CN");
    // Stored values are returned unchecked.
    put(a, "lang", "klingon");
    EXPECT_EQ(ok(a.call("get_language")), "klingon");
    // With no arguments, the router reports the missing key before the command runs.
    EXPECT_EQ(err(a.call("set_language")),
              "invalid args `lang` for command `set_language`: command set_language missing required key lang");
}

TEST(Settings, FreshProviderConfigShowsDefaults) {
    CoreApp a;
    EXPECT_EQ(json::dump(ok(a.call("get_deepseek_config"))),
              R"({"hasApiKey":false,"baseUrl":"https://api.deepseek.com","model":"deepseek-chat",)"
              R"("provider":"openai_compatible"})");
}

TEST(Settings, ProviderConfigIsTrimmedDefaultedAndNeverShowsTheKey) {
    CoreApp a;
    // Every text is trimmed and the unknown field is ignored. The key goes to its own row but is
    // reported only through hasApiKey.
    ok(a.call("set_deepseek_config",
              {{"input", {{"baseUrl", "  https://api.example.com/v1 "}, {"model", " m1 "}, {"apiKey", " sk-1 "},
                          {"provider", " anthropic "}, {"unknown", 1}}}}));
    auto view = ok(a.call("get_deepseek_config"));
    EXPECT_EQ(json::dump(view),
              R"({"hasApiKey":true,"baseUrl":"https://api.example.com/v1","model":"m1","provider":"anthropic"})");
    EXPECT_EQ(row(a, "deepseek_api_key"), "sk-1");

    // A blank, null or missing key keeps the stored one; odd providers are ignored.
    for (json::Json key : {json::Json("   "), json::Json(nullptr)}) {
        ok(a.call("set_deepseek_config",
                  {{"input", {{"baseUrl", ""}, {"model", "  "}, {"apiKey", key}, {"provider", "Anthropic"}}}}));
        EXPECT_EQ(row(a, "deepseek_api_key"), "sk-1");
    }
    // Leaving apiKey out also keeps the key, and an unknown provider leaves the earlier one in
    // place.
    ok(a.call("set_deepseek_config", {{"input", {{"baseUrl", "x"}, {"model", "y"}, {"provider", "tallyloom"}}}}));
    EXPECT_EQ(json::dump(ok(a.call("get_deepseek_config"))),
              R"({"hasApiKey":true,"baseUrl":"x","model":"y","provider":"anthropic"})");
    ok(a.call("set_deepseek_config", {{"input", {{"baseUrl", ""}, {"model", " "}, {"provider", "openai_compatible"}}}}));
    EXPECT_EQ(json::dump(ok(a.call("get_deepseek_config"))),
              R"({"hasApiKey":true,"baseUrl":"https://api.deepseek.com","model":"deepseek-chat",)"
              R"("provider":"openai_compatible"})");
}

TEST(Settings, StoredRowsAreReadAsTheyAre) {
    CoreApp a;
    put(a, "ai_provider", "tallyloom");
    // Rows planted directly are not cleaned on read: an unknown provider reads as the default, an
    // empty model stays empty, and an empty key still counts as present.
    put(a, "deepseek_model", "");
    put(a, "deepseek_api_key", "");
    EXPECT_EQ(json::dump(ok(a.call("get_deepseek_config"))),
              R"({"hasApiKey":true,"baseUrl":"https://api.deepseek.com","model":"","provider":"openai_compatible"})");
}

TEST(Settings, ArgumentErrorsComeFromTheRouter) {
    CoreApp a;
    // Shape errors in input come from argument parsing, naming the field, before any settings code
    // runs.
    EXPECT_EQ(err(a.call("set_deepseek_config", {{"input", {{"model", "m"}}}})),
              "invalid args `input` for command `set_deepseek_config`: missing field `baseUrl`");
    EXPECT_EQ(err(a.call("set_deepseek_config", {{"input", {{"baseUrl", 1}, {"model", "m"}}}})),
              "invalid args `input` for command `set_deepseek_config`: invalid type: integer `1`, expected a string");
}

TEST(Settings, DatabaseFailuresGiveOnlyTheCode) {
    CoreApp a;
    {
        auto g = a.db->lock();
        // With the table dropped, every settings read or write fails with the bare code, while the
        // connection test reports its own code together with the database message.
        g.conn().exec("DROP TABLE settings");
    }
    EXPECT_EQ(err(a.call("get_language")), "settings.sqlite");
    EXPECT_EQ(err(a.call("set_language", {{"lang", "en"}})), "settings.sqlite");
    EXPECT_EQ(err(a.call("get_deepseek_config")), "settings.sqlite");
    EXPECT_EQ(err(a.call("set_deepseek_config", {{"input", {{"baseUrl", ""}, {"model", ""}}}})), "settings.sqlite");
    EXPECT_EQ(err(a.call("test_deepseek_connection")), "ai.sqlite: no such table: settings");
    // The language check still comes first on a broken table.
    EXPECT_EQ(err(a.call("set_language", {{"lang", "xx"}})), "settings.invalid_language");
}

TEST(Settings, ConnectionTestWithoutKeyMakesNoRequest) {
    CoreApp a;
    // A base URL is stored, but with no key the call stops with the no-key code rather than a
    // connection error.
    put(a, "deepseek_base_url", "http://127.0.0.1:1");
    EXPECT_EQ(err(a.call("test_deepseek_connection")), "ai.no_api_key");
}

// Saves each named variable and unsets it, so the test starts from a clear environment; the
// destructor restores saved values and unsets the rest. Only the name pointers are kept, so the
// names must outlive the guard.
class EnvGuard {
public:
    explicit EnvGuard(std::vector<const char*> names) : names_(std::move(names)) {
        for (const char* n : names_) {
            const char* v = std::getenv(n);
            saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
            ::unsetenv(n);
        }
    }
    ~EnvGuard() {
        for (size_t i = 0; i < names_.size(); ++i) {
            if (saved_[i]) ::setenv(names_[i], saved_[i]->c_str(), 1);
            else ::unsetenv(names_[i]);
        }
    }

private:
    std::vector<const char*> names_;
    std::vector<std::optional<std::string>> saved_;
};

TEST(Settings, UpdateCapabilityFollowsAppImage) {
    CoreApp a;
    EnvGuard env({"APPIMAGE"});
    // Unset, empty and the raw-byte value all give website; only the path value here gives full.
    EXPECT_EQ(ok(a.call("get_update_capability")), "website");
    ::setenv("APPIMAGE", "", 1);
    EXPECT_EQ(ok(a.call("get_update_capability")), "website");
    ::setenv("APPIMAGE", "\xff\xfe", 1);
    EXPECT_EQ(ok(a.call("get_update_capability")), "website");
    ::setenv("APPIMAGE", "/opt/TallyLoom.AppImage", 1);
    EXPECT_EQ(ok(a.call("get_update_capability")), "full");
}

TEST(Settings, SystemLocaleFromTheEnvironment) {
    struct Case {
        const char* language;
        const char* lc_all;
        const char* lc_messages;
        const char* lang;
        const char* expected;
    };
    // LANGUAGE wins over LC_ALL, then LC_MESSAGES, then LANG. Empty values count as unset, and
    // with none set the result is en. Only the first entry of a colon list is used, codeset and
    // modifier suffixes are dropped, and the underscore becomes a hyphen.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, nullptr, "en"},
        {nullptr, nullptr, nullptr, "zh_CN.UTF-8", "zh-CN"},
        {nullptr, nullptr, "de_DE@euro", "zh_CN.UTF-8", "de-DE"},
        {nullptr, "fr_FR.UTF-8", "de_DE", "zh_CN", "fr-FR"},
        {"zh_TW:en_US", "fr_FR.UTF-8", nullptr, nullptr, "zh-TW"},
        {"", "", "", "en_GB.ISO-8859-1", "en-GB"},
    };
    CoreApp a;
    EnvGuard env({"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"});
    for (const auto& c : cases) {
        const char* values[] = {c.language, c.lc_all, c.lc_messages, c.lang};
        const char* names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
        for (int i = 0; i < 4; ++i) {
            if (values[i]) ::setenv(names[i], values[i], 1);
            else ::unsetenv(names[i]);
        }
        EXPECT_EQ(ok(a.call("get_system_locale")), c.expected) << c.expected;
    }
}

TEST(Settings, EditionFlagIsTrue) {
    CoreApp a;
    EXPECT_EQ(ok(a.call("is_vel_build")), true);
}

TEST(Settings, OpenUrlPassesOnlyWebAndMailAddresses) {
    CoreApp a;
    // Web schemes match in any case, and the URL is passed on as given, spaces included.
    for (const char* url : {"https://example.com/a?b=c d", "HTTP://example.com", "mailto:me@example.com"})
        EXPECT_EQ(ok(a.call("open_url", {{"url", url}})), nullptr) << url;
    EXPECT_EQ(a.platform.opened,
              (std::vector<std::string>{"https://example.com/a?b=c d", "HTTP://example.com", "mailto:me@example.com"}));
    // Other schemes, a leading space, a leading hyphen and an empty text are refused before the
    // opener is called, so the count stays at three.
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "tel:123", " https://x.org", "-x", ""})
        EXPECT_FALSE(a.call("open_url", {{"url", url}}).ok) << url;
    EXPECT_EQ(a.platform.opened.size(), 3u);
    // An opener failure comes back unchanged as the call's error text.
    a.platform.opener_failure = "no browser";
    EXPECT_EQ(err(a.call("open_url", {{"url", "https://x.org"}})), "no browser");
}

}  // namespace
