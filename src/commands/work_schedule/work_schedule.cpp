/*
 * Converts a work schedule between its stored text and WorkScheduleRow, and reads and writes the
 * row keyed by e-mail. Workdays are stored as comma-separated '1'/'0' flags and times as "HH:MM"
 * text. save_work_schedule validates everything before its single upsert; load_work_schedule
 * parses the flags back and returns the times unchecked.
 */
#include "commands/work_schedule/work_schedule.hpp"

#include <algorithm>

#include "core/text.hpp"
#include "db/db.hpp"

namespace commands::work_schedule {

std::vector<bool> text_to_workdays(std::string_view text) {
    std::vector<bool> days;
    size_t pos = 0;
    // Only an exact "1" after trimming counts as a workday; anything else, including an empty
    // field, is false. For example, " 1,0,1" gives true,false,true, and resize then pads it to
    // seven flags with false. Fields after the seventh are never read.
    while (days.size() < 7) {
        size_t comma = text.find(',', pos);
        // When there is no further comma, comma - pos is huge, and substr takes the rest of the
        // text.
        days.push_back(core::trim(text.substr(pos, comma - pos)) == "1");
        if (comma == std::string_view::npos) break;
        pos = comma + 1;
    }
    days.resize(7, false);
    return days;
}

// Writes one digit per flag with commas between them, for any length; save only passes vectors of
// seven.
std::string workdays_to_text(const std::vector<bool>& days) {
    std::string out;
    for (size_t i = 0; i < days.size(); ++i) {
        if (i) out += ',';
        out += days[i] ? '1' : '0';
    }
    return out;
}

std::optional<int> parse_hhmm(std::string_view text) {
    size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::string_view h = text.substr(0, colon), m = text.substr(colon + 1);
    auto two_digits = [](std::string_view s) {
        return s.size() == 2 && s[0] >= '0' && s[0] <= '9' && s[1] >= '0' && s[1] <= '9';
    };
    if (!two_digits(h) || !two_digits(m)) return std::nullopt;
    // For example, "09:05" gives 545, while "9:05", "24:00" and "09:60" all give nullopt.
    int hour = (h[0] - '0') * 10 + (h[1] - '0');
    int minute = (m[0] - '0') * 10 + (m[1] - '0');
    if (hour > 23 || minute > 59) return std::nullopt;
    return hour * 60 + minute;
}

std::optional<WorkScheduleRow> load_work_schedule(sqlite::Connection& conn, const std::string& email) {
    auto st = conn.prepare("SELECT workdays, start, \"end\" FROM work_schedule WHERE email = ?1");
    st.bind(1, email);
    if (!st.step()) return std::nullopt;
    // The times are returned as stored; they were trimmed and checked when they were saved.
    return WorkScheduleRow{text_to_workdays(st.text(0)), st.text(1), st.text(2)};
}

core::Status<std::string> save_work_schedule(sqlite::Connection& conn, const std::string& email,
                                             const WorkScheduleRow& row) {
    // The checks run in this order, so the first one that fails names the error.
    if (row.workdays.size() != 7) return core::Err{std::string("work_schedule.invalid_days")};
    if (std::none_of(row.workdays.begin(), row.workdays.end(), [](bool d) { return d; }))
        return core::Err{std::string("work_schedule.no_workdays")};
    std::string start = core::trim(row.start), end = core::trim(row.end);
    // The trimmed values are both the ones parsed here and the ones stored below.
    auto from = parse_hhmm(start), to = parse_hhmm(end);
    if (!from || !to) return core::Err{std::string("work_schedule.invalid_time")};
    // Equal start and end times are refused too, since the end must be strictly later.
    if (*from >= *to) return core::Err{std::string("work_schedule.end_not_after_start")};
    try {
        // ON CONFLICT replaces the existing row for the same e-mail. A database error becomes its
        // message text instead of propagating.
        conn.prepare(
                "INSERT INTO work_schedule (email, workdays, start, \"end\", updated_at) VALUES (?1, ?2, ?3, ?4, ?5) "
                "ON CONFLICT(email) DO UPDATE SET workdays = excluded.workdays, start = excluded.start, "
                "\"end\" = excluded.\"end\", updated_at = excluded.updated_at")
            .bind_all(email, workdays_to_text(row.workdays), start, end, db::now_iso())
            .run();
    } catch (const sqlite::Error& e) {
        return core::Err{std::string(e.what())};
    }
    return core::Unit{};
}

}  // namespace commands::work_schedule
