/*
 * Tests the time-context sentence that reviews add, the choice between a stored and the default
 * work schedule, and the minute formatting. Times are turned into local std::tm by at(). Going by
 * the expected strings, 2026-03-02 is a Monday and 03-07 a Saturday, and the workday flags run
 * from Monday.
 */
#include <gtest/gtest.h>

#include <string>

#include "commands/ai/time_context.hpp"
#include "support/clock.hpp"

using namespace commands::ai;

namespace {

std::tm at(int y, int mo, int d, int h, int mi) { return core::local_tm(testing_support::local_time(y, mo, d, h, mi)); }

// Monday to Saturday from 10:00 to 16:00; the seventh flag, Sunday, is off.
ReviewWorkSchedule custom_10_to_16_mon_to_sat() {
    return review_schedule(WorkScheduleData{{true, true, true, true, true, true, false}, "10:00", "16:00"});
}

TEST(TimeContext, Sentences) {
    struct Case {
        RunningPeriod period;
        std::tm local;
        bool zh;
        ReviewWorkSchedule schedule;
        const char* expected;
    };
    const ReviewWorkSchedule def;
    // Worked cases: Wednesday 14:30 leaves 18:00 − 14:30 = 3h 30min today, and the week adds
    // Thursday and Friday at 9h each for 21h 30min. Monday 08:00 counts five full days, 5 × 9h =
    // 45h. Before the start (08:59) the whole 9h remains, while after the end (19:05) or on a
    // weekend nothing does. The custom Saturday leaves 16:00 − 12:00 = 4h at noon and 45min at
    // 15:15.
    const Case cases[] = {
        {RunningPeriod::Today, at(2026, 3, 4, 14, 30), false, def,
         "- Current time: Wed 14:30. About 3h 30min of working time remains today (working hours 9:00–18:00), so "
         "more completions may still come in."},
        {RunningPeriod::ThisWeek, at(2026, 3, 4, 14, 30), false, def,
         "- Current time: Wed 14:30. About 21h 30min of working time remains this week (working hours "
         "9:00–18:00), so more completions may still come in."},
        {RunningPeriod::Today, at(2026, 3, 4, 14, 30), true, def,
         "- 当前时间：周三 14:30。今天剩余工作时间约 3小时30分（工作时间按 9:00–18:00 计），后续还可能产生新的完成记录。"},
        {RunningPeriod::ThisWeek, at(2026, 3, 2, 8, 0), true, def,
         "- 当前时间：周一 08:00。本周剩余工作时间约 45小时（工作时间按 9:00–18:00 计），后续还可能产生新的完成记录。"},
        {RunningPeriod::ThisWeek, at(2026, 3, 7, 10, 0), false, def,
         "- Current time: Sat 10:00. No working time remains this week (the remaining days are non-workdays), so "
         "this data is close to final."},
        {RunningPeriod::ThisWeek, at(2026, 3, 7, 10, 0), true, def,
         "- 当前时间：周六 10:00。本周已无剩余工作时间（剩余日子均为休息日），本期数据接近最终。"},
        {RunningPeriod::Today, at(2026, 3, 7, 10, 0), false, def,
         "- Current time: Sat 10:00. No working time remains today (past your working hours or a non-workday), so "
         "this data is close to final."},
        {RunningPeriod::Today, at(2026, 3, 4, 19, 5), true, def,
         "- 当前时间：周三 19:05。今天已无剩余工作时间（已过工作时间或今天为非工作日），本期数据接近最终。"},
        {RunningPeriod::Today, at(2026, 3, 4, 8, 59), false, def,
         "- Current time: Wed 08:59. About 9h of working time remains today (working hours 9:00–18:00), so more "
         "completions may still come in."},
        {RunningPeriod::Today, at(2026, 3, 7, 12, 0), false, custom_10_to_16_mon_to_sat(),
         "- Current time: Sat 12:00. About 4h of working time remains today (based on your custom working hours), "
         "so more completions may still come in."},
        {RunningPeriod::Today, at(2026, 3, 7, 15, 15), true, custom_10_to_16_mon_to_sat(),
         "- 当前时间：周六 15:15。今天剩余工作时间约 45分钟（按你的自定义工作时间计），后续还可能产生新的完成记录。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(time_context(c.period, c.local, c.zh, c.schedule), c.expected);
    }
}

TEST(TimeContext, StoredScheduleIsUsedOnlyWhenUsable) {
    struct Case {
        const char* name;
        std::optional<WorkScheduleData> stored;
        bool custom;
    };
    // A stored schedule is used only with seven day flags, at least one workday, HH:MM times with
    // two-digit hours, and a start before the end; otherwise the default applies.
    const Case cases[] = {
        {"none", std::nullopt, false},
        {"usable", WorkScheduleData{{true, false, false, false, false, false, false}, "08:30", "17:00"}, true},
        {"all days off", WorkScheduleData{std::vector<bool>(7, false), "09:00", "18:00"}, false},
        {"six days", WorkScheduleData{std::vector<bool>(6, true), "09:00", "18:00"}, false},
        {"unparsable time", WorkScheduleData{std::vector<bool>(7, true), "9:00", "18:00"}, false},
        {"start equals end", WorkScheduleData{std::vector<bool>(7, true), "12:00", "12:00"}, false},
        {"start after end", WorkScheduleData{std::vector<bool>(7, true), "18:00", "09:00"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReviewWorkSchedule s = review_schedule(c.stored);
        EXPECT_EQ(s.custom, c.custom);
        if (c.custom) {
            // Times are minutes since midnight: 08:30 is 510 and 17:00 is 1020, while the default
            // 9:00 to 18:00 is 540 to 1080, Monday to Friday.
            EXPECT_EQ(s.start, 510);
            EXPECT_EQ(s.end, 1020);
            EXPECT_TRUE(s.workdays[0]);
            EXPECT_FALSE(s.workdays[1]);
        } else {
            EXPECT_EQ(s.start, 540);
            EXPECT_EQ(s.end, 1080);
            EXPECT_EQ(s.workdays, (std::array<bool, 7>{true, true, true, true, true, false, false}));
        }
    }
}

TEST(TimeContext, MinutesAsText) {
    struct Case {
        int64_t minutes;
        const char* en;
        const char* zh;
    };
    // Whole hours drop the minutes, and under an hour the hours are dropped. −90 splits into −1h
    // and −30min, with each part keeping the sign.
    const Case cases[] = {
        {0, "0min", "0分钟"},       {45, "45min", "45分钟"},         {120, "2h", "2小时"},
        {210, "3h 30min", "3小时30分"}, {2700, "45h", "45小时"}, {-90, "-1h -30min", "-1小时-30分"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fmt_minutes_en(c.minutes), c.en);
        EXPECT_EQ(fmt_minutes_zh(c.minutes), c.zh);
    }
}

}  // namespace
