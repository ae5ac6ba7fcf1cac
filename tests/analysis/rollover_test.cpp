/*
 * Checks that rollover_stale_today_reports turns "today" reports from earlier days into
 * "yesterday" reports for the same key. A stale report whose key already has a yesterday report is
 * deleted instead. Today's own report and other report types are left alone, and a second run
 * changes nothing.
 */
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "achievements/fixture.hpp"
#include "commands/analysis/reports.hpp"
#include "support/clock.hpp"

namespace {

using achievements_test::Store;
using testing_support::FixedClock;
using testing_support::local_time;
using testing_support::ZoneGuard;
using Row = std::tuple<std::string, std::string, std::string>;  // type, key, content

// Collects rows into a set so the comparison ignores row order.
std::set<Row> reports(sqlite::Connection& c) {
    std::set<Row> out;
    auto st = c.prepare("SELECT type, period_key, content FROM analysis_reports");
    while (st.step()) out.insert({st.text(0), st.text(1), st.text(2)});
    return out;
}

TEST(Rollover, StaleTodayReportsBecomeYesterdayUnlessOneExists) {
    ZoneGuard zone("Asia/Shanghai");
    // One second past midnight is enough for the previous day's report to count as stale.
    FixedClock clock(local_time(2025, 3, 5, 0, 0, 1));
    Store s;
    s.report("today", "2025-03-04", "today of the 4th");        // no yesterday report: moves
    s.report("today", "2025-03-03", "today of the 3rd");        // a yesterday report exists: dropped
    s.report("yesterday", "2025-03-03", "yesterday of the 3rd");
    s.report("today", "2025-02-20", "today of long ago");       // however old: moves
    s.report("today", "2025-03-05", "today of today");          // today's own: stays
    s.report("week", "2025-W09", "a week");                      // other types: untouched
    commands::analysis::rollover_stale_today_reports(s.conn());
    EXPECT_EQ(reports(s.conn()), (std::set<Row>{
                                     {"yesterday", "2025-03-04", "today of the 4th"},
                                     {"yesterday", "2025-03-03", "yesterday of the 3rd"},
                                     {"yesterday", "2025-02-20", "today of long ago"},
                                     {"today", "2025-03-05", "today of today"},
                                     {"week", "2025-W09", "a week"},
                                 }));

    // A second start the same day changes nothing.
    commands::analysis::rollover_stale_today_reports(s.conn());
    // Five rows after the second run: the rollover can be repeated safely on the same day.
    EXPECT_EQ(reports(s.conn()).size(), 5u);
    // The moved row is found as a Yesterday report and keeps its content and original createdAt.
    auto r = commands::analysis::find_report(s.conn(), commands::analysis::AnalysisPeriod::Yesterday, "2025-03-04");
    ASSERT_TRUE(r);
    EXPECT_EQ(json::dump(to_json(*r)),
              R"({"periodKey":"2025-03-04","content":"today of the 4th","createdAt":"2025-01-01T00:00:00+08:00"})");
}

}  // namespace
