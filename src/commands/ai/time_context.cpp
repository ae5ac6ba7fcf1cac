/*
 * Builds the sentence the period review carries about how much working time is left, for today or
 * for the rest of the week, in Chinese or English. review_schedule turns a stored schedule into a
 * ReviewWorkSchedule, or into the 9:00–18:00 Monday-to-Friday default when the stored one is
 * unusable. time_context converts the local time to a Monday-first day index and a minute of the
 * day, sums the remaining minutes with remaining_minutes, and renders them with fmt_minutes_en or
 * fmt_minutes_zh.
 */
#include "commands/ai/time_context.hpp"

#include <algorithm>
#include <fmt/format.h>


namespace commands::ai {
namespace {

constexpr const char* kWeekdaysZh[] = {"周一", "周二", "周三", "周四", "周五", "周六", "周日"};
// Fixed names: strftime's %a follows the process locale.
constexpr const char* kWeekdaysEn[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

// For Today, the minutes from now to the end of the working span, or 0 on a non-workday. For
// ThisWeek, today's remainder plus a full span for each later workday up to Sunday. For example,
// with the default schedule on Wednesday (day 2) at minute 1200, today gives 1080 - min(1200,
// 1080) = 0, and Thursday and Friday add 540 each, for 1080.
int64_t remaining_minutes(RunningPeriod period, int day, int now, const ReviewWorkSchedule& s) {
    const int64_t start = s.start, end = s.end;
    if (period == RunningPeriod::Today) {
        if (!s.workdays[day]) return 0;
        // The clamp makes a time before the start count the whole span and a time after the end
        // count 0, so the result is never negative.
        return end - std::clamp<int64_t>(now, start, end);
    }
    int64_t r = 0;
    if (s.workdays[day]) r = now < start ? end - start : end - std::min<int64_t>(now, end);
    for (int d = day + 1; d < 7; ++d)
        if (s.workdays[d]) r += end - start;
    return r;
}

}  // namespace

ReviewWorkSchedule review_schedule(const std::optional<WorkScheduleData>& stored) {
    using work_schedule::parse_hhmm;
    // A missing schedule, a workday list that is not seven long, or a list with no working day all
    // fall back to the default.
    if (!stored || stored->workdays.size() != 7) return {};
    if (std::none_of(stored->workdays.begin(), stored->workdays.end(), [](bool b) { return b; })) return {};
    auto start = parse_hhmm(stored->start);
    auto end = parse_hhmm(stored->end);
    // Rejecting start >= end keeps every span end - start positive.
    if (!start || !end || *start >= *end) return {};
    ReviewWorkSchedule s;
    s.start = *start;
    s.end = *end;
    std::copy(stored->workdays.begin(), stored->workdays.end(), s.workdays.begin());
    // custom only decides which note time_context appends.
    s.custom = true;
    return s;
}

std::string time_context(RunningPeriod period, const std::tm& local, bool zh, const ReviewWorkSchedule& s) {
    // tm_wday counts from Sunday = 0, so Sunday maps to (0 + 6) % 7 = 6 and Monday to 0, matching
    // the Monday-first arrays.
    const int day = (local.tm_wday + 6) % 7;
    // Seconds are dropped by the integer division: 09:30:59 gives 570.
    const int now = (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) / 60;
    const bool today = period == RunningPeriod::Today;
    const int64_t left = remaining_minutes(period, day, now, s);

    std::string line = zh ? fmt::format("- 当前时间：{} {:02}:{:02}。", kWeekdaysZh[day], local.tm_hour, local.tm_min)
                          : fmt::format("- Current time: {} {:02}:{:02}. ", kWeekdaysEn[day], local.tm_hour,
                                        local.tm_min);
    // With nothing left, the data is called close to final, and no schedule note is added.
    if (left == 0) {
        if (zh)
            line += today ? "今天已无剩余工作时间（已过工作时间或今天为非工作日），本期数据接近最终。"
                          : "本周已无剩余工作时间（剩余日子均为休息日），本期数据接近最终。";
        else
            line += today ? "No working time remains today (past your working hours or a non-workday), so this "
                            "data is close to final."
                          : "No working time remains this week (the remaining days are non-workdays), so this "
                            "data is close to final.";
        return line;
    }
    if (zh) {
        const char* note = s.custom ? "（按你的自定义工作时间计）" : "（工作时间按 9:00–18:00 计）";
        // fmt::runtime is needed because the format string is picked by a ternary at run time and
        // cannot be checked at compile time.
        line += fmt::format(fmt::runtime(today ? "今天剩余工作时间约 {}{}，后续还可能产生新的完成记录。"
                                  : "本周剩余工作时间约 {}{}，后续还可能产生新的完成记录。"),
                            fmt_minutes_zh(left), note);
    } else {
        const char* note = s.custom ? "(based on your custom working hours)" : "(working hours 9:00–18:00)";
        line += fmt::format(fmt::runtime(today ? "About {} of working time remains today {}, so more completions may still come in."
                                  : "About {} of working time remains this week {}, so more completions may still "
                                    "come in."),
                            fmt_minutes_en(left), note);
    }
    return line;
}

// 45 gives "45min", 120 gives "2h", 125 gives "2h 5min", and 0 gives "0min".
std::string fmt_minutes_en(int64_t m) {
    int64_t h = m / 60, r = m % 60;
    if (h == 0) return fmt::format("{}min", r);
    if (r == 0) return fmt::format("{}h", h);
    return fmt::format("{}h {}min", h, r);
}

std::string fmt_minutes_zh(int64_t m) {
    int64_t h = m / 60, r = m % 60;
    if (h == 0) return fmt::format("{}分钟", r);
    if (r == 0) return fmt::format("{}小时", h);
    return fmt::format("{}小时{}分", h, r);
}

}  // namespace commands::ai
