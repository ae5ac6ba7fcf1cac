// The export statements: every column of every row, read by position into
// the record's fields in their declared order.
#include <cstring>
#include <fmt/format.h>
#include <sqlite3.h>

#include "commands/backup/document.hpp"

namespace commands::backup {
namespace {

// Fills a record from the current row; a NULL where the record requires a
// value fails the export.
class Columns {
public:
    // Columns are taken left to right, so each record's fields() order must match its statement's
    // column order.
    explicit Columns(sqlite::Statement& st) : st_(st) {}

    template <class V>
    void req(std::string_view, V& v) {
        int i = col_++;
        // A NULL in a required column throws with SQLITE_MISMATCH and the column index, which ends
        // the whole export.
        if (st_.is_null(i))
            throw sqlite::Error(SQLITE_MISMATCH, fmt::format("Invalid column type Null at index: {}", i));
        read(i, v);
    }
    template <class V>
    void opt(std::string_view, std::optional<V>& v) {
        int i = col_++;
        // A NULL clears the optional; otherwise the value is read into a freshly emplaced one.
        if (st_.is_null(i)) return v.reset();
        read(i, v.emplace());
    }

private:
    // Only text, 64-bit integer and real columns can be read; a field of another type has no read
    // overload.
    void read(int i, std::string& v) { v = st_.text(i); }
    void read(int i, int64_t& v) { v = st_.integer(i); }
    void read(int i, double& v) { v = st_.real(i); }

    sqlite::Statement& st_;
    int col_ = 0;
};

template <class T>
std::vector<T> dump(sqlite::Connection& conn, const char* sql) {
    auto st = conn.prepare(sql);
    std::vector<T> out;
    // Sized once: large sections would otherwise be moved several times.
    std::string_view from(std::strstr(sql, "FROM "));
    out.reserve(static_cast<size_t>(conn.query_int(fmt::format("SELECT COUNT(*) {}", from))));
    while (st.step()) {
        Columns columns(st);
        // Each row fills a fresh record built in place at the end of the list.
        out.emplace_back().fields(columns);
    }
    return out;
}

}  // namespace

std::vector<ProjectRow> dump_projects(sqlite::Connection& conn) {
    // The column order follows ProjectRow's field order; a column added here needs a field in the
    // same position.
    return dump<ProjectRow>(conn,
                            "SELECT id, name, icon, description, priority, status, is_default, sort_order, "
                            "is_core, created_at, updated_at, launched_at, archived_at, archived_from_status "
                            "FROM projects");
}

std::vector<TaskRow> dump_tasks(sqlite::Connection& conn) {
    return dump<TaskRow>(conn,
                         "SELECT id, project_id, name, description, value, score, status, created_at, "
                         "updated_at, completed_at FROM tasks");
}

// The WHERE clause also reaches the row count, since that is built from the same FROM part.
std::vector<SettingRow> dump_settings(sqlite::Connection& conn) {
    // The AI API key never leaves the machine.
    return dump<SettingRow>(conn, "SELECT key, value FROM settings WHERE key != 'deepseek_api_key'");
}

std::vector<ReportRow> dump_reports(sqlite::Connection& conn) {
    return dump<ReportRow>(conn, "SELECT type, period_key, content, created_at FROM analysis_reports");
}

std::vector<LogRow> dump_logs(sqlite::Connection& conn) {
    return dump<LogRow>(conn, "SELECT project_id, log_date, file_path, created_at FROM ai_logs");
}

std::vector<ProfileRow> dump_profile(sqlite::Connection& conn) {
    return dump<ProfileRow>(conn, "SELECT email, nickname, avatar, updated_at FROM profile");
}

std::vector<SoulNoteRow> dump_soul_notes(sqlite::Connection& conn) {
    return dump<SoulNoteRow>(conn, "SELECT email, id, text, sort_order, created_at, updated_at FROM soul_notes");
}

std::vector<SoulNotesConfigRow> dump_soul_notes_config(sqlite::Connection& conn) {
    return dump<SoulNotesConfigRow>(conn,
                                    "SELECT email, enabled, interval_secs, seeded, updated_at FROM soul_notes_config");
}

std::vector<SystemAchievementRow> dump_system_achievements(sqlite::Connection& conn) {
    return dump<SystemAchievementRow>(conn, "SELECT id, unlocked_at FROM system_achievements");
}

std::vector<AiPersonalizationRow> dump_ai_personalization(sqlite::Connection& conn) {
    return dump<AiPersonalizationRow>(conn,
                                      "SELECT email, enabled, role, goals, tone, focus, temperature, updated_at\n"
                                      "FROM ai_personalization");
}

// The empty literal keeps a password column in its position, so the record's fields still line up.
std::vector<WebdavConfigRow> dump_webdav_config(sqlite::Connection& conn) {
    // The stored password is never read: the record carries an empty one.
    return dump<WebdavConfigRow>(conn,
                                 "SELECT email, enabled, url, username, '' AS password, last_success_at, updated_at\n"
                                 "FROM webdav_config");
}

std::vector<WorkScheduleRow> dump_work_schedule(sqlite::Connection& conn) {
    return dump<WorkScheduleRow>(conn, "SELECT email, workdays, start, end, updated_at FROM work_schedule");
}

// Sections are read one after another on the same connection; the first sqlite::Error leaves this
// function and no document is returned.
BackupData dump_all(sqlite::Connection& conn, std::string exported_at) {
    BackupData d;
    d.version = 1;
    d.exported_at = std::move(exported_at);
    d.projects = dump_projects(conn);
    d.tasks = dump_tasks(conn);
    d.settings = dump_settings(conn);
    d.analysis_reports = dump_reports(conn);
    d.ai_logs = dump_logs(conn);
    d.profile = dump_profile(conn);
    d.soul_notes = dump_soul_notes(conn);
    d.soul_notes_config = dump_soul_notes_config(conn);
    d.system_achievements = dump_system_achievements(conn);
    d.ai_personalization = dump_ai_personalization(conn);
    d.webdav_config = dump_webdav_config(conn);
    d.work_schedule = dump_work_schedule(conn);
    return d;
}

}  // namespace commands::backup
