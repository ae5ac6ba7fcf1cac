#pragma once
// How much working time is left in the period under review, as the line the
// period review's report carries for today and this week.
#include <array>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "commands/work_schedule/work_schedule.hpp"

namespace commands::ai {

// The account's stored schedule as the account bridge hands it over.
using WorkScheduleData = work_schedule::WorkScheduleRow;

struct ReviewWorkSchedule {
    int start = 540;  // minutes after midnight
    int end = 1080;
    std::array<bool, 7> workdays = {true, true, true, true, true, false, false};  // Monday first
    bool custom = false;
};

// The account's schedule when it is usable (seven days, at least one
// working, both times valid, start before end); the default otherwise.
ReviewWorkSchedule review_schedule(const std::optional<WorkScheduleData>& stored);

// The two periods that are still running when reviewed.
enum class RunningPeriod { Today, ThisWeek };

// The head sentence (weekday and time of `local`) followed by the sentence
// on the remaining working time.
std::string time_context(RunningPeriod period, const std::tm& local, bool zh, const ReviewWorkSchedule& s);

std::string fmt_minutes_en(int64_t minutes);
std::string fmt_minutes_zh(int64_t minutes);

}  // namespace commands::ai
