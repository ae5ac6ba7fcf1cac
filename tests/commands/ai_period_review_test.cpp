/*
 * Tests the analyze_period command end to end on top of AiReviewTest: SetUp stores two projects
 * and four tasks, chat.reply queues an answer from the fake chat service, review() runs the
 * command and sent() gives the system and user messages of the request. The checks cover the
 * prompt and the record built from tasks completed in the period, the request's path, key and
 * temperature, the stored analysis_reports row and the returned JSON, and that each failure stores
 * nothing. The expected texts place the current time at Wednesday 2026-03-04 14:30 in a +08:00
 * zone.
 */
#include <gtest/gtest.h>

#include "ai/prompts.hpp"
#include "commands/ai/period_message.hpp"
#include "commands/ai_review_fixture.hpp"

using testing_support::chat_reply;

namespace {

class PeriodReviewTest : public testing_support::AiReviewTest {
protected:
    // p1 is the core project with a padded description and p2 has only blanks; tasks a and b
    // finish on 2026-03-04, c on the evening before, and d has no finish time, so it falls in no
    // period.
    void SetUp() override {
        project("p1", "Core app", true, "  Ship it  ");
        project("p2", "Side", false, "   ");
        task("a", "p1", "Fix login", "normal", 60, "  fix the form  ", "2026-03-04T09:00:00+08:00");
        task("b", "p2", "Read paper", "important", 90, "   ", "2026-03-04T11:00:00+08:00");
        task("c", "p1", "Plan", "critical", 30, "", "2026-03-03T20:00:00+08:00");
        task("d", "p2", "Pending", "normal", 10, "", std::nullopt);
    }
    // Each call sends analyze_period with one period key and returns the command's outcome.
    app::Outcome review(const std::string& period) { return core.call("analyze_period", {{"period", period}}); }
};

TEST_F(PeriodReviewTest, EnglishTodayReviewIsSentStoredAndReturned) {
    own_provider("en");
    // The answer starts with blank lines, and it is returned and stored without trimming.
    chat.reply(chat_reply("\n\nGreat day."));
    auto out = review("today");
    ASSERT_TRUE(out.ok) << out.error;

    auto [system, user] = sent();
    // English without goals gets the 500-word prompt, with its placeholder replaced.
    EXPECT_EQ(system, commands::ai::period_prompt(false, 500));
    EXPECT_EQ(system.find("{WORD_LIMIT}"), std::string::npos);
    // Only a and b, finished today, are listed; task and project descriptions are trimmed, a blank
    // task description is left out and a blank project one shows as (no description). From 14:30
    // to the default end of 18:00 leaves 3h 30min.
    EXPECT_EQ(user,
              "# Today Achievement Record (2026-03-04)\n"
              "\n"
              "## Overview\n"
              "- Tasks completed: 2\n"
              "- Work hours: 3h 15min\n"
              "\n"
              "## Time context\n"
              "- Current time: Wed 14:30. About 3h 30min of working time remains today (working hours "
              "9:00–18:00), so more completions may still come in.\n"
              "\n"
              "## Project brief\n"
              "- Core app (core project): Ship it\n"
              "- Side (regular project): (no description)\n"
              "\n"
              "## Task list\n"
              "1. [Core app] Fix login (work hours 1h)\n"
              "   Description: fix the form\n"
              "2. [Side] Read paper (work hours 2h 15min)\n");
    auto req = chat.requests().at(0);
    EXPECT_EQ(req.target, "/v1/chat/completions");
    EXPECT_EQ(req.header("Authorization"), "Bearer sk-test");
    // Without an account bridge the review runs at temperature 0.
    EXPECT_EQ(json::Json::parse(req.body)["temperature"].get<double>(), 0.0);

    EXPECT_EQ(out.value, (json::Json{{"periodKey", "2026-03-04"},
                                     {"content", "\n\nGreat day."},
                                     {"createdAt", "2026-03-04T14:30:00+08:00"}}));
    // periodKey must come first in the serialized object, not just be present.
    EXPECT_EQ(json::dump(out.value).find("{\"periodKey\""), 0u);
    // Exactly one row is stored, with type today and the same key and content as returned.
    auto g = core.db->lock();
    auto st = g->prepare("SELECT type, period_key, content, created_at FROM analysis_reports");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.text(0), "today");
    EXPECT_EQ(st.text(1), "2026-03-04");
    EXPECT_EQ(st.text(2), "\n\nGreat day.");
    EXPECT_FALSE(st.step());
}

TEST_F(PeriodReviewTest, ChineseWeekWithPersonalisationAndOwnSchedule) {
    own_provider("zh-CN");
    core.app.ai_account = &account;
    // The account returns a system suffix, a block for the user message, a temperature of 1.2 and
    // a flag; prompt_calls records how it was asked.
    account.prompt = {"\n\n【个性化】\n- 语气：直率", "\n\n## 个性化档案\n- 身份/角色：dev", 1.2, true};
    // A Monday-to-Saturday 10:00–16:00 schedule: from Wednesday 14:30 that leaves 1h 30min plus
    // three six-hour days, 19h 30min, as the message states.
    account.schedule = commands::work_schedule::WorkScheduleRow{{true, true, true, true, true, true, false},
                                                                "10:00", "16:00"};
    chat.reply(chat_reply("本周复盘"));
    auto out = review("week");
    ASSERT_TRUE(out.ok) << out.error;

    ASSERT_EQ(account.prompt_calls.size(), 1u);
    EXPECT_TRUE(account.prompt_calls[0].zh);
    EXPECT_TRUE(account.prompt_calls[0].with_goals);
    auto [system, user] = sent();
    // Chinese with goals raises the limit to 950, and the account's suffix follows the prompt.
    EXPECT_EQ(system, commands::ai::period_prompt(true, 950) + "\n\n【个性化】\n- 语气：直率");
    EXPECT_NE(system.find("全文不超过 950 字"), std::string::npos);
    // The week also takes c from Tuesday evening, listed first because it finished earliest, and
    // the personalisation block sits between the project brief and the task list.
    EXPECT_EQ(user,
              "# 本周 成果记录（2026-W10）\n"
              "\n"
              "## 总览\n"
              "- 完成任务：3 个\n"
              "- 累计工时：4小时15分\n"
              "\n"
              "## 时间背景\n"
              "- 当前时间：周三 14:30。本周剩余工作时间约 19小时30分（按你的自定义工作时间计），"
              "后续还可能产生新的完成记录。\n"
              "\n"
              "## 项目情报\n"
              "- Core app（核心项目）：Ship it\n"
              "- Side（普通项目）：（无简介）\n"
              "\n"
              "\n"
              "## 个性化档案\n"
              "- 身份/角色：dev\n"
              "\n"
              "## 任务清单\n"
              "1. [Core app] Plan（工时 1小时）\n"
              "2. [Core app] Fix login（工时 1小时）\n"
              "   描述：fix the form\n"
              "3. [Side] Read paper（工时 2小时15分）\n");
    // The account's temperature replaces the default 0.
    EXPECT_EQ(json::Json::parse(chat.requests().at(0).body)["temperature"].get<double>(), 1.2);
    EXPECT_EQ(out.value["periodKey"], "2026-W10");
}

TEST_F(PeriodReviewTest, PeriodsThatAreOverCarryNoTimeContext) {
    own_provider("en");
    // Both periods are over, so neither message has a time context; last_week holds no completed
    // task and fails with ai.empty_period before any request.
    for (const char* period : {"yesterday", "last_week"}) {
        SCOPED_TRACE(period);
        chat.reply(chat_reply("ok"));
        auto out = review(period);
        if (std::string(period) == "last_week") {
            EXPECT_EQ(out.error, "ai.empty_period");
            continue;
        }
        ASSERT_TRUE(out.ok) << out.error;
        auto [system, user] = sent();
        EXPECT_EQ(system, commands::ai::period_prompt(false, 500));
        EXPECT_EQ(user.rfind("# Yesterday Achievement Record (2026-03-03)\n", 0), 0u);
        EXPECT_EQ(user.find("Time context"), std::string::npos);
    }
    // Only the yesterday review reached the service.
    EXPECT_EQ(chat.requests().size(), 1u);
}

TEST_F(PeriodReviewTest, WordLimits) {
    // The limit starts at 500, goals add 150 and Chinese adds 300, so both together give 950.
    EXPECT_EQ(commands::ai::word_limit(false, false), 500);
    EXPECT_EQ(commands::ai::word_limit(false, true), 650);
    EXPECT_EQ(commands::ai::word_limit(true, false), 800);
    EXPECT_EQ(commands::ai::word_limit(true, true), 950);
    const std::string en = commands::ai::period_prompt(false, 800);
    // Replacing the 12-character placeholder with 800 shortens the text by 9, which holds only if
    // the placeholder occurs exactly once.
    EXPECT_EQ(en.size(), ai::prompts::period_en.size() - std::string("{WORD_LIMIT}").size() + 3);
    EXPECT_NE(en.find("under 800 words"), std::string::npos);
}

TEST_F(PeriodReviewTest, SecondReviewReplacesTheStoredReport) {
    own_provider("en");
    chat.reply(chat_reply("first"));
    ASSERT_TRUE(review("today").ok);
    // Moving the clock before the second review shows that its time replaces the first one's in
    // the stored row.
    clock.set(testing_support::local_time(2026, 3, 4, 16, 0));
    chat.reply(chat_reply("second"));
    auto out = review("today");
    ASSERT_TRUE(out.ok) << out.error;
    auto g = core.db->lock();
    // The second review overwrites the row for the same type and key instead of adding one.
    EXPECT_EQ(g->query_int("SELECT COUNT(*) FROM analysis_reports"), 1);
    auto st = g->prepare("SELECT content, created_at FROM analysis_reports WHERE type = 'today'");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.text(0), "second");
    EXPECT_EQ(st.text(1), "2026-03-04T16:00:00+08:00");
    EXPECT_EQ(out.value["createdAt"], "2026-03-04T16:00:00+08:00");
}

TEST_F(PeriodReviewTest, FailuresStoreNothing) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* period;
        const char* error;
        size_t requests;
    };
    // requests is how many chat requests the case may send: none when the check fails before
    // sending, one when the service's answer is rejected.
    const Case cases[] = {
        {"empty period", [&] { own_provider(); }, "last_week", "ai.empty_period", 0},
        {"nothing configured", [&] { set("lang", "en"); }, "today", "ai.ai_not_configured", 0},
        {"unauthorized", [&] { own_provider(); chat.reply(testing_support::http_reply(401, "Unauthorized", "{}")); }, "today",
         "ai.unauthorized", 1},
        {"blank answer", [&] { own_provider(); chat.reply(chat_reply("   ")); }, "today", "ai.invalid_response", 1},
        {"proxy, not signed in, no key",
         [&] {
             set("ai_use_official", "1");
             core.app.ai_account = &account;
             account.proxy_failure = ai::ProxyError{ai::ProxyError::Kind::NotLoggedIn, "", "尚未登录"};
         },
         "today", "ai.not_logged_in", 0},
        {"proxy without a bridge, no key", [&] { set("ai_use_official", "1"); }, "today",
         "ai.request: 状态错误: Vel 组件未初始化", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Settings are cleared in their own scope, so the lock is released before the command
            // runs.
            auto g = core.db->lock();
            g->exec("DELETE FROM settings");
        }
        // Unplugging the bridge keeps a case from inheriting the previous case's account.
        core.app.ai_account = nullptr;
        size_t before = chat.requests().size();
        c.arrange();
        auto out = review(c.period);
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.error, c.error);
        EXPECT_EQ(chat.requests().size() - before, c.requests);
        // Whatever the failure, no report row may exist afterwards.
        EXPECT_EQ(count("SELECT COUNT(*) FROM analysis_reports"), 0);
    }
}

TEST_F(PeriodReviewTest, StoreFailureIsADatabaseError) {
    own_provider();
    {
        auto g = core.db->lock();
        // The table is dropped outside the command, so the reply arrives but storing it fails,
        // with the SQLite message behind the ai.sqlite prefix.
        g->exec("DROP TABLE analysis_reports");
    }
    chat.reply(chat_reply("ok"));
    auto out = review("today");
    EXPECT_EQ(out.error, "ai.sqlite: no such table: analysis_reports");
}

}  // namespace
