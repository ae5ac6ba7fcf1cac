/*
 * Tests the get_analysis command through the command table against a real store, with a fixed time
 * zone and a movable fixed clock. Each case seeds tasks or reports, calls the command with JSON
 * arguments and inspects the returned JSON. Checks cover period keys and boundaries, ordering of
 * tasks and projects, score sums, stored-report lookup, and the exact texts of argument and
 * database errors.
 */
#include <gtest/gtest.h>

#include "achievements/fixture.hpp"
#include "app/command_table.hpp"
#include "support/clock.hpp"

namespace {

using achievements_test::at;
using achievements_test::with_db;
using achievements_test::Store;
using achievements_test::TaskRow;
using testing_support::FixedClock;
using testing_support::local_time;
using testing_support::ZoneGuard;

class Analysis : public ::testing::Test {
protected:
    app::Outcome call(const std::string& args) {
        store.unlock();
        return app::commands().call(app, "get_analysis", args);
    }
    // Records a test failure but still returns whatever value came back, so callers should not
    // rely on it after an error.
    json::Json analysis(const std::string& period) {
        auto out = call(R"({"period":")" + period + R"("})");
        EXPECT_TRUE(out.ok) << out.error;
        return out.value;
    }
    std::vector<std::string> ids(const json::Json& data) {
        std::vector<std::string> out;
        // Keeps the listed order, so comparisons check ordering as well as membership.
        for (const auto& t : data["tasks"]) out.push_back(t["id"]);
        return out;
    }

    // Members are initialised in declaration order. The zone and clock are set before the store
    // and app exist, and app is built from platform and store, which are declared above it.
    ZoneGuard zone{"Asia/Shanghai"};
    // 2025-03-05 is a Wednesday in ISO week 2025-W10; this default "now" is what the last four
    // tests rely on.
    FixedClock clock{local_time(2025, 3, 5)};
    Store store;
    testing_support::FakePlatform platform;
    app::App app = with_db(platform, store);
};

struct PeriodCase {
    core::TimePoint now;
    const char* period;
    const char* key;
    std::vector<std::string> in;   // completion times inside the period, newest first
    std::vector<std::string> out;  // completion times just outside
};

// Bounds are inclusive from 00:00:00 to 23:59:59 local time, and a bare date such as "2024-12-31"
// counts as inside its day. Weeks are ISO weeks, Monday to Sunday, keyed by ISO week-year:
// 2025-01-01 falls in 2025-W01, which starts on 2024-12-30, and 2021-01-03 falls in 2020-W53.
// Truncated strings like "2025-03-0" are never counted.
TEST_F(Analysis, PeriodsCoverTheirDaysAndWeeks) {
    const std::vector<PeriodCase> cases = {
        {local_time(2025, 3, 3), "today", "2025-03-03", {at("2025-03-03", "23:59:59"), at("2025-03-03", "00:00:00")},
         {at("2025-03-02", "23:59:59"), at("2025-03-04", "00:00:00"), "2025-03-0", "2025-03-"}},
        {local_time(2025, 1, 1), "yesterday", "2024-12-31", {"2024-12-31"}, {at("2025-01-01"), at("2024-12-30")}},
        {local_time(2025, 3, 5), "week", "2025-W10", {at("2025-03-09", "23:59:59"), at("2025-03-03")},
         {at("2025-03-02", "23:59:59"), at("2025-03-10")}},
        {local_time(2025, 1, 1), "week", "2025-W01", {at("2025-01-05"), at("2024-12-30")},
         {at("2024-12-29"), at("2025-01-06")}},
        {local_time(2025, 1, 6), "last_week", "2025-W01", {at("2025-01-05"), at("2024-12-30")},
         {at("2024-12-29"), at("2025-01-06")}},
        {local_time(2025, 1, 1), "last_week", "2024-W52", {at("2024-12-29"), at("2024-12-23")},
         {at("2024-12-22"), at("2024-12-30")}},
        {local_time(2025, 4, 2), "week", "2025-W14", {at("2025-04-06"), at("2025-03-31")},
         {at("2025-03-30"), "2025-04", "2025-04-0"}},
        {local_time(2021, 1, 3), "week", "2020-W53", {at("2021-01-03"), at("2020-12-28")},
         {at("2020-12-27"), at("2021-01-04")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.period) + " " + c.key);
        // Every case moves "now" and clears all tasks, so only its own rows can appear.
        clock.set(c.now);
        store.conn().exec("DELETE FROM tasks");
        std::vector<std::string> want;
        for (const auto& t : c.in) want.push_back(store.task(TaskRow{"normal", 1, t}));
        for (const auto& t : c.out) store.task(TaskRow{"normal", 1, t});
        store.task(TaskRow{"normal", 1, c.in.front(), true});  // pending: never listed
        auto data = analysis(c.period);
        EXPECT_EQ(data["periodKey"], c.key);
        EXPECT_EQ(ids(data), want);
        EXPECT_EQ(data["taskCount"], static_cast<int64_t>(want.size()));
    }
}

// Scores are weighted by value: critical 5 counts 10, important 1 counts 1.5 and normal counts as
// is, giving 2+1+10+1+1.5 = 15.5. Tasks are newest completion first, with t1 before t5 at equal
// times. Projects are ordered by score, highest first: pc 10, pb 3.5, p0 2.
TEST_F(Analysis, BreakdownOrdersByScoreThenNewestTask) {
    store.project("pb", "Beta", "🅱️");
    store.project("pc", "Gamma", "🌀");
    auto t1 = store.task(TaskRow{"normal", 2, at("2025-03-05", "18:00:00"), false, "p0"});
    auto t2 = store.task(TaskRow{"normal", 1, at("2025-03-05", "17:00:00"), false, "pb"});
    auto t3 = store.task(TaskRow{"critical", 5, at("2025-03-05", "09:00:00"), false, "pc"});
    auto t4 = store.task(TaskRow{"normal", 1, at("2025-03-05", "08:00:00"), false, "pb"});
    auto t5 = store.task(TaskRow{"important", 1, at("2025-03-05", "18:00:00"), false, "pb"});
    auto data = analysis("today");
    EXPECT_EQ(ids(data), (std::vector<std::string>{t1, t5, t2, t3, t4})) << "equal times by id";
    EXPECT_EQ(data["totalScore"], 15.5);
    EXPECT_EQ(data["taskCount"], 5);
    EXPECT_EQ(json::dump(data["byProject"]),
              R"([{"projectId":"pc","projectName":"Gamma","projectIcon":"🌀","taskCount":1,"score":10.0},)"
              R"({"projectId":"pb","projectName":"Beta","projectIcon":"🅱️","taskCount":3,"score":3.5},)"
              R"({"projectId":"p0","projectName":"Alpha","projectIcon":"🅰️","taskCount":1,"score":2.0}])");
    EXPECT_EQ(json::dump(data["tasks"][0]),
              R"({"id":"t1","projectId":"p0","name":"task t1","description":"","value":"normal","score":2,)"
              R"("status":"done","createdAt":"2025-01-01T00:00:00+08:00","updatedAt":"2025-01-01T00:00:00+08:00",)"
              R"("completedAt":"2025-03-05T18:00:00+08:00","actualScore":2.0,"projectName":"Alpha",)"
              R"("projectIcon":"🅰️"})");

    // Ties keep the order of each project's newest task.
    store.conn().exec("DELETE FROM tasks");
    // Both projects score 3.0; p0's task at 12:00 is newer than pb's at 07:00, so p0 comes first.
    store.task(TaskRow{"normal", 3, at("2025-03-05", "07:00:00"), false, "pb"});
    store.task(TaskRow{"normal", 3, at("2025-03-05", "12:00:00"), false, "p0"});
    data = analysis("today");
    ASSERT_EQ(data["byProject"].size(), 2u);
    EXPECT_EQ(data["byProject"][0]["projectId"], "p0");
    EXPECT_EQ(data["byProject"][1]["projectId"], "pb");
}

// An empty period still returns every key, with zero sums and a null report. The stored week
// report is found because the clock's date lies in 2025-W10.
TEST_F(Analysis, EmptyPeriodAndStoredReport) {
    store.report("week", "2025-W10", "# Week");
    EXPECT_EQ(json::dump(analysis("yesterday")),
              R"({"periodKey":"2025-03-04","tasks":[],"totalScore":0.0,"taskCount":0,"byProject":[],"report":null})");
    EXPECT_EQ(json::dump(analysis("week")["report"]),
              R"({"periodKey":"2025-W10","content":"# Week","createdAt":"2025-01-01T00:00:00+08:00"})");
}

// The period is an enum that accepts either a bare string or an object keyed by the variant. From
// 2025-03-05 (W10), last_week is 2025-W09.
TEST_F(Analysis, PeriodArgument) {
    auto bad = call(R"({"period":"month"})");
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.error,
              "invalid args `period` for command `get_analysis`: unknown variant `month`, expected one of "
              "`today`, `yesterday`, `week`, `last_week`");
    auto object_form = call(R"({"period":{"last_week":null}})");
    ASSERT_TRUE(object_form.ok) << object_form.error;
    EXPECT_EQ(object_form.value["periodKey"], "2025-W09");
}

// Dropping the reports table makes the command fail; SQLite's message is kept after the database
// error prefix.
TEST_F(Analysis, DatabaseErrorsCarryThePrefix) {
    store.conn().exec("DROP TABLE analysis_reports");
    auto out = call(R"({"period":"today"})");
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.error, "数据库错误: no such table: analysis_reports");
}

}  // namespace
