#pragma once
// The signed-in account's working days and hours, keyed by e-mail. Reached
// through the account host callbacks.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "db/sqlite.hpp"

namespace commands::work_schedule {

struct WorkScheduleRow {
    std::vector<bool> workdays;  // seven flags, Monday first
    std::string start;           // "HH:MM"
    std::string end;
};

// "1,1,1,1,1,0,0" → Monday to Friday; padded or cut to seven flags.
std::vector<bool> text_to_workdays(std::string_view text);
std::string workdays_to_text(const std::vector<bool>& days);

// Minutes since midnight of an exact "HH:MM" (no trimming), else nullopt.
std::optional<int> parse_hhmm(std::string_view text);

// Throws sqlite::Error.
std::optional<WorkScheduleRow> load_work_schedule(sqlite::Connection& conn, const std::string& email);

// Validates, then stores the trimmed times. Errors: "work_schedule.invalid_days",
// "work_schedule.no_workdays", "work_schedule.invalid_time",
// "work_schedule.end_not_after_start", or the SQLite error's text.
core::Status<std::string> save_work_schedule(sqlite::Connection& conn, const std::string& email,
                                             const WorkScheduleRow& row);

}  // namespace commands::work_schedule
