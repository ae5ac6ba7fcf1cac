/*
 * Checks the date keys: ISO week keys for given dates, today and last-week keys read from a pinned
 * local clock, and parsing a week key back into its Monday and Sunday.
 */
#include <gtest/gtest.h>

#include "core/period.hpp"
#include "support/clock.hpp"

namespace {

using namespace std::chrono;
using testing_support::FixedClock;
using testing_support::local_time;

// Builds a calendar date from year, month and day numbers.
period::Date ymd(int y, unsigned m, unsigned d) { return year{y} / month{m} / day{d}; }

TEST(Period, WeekKeysFollowIsoWeeks) {
    // ISO weeks start on Monday and belong to the year that holds their Thursday. So 2024-12-30
    // falls in 2025-W01, and 2027-01-01, a Friday, falls in 2026-W53.
    const std::pair<period::Date, const char*> cases[] = {
        {ymd(2024, 12, 30), "2025-W01"}, {ymd(2021, 1, 3), "2020-W53"}, {ymd(2026, 1, 1), "2026-W01"},
        {ymd(2025, 3, 7), "2025-W10"},   {ymd(2025, 3, 9), "2025-W10"},  {ymd(2025, 3, 10), "2025-W11"},
        {ymd(2020, 12, 31), "2020-W53"}, {ymd(2027, 1, 1), "2026-W53"},  {ymd(2019, 12, 30), "2020-W01"},
    };
    for (auto [date, want] : cases) {
        SCOPED_TRACE(want);
        EXPECT_EQ(period::week_key(date), want);
    }
}

TEST(Period, KeysReadTheLocalClock) {
    struct Case {
        core::TimePoint now;
        const char* today;
        const char* yesterday;
        const char* week;
        const char* last_week;
    };
    // The cases cover one second after midnight on a Monday, the last second of New Year's Day,
    // the day after a leap day, and a Sunday still in the previous ISO year. In each case the
    // current week's range must contain today.
    const Case cases[] = {
        {local_time(2025, 1, 6, 0, 0, 1), "2025-01-06", "2025-01-05", "2025-W02", "2025-W01"},
        {local_time(2025, 1, 1, 23, 59, 59), "2025-01-01", "2024-12-31", "2025-W01", "2024-W52"},
        {local_time(2024, 3, 1), "2024-03-01", "2024-02-29", "2024-W09", "2024-W08"},
        {local_time(2021, 1, 3), "2021-01-03", "2021-01-02", "2020-W53", "2020-W52"},
    };
    FixedClock clock(cases[0].now);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.today);
        clock.set(c.now);
        EXPECT_EQ(period::today_key(), c.today);
        EXPECT_EQ(period::yesterday_key(), c.yesterday);
        EXPECT_EQ(period::this_week_key(), c.week);
        EXPECT_EQ(period::last_week_key(), c.last_week);
        auto range = period::week_range(period::this_week_key());
        ASSERT_TRUE(range);
        EXPECT_LE(sys_days{range->first}, sys_days{period::today()});
        EXPECT_GE(sys_days{range->second}, sys_days{period::today()});
    }
}

TEST(Period, WeekRange) {
    struct Case {
        const char* key;
        const char* monday;  // nullptr: none
        const char* sunday;
    };
    // The week number may have one digit or a leading +, and so may the year. A key fails when the
    // week is 0, above 53, or 53 in a 52-week year such as 2021. It also fails when the dash is
    // missing, a part is empty, text trails, the week is negative or one past the largest 32-bit
    // unsigned value, or the year has five digits.
    const Case cases[] = {
        {"2025-W01", "2024-12-30", "2025-01-05"},
        {"2020-W53", "2020-12-28", "2021-01-03"},
        {"2025-W7", "2025-02-10", "2025-02-16"},
        {"2025-W07", "2025-02-10", "2025-02-16"},
        {"2026-W+1", "2025-12-29", "2026-01-04"},
        {"+2026-W01", "2025-12-29", "2026-01-04"},
        {"2021-W53", nullptr, nullptr},
        {"2025-W00", nullptr, nullptr},
        {"2025-W54", nullptr, nullptr},
        {"2025W01", nullptr, nullptr},
        {"2025-W", nullptr, nullptr},
        {"-W01", nullptr, nullptr},
        {"2025-W01x", nullptr, nullptr},
        {"2025-W-1", nullptr, nullptr},
        {"2025-W4294967296", nullptr, nullptr},
        {"99999-W01", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        auto r = period::week_range(c.key);
        if (!c.monday) {
            EXPECT_FALSE(r);
            continue;
        }
        ASSERT_TRUE(r);
        EXPECT_EQ(period::day_key(r->first), c.monday);
        EXPECT_EQ(period::day_key(r->second), c.sunday);
    }
}

}  // namespace
