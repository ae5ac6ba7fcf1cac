/*
 * Shared support for the AI review tests: whole-file reading, a temporary file-size limit, a
 * scripted account link that records its calls, builders for HTTP and chat replies, and the
 * AiReviewTest fixture. The fixture owns a time zone guard, a fixed clock, a loopback HTTP server,
 * the app core and the scripted account. Its helpers write settings, projects and tasks straight
 * into the core's database under its lock, and sent() decodes the requests that reached the
 * loopback server. Tests queue replies with chat.reply, in order, before the calls that consume
 * them.
 */
#pragma once
// The real router over a fresh database, a loopback chat service, and a
// scripted account bridge for the AI review tests.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "ai/account_link.hpp"
#include "support/clock.hpp"
#include "support/core_app.hpp"
#include "support/loopback_http.hpp"

namespace testing_support {

// Reads the whole file as bytes. A missing file gives an empty string, because the failed stream
// copies nothing.
inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Makes writes past `bytes` fail with EFBIG while it lives.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored first, so a write past the limit returns EFBIG instead of ending the test
    // process. Only the soft limit changes; the hard limit stays as it was.
    explicit FileSizeLimit(rlim_t bytes) {
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit lim = old_;
        lim.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lim);
    }
    // Restores the limit first, then the signal handler, so no oversized write can raise the
    // signal while it is ignored.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }
    // Not copyable, because a copy would restore the old limit and handler a second time.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*old_handler_)(int);
};

// The account bridge as the reviews see it; records what it was asked.
class ScriptedAccount : public ai::AccountLink {
public:
    // Records each request and returns the scripted prompt unchanged.
    ai::PersonalizationPrompt personalization_prompt(bool zh, bool with_goals) override {
        prompt_calls.push_back({zh, with_goals});
        return prompt;
    }
    std::optional<commands::work_schedule::WorkScheduleRow> work_schedule() override { return schedule; }
    // Records every call, then fails with proxy_failure when one is set and otherwise answers
    // proxy_answer.
    core::Result<std::string, ai::ProxyError> chat(std::string_view system, std::string_view user,
                                                   double temperature) override {
        chats.push_back({std::string(system), std::string(user), temperature});
        if (proxy_failure) return core::Err{*proxy_failure};
        return proxy_answer;
    }

    struct PromptCall {
        bool zh;
        bool with_goals;
    };
    struct ChatCall {
        std::string system, user;
        double temperature;
    };
    ai::PersonalizationPrompt prompt;
    std::optional<commands::work_schedule::WorkScheduleRow> schedule;
    // Returned whenever no failure is scripted.
    std::string proxy_answer = "proxied review";
    std::optional<ai::ProxyError> proxy_failure;
    std::vector<PromptCall> prompt_calls;
    std::vector<ChatCall> chats;
};

inline ScriptedReply http_reply(int status, const std::string& reason, const std::string& body) {
    ScriptedReply r;
    r.status = status;
    r.reason = reason;
    r.body = body;
    return r;
}

// An OpenAI-compatible reply carrying `content`.
inline ScriptedReply chat_reply(const std::string& content) {
    // The body has the shape {"choices":[{"message":{"content":...}}]} with a single choice.
    json::Json body = {{"choices", json::Json::array({{{"message", {{"content", content}}}}})}};
    return http_reply(200, "OK", json::dump(body));
}

class AiReviewTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so the zone guard exists before the clock's start
    // time is computed.
    AiReviewTest() : zone("Asia/Shanghai"), clock(local_time(2026, 3, 4, 14, 30)) {}

    // An upsert, so repeated calls overwrite the earlier value instead of failing on the key.
    void set(const std::string& key, const std::string& value) {
        auto g = core.db->lock();
        g->prepare("INSERT INTO settings (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = ?2")
            .bind_all(key, value)
            .run();
    }
    // The user's own OpenAI-compatible provider on the stand-in.
    void own_provider(const std::string& lang = "en") {
        set("deepseek_api_key", "sk-test");
        set("deepseek_base_url", chat.base_url() + "/v1//");
        set("deepseek_model", "test-model");
        set("lang", lang);
    }
    // Inserts a project with priority 50, is_default 0, and the same creation and update time;
    // is_core is stored as 1 or 0.
    void project(const std::string& id, const std::string& name, bool is_core, const std::string& description,
                 const std::string& status = "active") {
        auto g = core.db->lock();
        g->prepare(
                "INSERT INTO projects (id, name, icon, description, priority, status, is_default, is_core, "
                "created_at, updated_at) VALUES (?1, ?2, '📁', ?3, 50, ?4, 0, ?5, ?6, ?6)")
            .bind_all(id, name, description, status, is_core ? 1 : 0, "2026-01-01T00:00:00+08:00")
            .run();
    }
    // A task; done when `completed_at` is given.
    void task(const std::string& id, const std::string& project_id, const std::string& name,
              const std::string& value, int score, const std::string& description,
              const std::optional<std::string>& completed_at) {
        // The status is done exactly when completed_at is given and pending otherwise, and the
        // completion time is bound as given.
        auto g = core.db->lock();
        g->prepare(
                "INSERT INTO tasks (id, project_id, name, description, value, score, status, created_at, "
                "updated_at, completed_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?8, ?9)")
            .bind_all(id, project_id, name, description, value, score, completed_at ? "done" : "pending",
                      "2026-01-01T00:00:00+08:00", completed_at)
            .run();
    }
    // The system and user texts of the n-th request to the stand-in.
    std::pair<std::string, std::string> sent(size_t n = 0) {
        // EXPECT_GT reports a missing request, and the early return keeps the indexing below in
        // range.
        auto reqs = chat.requests();
        EXPECT_GT(reqs.size(), n);
        if (reqs.size() <= n) return {};
        // The first message holds the system prompt and the second holds the user text.
        auto body = json::Json::parse(reqs[n].body);
        return {body["messages"][0]["content"].get<std::string>(), body["messages"][1]["content"].get<std::string>()};
    }
    // Runs a single-value query, such as a COUNT, under the database lock.
    int64_t count(const std::string& sql) {
        auto g = core.db->lock();
        return g->query_int(sql);
    }

    ZoneGuard zone;
    FixedClock clock;
    LoopbackHttp chat;
    CoreApp core;
    ScriptedAccount account;
};

}  // namespace testing_support
