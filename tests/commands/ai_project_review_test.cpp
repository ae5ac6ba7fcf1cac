/*
 * Drives the analyze_project command end to end through the fixture's router. Each test seeds
 * projects and tasks, queues loopback chat replies, runs a review, then checks the prompt sent,
 * the returned JSON, the Markdown log under logs/<id>/<date>.md, and the ai_logs rows read back by
 * list_project_logs and get_project_log. The fixed clock (2026-03-04 14:30) sets the log date and
 * createdAt. Other tests cover same-day replacement, file modes, refused project ids, stored paths
 * outside the logs folder, writes failing under a file-size limit, and chat failures that must
 * leave no log or row.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fstream>

#include "ai/prompts.hpp"
#include "commands/ai_review_fixture.hpp"

using testing_support::chat_reply;
using testing_support::slurp;
namespace fs = std::filesystem;

namespace {

// Every test starts from project p1, which has three done tasks completed on 03-02, 03-03 and
// 03-04, one pending task, and one done task with no completion time.
class ProjectReviewTest : public testing_support::AiReviewTest {
protected:
    void SetUp() override {
        // Arguments are id, name, is_core and description; the status defaults to active.
        project("p1", "Core app", true, "");
        task("a", "p1", "Fix login", "normal", 3, "", "2026-03-04T09:00:00+08:00");
        task("c", "p1", "Plan", "critical", 3, "", "2026-03-03T20:00:00+08:00");
        task("e", "p1", "Polish", "important", 5, "", "2026-03-02T10:00:00+08:00");
        // With no completion time the task is pending, so its score of 7 adds nothing to the
        // total.
        task("n", "p1", "Pending", "normal", 7, "", std::nullopt);
        // Raw SQL is needed here because the task helper marks a row done only when a completion
        // time is given.
        auto g = core.db->lock();
        // Done without a completion time: counted in the total, never listed.
        g->exec(
            "INSERT INTO tasks (id, project_id, name, description, value, score, status, created_at, updated_at) "
            "VALUES ('x', 'p1', 'Odd', '', 'normal', 4, 'done', '2026-01-01T00:00:00+08:00', "
            "'2026-01-01T00:00:00+08:00')");
    }
    // Runs the command with the project id as its only argument and returns the router outcome,
    // which carries ok, value and error.
    app::Outcome review(const std::string& id) { return core.call("analyze_project", {{"projectId", id}}); }
    // Where the review of `id` on `date` should land under the app's data folder.
    fs::path log_file(const std::string& id, const std::string& date) {
        return core.dir.path() / "logs" / id / (date + ".md");
    }
};

TEST_F(ProjectReviewTest, EnglishReviewIsSentWrittenAndRecorded) {
    // English prompts, sent to the user's own provider on the loopback server.
    own_provider("en");
    chat.reply(chat_reply("## Highlights\nGood work."));
    auto out = review("p1");
    ASSERT_TRUE(out.ok) << out.error;

    // The first request to the loopback server, split into its system prompt and user text.
    auto [system, user] = sent();
    EXPECT_EQ(system, ai::prompts::project_en);
    // The total of 20.5 adds the weighted scores of every done task: Fix login 3×1, Plan 3×2,
    // Polish 5×1.5 and the untimed Odd 4×1, which is 3+6+7.5+4. The pending task is left out. The
    // listed completions run oldest first by completion time, and Odd is not among them.
    EXPECT_EQ(user,
              "# Project \"Core app\" Review (2026-03-04)\n"
              "\n"
              "## Overview\n"
              "- Project total score: 20.5\n"
              "- Recent completions (up to 20): 3\n"
              "- Polish [important] (5 pts → 7.5)\n"
              "- Plan [critical] (3 pts → 6)\n"
              "- Fix login [normal] (3 pts → 3)\n");
    // logDate and createdAt both come from the fixed clock.
    EXPECT_EQ(out.value, (json::Json{{"projectId", "p1"},
                                     {"logDate", "2026-03-04"},
                                     {"content", "## Highlights\nGood work."},
                                     {"createdAt", "2026-03-04T14:30:00+08:00"}}));
    // The dumped JSON keeps insertion order, so projectId comes first.
    EXPECT_EQ(json::dump(out.value).find("{\"projectId\""), 0u);
    // The log file holds the reply text exactly, with nothing added.
    EXPECT_EQ(slurp(log_file("p1", "2026-03-04")), "## Highlights\nGood work.");

    auto list = core.call("list_project_logs", {{"projectId", "p1"}});
    ASSERT_TRUE(list.ok) << list.error;
    // filePath is stored relative to the data folder, not as an absolute path.
    EXPECT_EQ(json::dump(list.value),
              R"([{"logDate":"2026-03-04","filePath":"logs/p1/2026-03-04.md","createdAt":"2026-03-04T14:30:00+08:00"}])");
    auto text = core.call("get_project_log", {{"projectId", "p1"}, {"logDate", "2026-03-04"}});
    ASSERT_TRUE(text.ok) << text.error;
    EXPECT_EQ(text.value, "## Highlights\nGood work.");
}

TEST_F(ProjectReviewTest, ChineseLinesPersonalisationAndEmptyProjects) {
    own_provider("zh-CN");
    // An archived project with no tasks, reviewed in the same run to check the empty-project
    // wording.
    project("p2", "空项目", false, "", "archived");
    // With the account linked, each review asks it for personalisation text. The chats still go to
    // the own provider, since sent() reads them from the loopback server.
    core.app.ai_account = &account;
    // The first text is appended to the system prompt and the second to the user text, and 0.9
    // becomes the request temperature.
    account.prompt = {"\n\n【个性化】\n- 语气：简洁", "\n\n## 个性化档案\n- 身份/角色：dev", 0.9, false};
    chat.reply(chat_reply("回顾"));
    chat.reply(chat_reply("空"));
    ASSERT_TRUE(review("p1").ok);
    ASSERT_TRUE(review("p2").ok);

    // There is one personalisation call per review, asked in Chinese and without goals.
    ASSERT_EQ(account.prompt_calls.size(), 2u);
    EXPECT_TRUE(account.prompt_calls[0].zh);
    EXPECT_FALSE(account.prompt_calls[0].with_goals);
    auto [system, user] = sent(0);
    EXPECT_EQ(system, std::string(ai::prompts::project_zh) + "\n\n【个性化】\n- 语气：简洁");
    EXPECT_EQ(user,
              "# 项目「Core app」复盘（2026-03-04）\n"
              "\n"
              "## 总览\n"
              "- 项目总分：20.5\n"
              "- 最近完成记录（近 20 条）：3 条\n"
              "- Polish [重要]（5 分 → 7.5）\n"
              "- Plan [关键]（3 分 → 6）\n"
              "- Fix login [常规]（3 分 → 3）\n"
              "\n"
              "\n"
              "## 个性化档案\n"
              "- 身份/角色：dev");
    EXPECT_EQ(json::Json::parse(chat.requests().at(0).body)["temperature"].get<double>(), 0.9);
    // The empty project gets a zero total, a zero count and a no-records line in place of the
    // list, followed by the same personalisation text.
    EXPECT_EQ(sent(1).second,
              "# 项目「空项目」复盘（2026-03-04）\n\n## 总览\n- 项目总分：0\n- 最近完成记录（近 20 条）：0 条\n"
              "（暂无完成记录）\n\n\n## 个性化档案\n- 身份/角色：dev");
    EXPECT_EQ(slurp(log_file("p2", "2026-03-04")), "空");
}

TEST_F(ProjectReviewTest, OnlyTheTwentyLatestCompletionsOldestFirst) {
    own_provider("en");
    project("big", "Big", false, "");
    // Twenty-five normal tasks worth 1 point each, completed on February 1 through 25.
    for (int i = 1; i <= 25; ++i)
        task("t" + std::to_string(i), "big", "T" + std::to_string(i), "normal", 1, "",
             fmt::format("2026-02-{:02}T10:00:00+08:00", i));
    chat.reply(chat_reply("ok"));
    ASSERT_TRUE(review("big").ok);
    std::string user = sent().second;
    // All 25 tasks count toward the total, but only the 20 latest (T6 to T25) are listed, so T1 to
    // T5 drop out.
    EXPECT_NE(user.find("- Project total score: 25\n- Recent completions (up to 20): 20\n- T6 [normal]"),
              std::string::npos);
    EXPECT_EQ(user.find("- T5 "), std::string::npos);
    // The list runs oldest first, so the newest completion closes the text.
    EXPECT_TRUE(user.ends_with("\n- T25 [normal] (1 pts → 1)\n")) << user;
}

TEST_F(ProjectReviewTest, SameDayReviewReplacesTheLog) {
    own_provider("en");
    chat.reply(chat_reply("first"));
    ASSERT_TRUE(review("p1").ok);
    // A later hour on the same day, so the second review must replace the first log rather than
    // add one.
    clock.set(testing_support::local_time(2026, 3, 4, 18, 0));
    chat.reply(chat_reply("second"));
    ASSERT_TRUE(review("p1").ok);
    // A new day, which makes a second log and a second row.
    clock.set(testing_support::local_time(2026, 3, 5, 9, 0));
    chat.reply(chat_reply("next day"));
    ASSERT_TRUE(review("p1").ok);

    EXPECT_EQ(slurp(log_file("p1", "2026-03-04")), "second");
    auto list = core.call("list_project_logs", {{"projectId", "p1"}});
    // There is one row per day, listed newest first, and the replaced day carries the later
    // createdAt of 18:00.
    ASSERT_EQ(list.value.size(), 2u);
    EXPECT_EQ(list.value[0]["logDate"], "2026-03-05");
    EXPECT_EQ(list.value[1]["logDate"], "2026-03-04");
    EXPECT_EQ(list.value[1]["createdAt"], "2026-03-04T18:00:00+08:00");
    // An unknown project yields an empty list rather than an error.
    EXPECT_EQ(core.call("list_project_logs", {{"projectId", "nope"}}).value, json::Json::array());
    auto st = fs::status(log_file("p1", "2026-03-04"));
    // Log files are readable and writable by the owner only, and their folder is owner-only too.
    EXPECT_EQ(st.permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(core.dir.path() / "logs" / "p1").permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(ProjectReviewTest, UnsafeOrUnknownProjectIdsAreNotReviewed) {
    own_provider("en");
    // These rows exist in the database, so the refusal comes from the form of the id, not from a
    // missing project.
    for (const char* id : {"..", "a/b", "a\\b", "."}) project(id, "Sneaky", false, "");
    // The empty id and an id with no row are refused with the same error.
    for (const char* id : {"..", "a/b", "a\\b", ".", "", "missing"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(review(id).error, "ai.project_not_found");
    }
    // None of the refused ids reaches the chat service, and "a/b" creates no logs/a folder.
    EXPECT_TRUE(chat.requests().empty());
    EXPECT_FALSE(fs::exists(core.dir.path() / "logs" / "a"));
}

TEST_F(ProjectReviewTest, StoredPathsOutsideTheLogsFolderAreNotRead) {
    // Files outside the logs folder for the rows below to point at.
    std::ofstream(core.dir.path() / "secret.md") << "secret";
    fs::create_directories(core.dir.path() / "other");
    std::ofstream(core.dir.path() / "other" / "x.md") << "other";
    // The stored paths are an absolute path, paths climbing out of logs with "..", and a path into
    // another folder, each with and without a leading "./".
    const std::pair<const char*, std::string> rows[] = {
        {"2026-01-01", (core.dir.path() / "secret.md").string()},
        {"2026-01-02", "logs/../secret.md"},
        {"2026-01-03", "other/x.md"},
        {"2026-01-04", "./logs/../secret.md"},
        {"2026-01-05", "./other/x.md"},
    };
    {
        // Rows are inserted directly into ai_logs, bypassing the review, so only the stored path
        // decides what is read.
        auto g = core.db->lock();
        for (const auto& [date, path] : rows)
            g->prepare("INSERT INTO ai_logs (project_id, log_date, file_path, created_at) VALUES ('p1', ?1, ?2, 'x')")
                .bind_all(date, path)
                .run();
        // A well-formed row inside logs whose file does not exist yet.
        g->exec(
            "INSERT INTO ai_logs (project_id, log_date, file_path, created_at) "
            "VALUES ('p1', '2026-01-06', 'logs/p1/2026-01-06.md', 'x')");
    }
    for (const auto& [date, path] : rows) {
        SCOPED_TRACE(path);
        // Each stored path outside the logs folder is reported as a missing log, not read.
        EXPECT_EQ(core.call("get_project_log", {{"projectId", "p1"}, {"logDate", date}}).error, "ai.log_not_found");
    }
    // A date with no row at all gives the same error.
    EXPECT_EQ(core.call("get_project_log", {{"projectId", "p1"}, {"logDate", "2026-02-01"}}).error,
              "ai.log_not_found");
    // An in-folder path is read, so a missing file shows up as an I/O error rather than as a
    // missing log.
    EXPECT_EQ(core.call("get_project_log", {{"projectId", "p1"}, {"logDate", "2026-01-06"}}).error,
              "ai.io: No such file or directory (os error 2)");
    fs::create_directories(core.dir.path() / "logs" / "p1");
    // Log content must be valid UTF-8, so a stray 0xFF byte fails the read.
    std::ofstream(core.dir.path() / "logs" / "p1" / "2026-01-06.md") << "bad \xff byte";
    EXPECT_EQ(core.call("get_project_log", {{"projectId", "p1"}, {"logDate", "2026-01-06"}}).error,
              "ai.io: stream did not contain valid UTF-8");
}

TEST_F(ProjectReviewTest, FailedWriteKeepsTheEarlierReviewOfTheDay) {
    own_provider("en");
    chat.reply(chat_reply("first"));
    ASSERT_TRUE(review("p1").ok);
    // This 8192-byte reply exceeds the 4096-byte limit set below, so the write fails partway.
    chat.reply(chat_reply(std::string(8192, 'x')));
    app::Outcome out;
    {
        // The limit holds only for this review, and the guard restores it at the end of the scope.
        testing_support::FileSizeLimit limit(4096);
        out = review("p1");
    }
    EXPECT_EQ(out.error, "ai.io: cannot write the temporary file: File too large");
    // The earlier log and its row still serve the day's review after the failed write.
    EXPECT_EQ(slurp(log_file("p1", "2026-03-04")), "first");
    auto text = core.call("get_project_log", {{"projectId", "p1"}, {"logDate", "2026-03-04"}});
    EXPECT_EQ(text.value, "first");
}

TEST_F(ProjectReviewTest, ChatFailureWritesNothing) {
    own_provider("en");
    // HTTP 402 from the provider maps to ai.insufficient_balance.
    chat.reply(testing_support::http_reply(402, "Payment Required", "{}"));
    EXPECT_EQ(review("p1").error, "ai.insufficient_balance");
    // A failed chat creates no folder, no file and no ai_logs row.
    EXPECT_FALSE(fs::exists(core.dir.path() / "logs" / "p1"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM ai_logs"), 0);
}

}  // namespace
