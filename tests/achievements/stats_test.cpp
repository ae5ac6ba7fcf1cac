/*
 * Checks collect_stats and evaluate in two ways: against table-driven fixtures, and against a
 * reference computed row by row in this file. Each Case fills a fresh store in one transaction
 * under its own fixed clock. It lists the expected Stats and the ids the first evaluation should
 * unlock, in catalogue order, and a second evaluation must unlock nothing. The growth test adds
 * random data over fourteen rounds. After each round it compares collect_stats with the reference,
 * and evaluate's result with every still-locked definition whose metric meets its threshold.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <set>

#include "achievements/evaluate.hpp"
#include "achievements/stats.hpp"
#include "achievements/fixture.hpp"
#include "support/clock.hpp"

namespace {

using achievements::Stats;
using achievements_test::at;
using achievements_test::Store;
using achievements_test::TaskRow;
using testing_support::FixedClock;
using testing_support::local_time;
using testing_support::ZoneGuard;

// The expected values are listed in the order expect_stats checks them: done tasks, weighted
// minutes, critical, important-or-critical, live projects, core projects, reviews, streak days and
// best-day minutes.
struct Case {
    const char* name;
    std::function<void(Store&)> fill;
    Stats expected;
    std::vector<std::string> unlocks;
    core::TimePoint now = local_time(2025, 3, 5);  // a Wednesday
};

// Days relative to 2025-03-05.
const std::string D0 = "2025-03-05", D1 = "2025-03-04", D2 = "2025-03-03", D3 = "2025-03-02", D4 = "2025-03-01",
                  D5 = "2025-02-28";

TaskRow done(const std::string& value, int64_t score, const std::string& day) {
    return TaskRow{value, score, at(day), false, "p0"};
}

std::vector<Case> cases() {
    return {
        {"empty database", [](Store&) {}, {}, {}},
        {"one normal task today", [](Store& s) { s.task(done("normal", 1, D0)); },
         {1, 1.0, 0, 0, 0, 0, 0, 1, 1.0}, {"first_task"}},
        {"critical task of score 30", [](Store& s) { s.task(done("critical", 30, D0)); },
         {1, 60.0, 1, 1, 0, 0, 0, 1, 60.0}, {"first_task", "one_hour", "first_critical"}},
        {"done without completion time, pending ignored",
         [](Store& s) {
             // A done task without a completion time still counts as done and critical, but adds
             // no minutes and no day. A pending task counts nowhere, even with a time.
             s.task(TaskRow{"critical", 50, std::nullopt});
             s.task(TaskRow{"normal", 99, at(D0), true});
         },
         {1, 0.0, 1, 1, 0, 0, 0, 0, 0.0}, {"first_task", "first_critical"}},
        {"two tasks of one day make the best day",
         [](Store& s) {
             // D0 holds 200 × 2.0 + 80 = 480 minutes, since 23:59:59 still falls on D0. D1 holds
             // 100 × 1.5 = 150, for a total of 630. That reaches day_480 and ten_hours, and the
             // streak is two days.
             s.task(done("critical", 200, D0));
             s.task(TaskRow{"normal", 80, at(D0, "23:59:59")});
             s.task(done("important", 100, D1));
         },
         {3, 630.0, 1, 2, 0, 0, 0, 2, 480.0},
         {"first_task", "one_hour", "first_critical", "ten_hours", "day_480"}},
        {"exact thresholds", [](Store& s) { s.tasks(10, done("normal", 6, D0)); },
         {10, 60.0, 0, 0, 0, 0, 0, 1, 60.0}, {"first_task", "ten_tasks", "one_hour"}},
        {"just below thresholds",
         [](Store& s) {
             // 8 × 7 = 56 minutes on D1 plus 2 × 1.5 = 3 on D2 gives 59 minutes from nine tasks.
             // That is one short of both one_hour and ten_tasks, and a streak of two stays below
             // streak_3.
             s.tasks(8, done("normal", 7, D1));
             s.task(done("important", 2, D2));
         },
         {9, 59.0, 0, 1, 0, 0, 0, 2, 56.0}, {"first_task"}},
        {"streak ending yesterday", [](Store& s) { for (auto d : {D1, D2, D3}) s.task(done("normal", 1, d)); },
         {3, 3.0, 0, 0, 0, 0, 0, 3, 1.0}, {"first_task", "streak_3"}},
        {"streak through today", [](Store& s) { for (auto d : {D0, D1, D2}) s.task(done("normal", 1, d)); },
         {3, 3.0, 0, 0, 0, 0, 0, 3, 1.0}, {"first_task", "streak_3"}},
        {"no work today or yesterday", [](Store& s) { for (auto d : {D3, D4, D5}) s.task(done("normal", 1, d)); },
         {3, 3.0, 0, 0, 0, 0, 0, 0, 1.0}, {"first_task"}},
        {"streak across the new year",
         [](Store& s) {
             // Five consecutive days ending on the clock's day give a streak of 5. The extra
             // earlier day is separated by a gap, so it does not extend the streak.
             for (auto d : {"2024-12-29", "2024-12-30", "2024-12-31", "2025-01-01", "2025-01-02"})
                 s.task(done("normal", 1, d));
             s.task(done("normal", 1, "2024-12-27"));
         },
         {6, 6.0, 0, 0, 0, 0, 0, 5, 1.0}, {"first_task", "streak_3", "streak_5"}, local_time(2025, 1, 2, 8)},
        {"streak across a leap day",
         [](Store& s) { for (auto d : {"2024-02-28", "2024-02-29", "2024-03-01"}) s.task(done("normal", 1, d)); },
         {3, 3.0, 0, 0, 0, 0, 0, 3, 1.0}, {"first_task", "streak_3"}, local_time(2024, 3, 2, 23, 59)},
        {"archived projects count, core mark too",
         [](Store& s) {
             // An archived project still counts as core. The important task of score 4 weighs 6
             // minutes.
             s.project("p1", "Old", "📦", "archived", true);
             s.task(TaskRow{"important", 4, at(D1), false, "p1"});
         },
         {1, 6.0, 0, 1, 0, 1, 0, 1, 6.0}, {"first_task", "first_core"}},
        {"launched projects",
         [](Store& s) { for (int i = 1; i <= 5; ++i) s.project("l" + std::to_string(i), "L", "🚀", "live"); },
         {0, 0.0, 0, 0, 5, 0, 0, 0, 0.0}, {"first_live", "five_live"}},
        {"stored reviews",
         [](Store& s) {
             // Today and week reports alternate, and every report row counts as a review whatever
             // its type.
             for (int i = 1; i <= 10; ++i) s.report(i % 2 ? "today" : "week", "k" + std::to_string(i));
         },
         {0, 0.0, 0, 0, 0, 0, 10, 0, 0.0}, {"first_review", "ten_reviews"}},
        {"value text outside the three weighs 1.0",
         [](Store& s) {
             // Check constraints are switched off only long enough to store a value outside the
             // three known ones. The stats then weigh it 1.0, giving 7 minutes.
             s.conn().exec("PRAGMA ignore_check_constraints = ON");
             s.task(done("urgent", 7, D0));
             s.conn().exec("PRAGMA ignore_check_constraints = OFF");
         },
         {1, 7.0, 0, 0, 0, 0, 0, 1, 7.0}, {"first_task"}},
        {"a thousand tasks on one day",
         [](Store& s) { s.tasks(1000, done("important", 40, D5)); },
         {1000, 60000.0, 0, 1000, 0, 0, 0, 0, 60000.0},
         {"first_task", "ten_tasks", "one_hour", "fifty_tasks", "hundred_tasks", "ten_hours", "fifty_hours",
          "hundred_hours", "fifty_important", "day_480", "day_576", "day_720", "day_960", "five_hundred_tasks",
          "thousand_tasks", "five_hundred_hours", "thousand_hours"}},
    };
}

void expect_stats(const Stats& got, const Stats& want) {
    EXPECT_EQ(got.done_tasks, want.done_tasks);
    EXPECT_EQ(got.weighted_minutes, want.weighted_minutes);
    EXPECT_EQ(got.done_critical, want.done_critical);
    EXPECT_EQ(got.done_important_or_critical, want.done_important_or_critical);
    EXPECT_EQ(got.live_projects, want.live_projects);
    EXPECT_EQ(got.core_projects, want.core_projects);
    EXPECT_EQ(got.review_count, want.review_count);
    EXPECT_EQ(got.streak_days, want.streak_days);
    EXPECT_EQ(got.best_day_minutes, want.best_day_minutes);
}

// Each case gets its own store and clock, so no case sees another's rows.
TEST(AchievementStats, FixturesGiveStatisticsAndUnlocks) {
    ZoneGuard zone("Asia/Shanghai");
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.name);
        FixedClock clock(c.now);
        Store s;
        {
            // The whole fill runs in one committed transaction before any statistics are read.
            sqlite::Transaction tx(s.conn());
            c.fill(s);
            tx.commit();
        }
        expect_stats(achievements::collect_stats(s.conn()), c.expected);
        EXPECT_EQ(achievements::evaluate(s.conn()), c.unlocks);
        EXPECT_TRUE(achievements::evaluate(s.conn()).empty()) << "a second run unlocks nothing";
    }
}

// The statistics as the plain definition reads them: every done row into
// the program, summed there.
Stats by_definition(sqlite::Connection& c) {
    // The done, critical, important-or-critical, live-project, core-project and review counts are
    // plain COUNT queries. Only the minutes are summed in C++ below.
    Stats s;
    s.done_tasks = c.query_int("SELECT COUNT(*) FROM tasks WHERE status = 'done'");
    s.done_critical = c.query_int("SELECT COUNT(*) FROM tasks WHERE status = 'done' AND value = 'critical'");
    s.done_important_or_critical =
        c.query_int("SELECT COUNT(*) FROM tasks WHERE status = 'done' AND value IN ('important','critical')");
    s.live_projects = c.query_int("SELECT COUNT(*) FROM projects WHERE status = 'live'");
    s.core_projects = c.query_int("SELECT COUNT(*) FROM projects WHERE is_core = 1");
    s.review_count = c.query_int("SELECT COUNT(*) FROM analysis_reports");
    std::map<std::string, double> per_day;
    auto st = c.prepare(
        "SELECT value, score, substr(completed_at, 1, 10) FROM tasks WHERE status = 'done' AND completed_at IS NOT "
        "NULL");
    while (st.step()) {
        std::string v = st.text(0);
        // Weights are 1.5 for important, 2.0 for critical and 1.0 for any other text. The day is
        // the first ten characters of completed_at, so days follow the stored local date.
        double w = static_cast<double>(st.integer(1)) * (v == "important" ? 1.5 : v == "critical" ? 2.0 : 1.0);
        s.weighted_minutes += w;
        per_day[st.text(2)] += w;
    }
    for (const auto& [day, sum] : per_day) s.best_day_minutes = std::max(s.best_day_minutes, sum);
    // compute_streak receives only a predicate telling whether a given day had weighted work.
    s.streak_days = achievements::compute_streak([&](const std::string& d) { return per_day.count(d) != 0; });
    return s;
}

// Whatever is unlocked already, an evaluation unlocks exactly the locked
// achievements whose condition holds on the full statistics; rows stay when
// the statistics drop again.
TEST(AchievementStats, EvaluationMatchesFullStatisticsAsDataGrows) {
    ZoneGuard zone("Asia/Shanghai");
    FixedClock clock(local_time(2025, 3, 5));
    Store s;
    // A fixed seed makes every round's data the same on each run.
    std::mt19937 rng(7);
    const char* values[] = {"normal", "important", "critical"};
    std::set<std::string> unlocked;
    std::vector<std::string> ids;
    for (int round = 0; round < 14; ++round) {
        SCOPED_TRACE(round);
        {
            sqlite::Transaction tx(s.conn());
            // The first six rounds add three tasks each and later rounds add 120. From round 8 the
            // days are drawn from a narrower range, so the recent days fill up.
            int n = round < 6 ? 3 : 120;
            for (int i = 0; i < n; ++i) {
                int day = static_cast<int>(rng() % (round < 8 ? 6 : 3));
                // Scores run from 1 to 25, and each task gets one of the three values at random.
                ids.push_back(s.task(done(values[rng() % 3], 1 + rng() % 25, "2025-03-0" + std::to_string(5 - day))));
            }
            // Rounds 1, 6 and 11 add a done task without a time and a pending task, which must not
            // change the minutes.
            if (round % 5 == 1) {
                s.task(TaskRow{"critical", 3, std::nullopt});
                s.task(TaskRow{"important", 9, at(D0), true});
            }
            if (round % 4 == 3) s.report("today", "r" + std::to_string(round));
            if (round == 9) s.project("live" + std::to_string(round), "L", "🚀", "live");
            // Round 12 empties the tasks table, so the statistics drop. The stored unlocks must
            // stay, and nothing already unlocked may be reported again.
            if (round == 12) s.conn().exec("DELETE FROM tasks");
            tx.commit();
        }
        Stats full = achievements::collect_stats(s.conn());
        expect_stats(full, by_definition(s.conn()));
        std::vector<std::string> expected;
        // The expected unlocks follow catalogue order: each definition not yet unlocked whose
        // metric value is at least its threshold.
        for (const auto& d : achievements::kDefs)
            if (!unlocked.count(std::string(d.id)) && achievements::metric_value(full, d.metric) >= d.threshold)
                expected.emplace_back(d.id);
        auto fresh = achievements::evaluate(s.conn());
        EXPECT_EQ(fresh, expected);
        unlocked.insert(fresh.begin(), fresh.end());
        // The table must hold exactly one row per id unlocked so far, with no duplicates and
        // nothing removed.
        EXPECT_EQ(s.conn().query_int("SELECT COUNT(*) FROM system_achievements"),
                  static_cast<int64_t>(unlocked.size()));
    }
    // Ensures the random data actually reaches a broad share of the catalogue.
    EXPECT_GT(unlocked.size(), 15u);
}

}  // namespace
