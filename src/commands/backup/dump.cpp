// The export statements: every column of every row, read by position.
#include <fmt/format.h>
#include <sqlite3.h>

#include "commands/backup/document.hpp"

namespace commands::backup {
namespace {

// Column readers: a NULL where the record requires a value fails the export.
class Row {
public:
    explicit Row(sqlite::Statement& st) : st_(st) {}
    std::string text() { return st_.text(required()); }
    OptText opt_text() { return st_.opt_text(col_++); }
    int64_t integer() { return st_.integer(required()); }
    double real() { return st_.real(required()); }

private:
    int required() {
        int i = col_++;
        if (st_.is_null(i))
            throw sqlite::Error(SQLITE_MISMATCH, fmt::format("Invalid column type Null at index: {}", i));
        return i;
    }
    sqlite::Statement& st_;
    int col_ = 0;
};

template <class T, class F>
std::vector<T> dump(sqlite::Connection& conn, const char* sql, F read) {
    auto st = conn.prepare(sql);
    std::vector<T> out;
    while (st.step()) {
        Row r(st);
        out.push_back(read(r));
    }
    return out;
}

}  // namespace

std::vector<ProjectRow> dump_projects(sqlite::Connection& conn) {
    return dump<ProjectRow>(conn,
                            "SELECT id, name, icon, description, priority, status, is_default, sort_order, "
                            "is_core, created_at, updated_at, launched_at, archived_at, archived_from_status "
                            "FROM projects",
                            [](Row& r) {
                                ProjectRow p;
                                p.id = r.text(); p.name = r.text(); p.icon = r.text();
                                p.description = r.text(); p.priority = r.integer(); p.status = r.text();
                                p.is_default = r.integer(); p.sort_order = r.integer(); p.is_core = r.integer();
                                p.created_at = r.text(); p.updated_at = r.text();
                                p.launched_at = r.opt_text(); p.archived_at = r.opt_text();
                                p.archived_from_status = r.opt_text();
                                return p;
                            });
}

std::vector<TaskRow> dump_tasks(sqlite::Connection& conn) {
    return dump<TaskRow>(conn,
                         "SELECT id, project_id, name, description, value, score, status, created_at, "
                         "updated_at, completed_at FROM tasks",
                         [](Row& r) {
                             TaskRow t;
                             t.id = r.text(); t.project_id = r.text(); t.name = r.text();
                             t.description = r.text(); t.value = r.text(); t.score = r.integer();
                             t.status = r.text(); t.created_at = r.text(); t.updated_at = r.text();
                             t.completed_at = r.opt_text();
                             return t;
                         });
}

std::vector<SettingRow> dump_settings(sqlite::Connection& conn) {
    // The AI API key never leaves the machine.
    return dump<SettingRow>(conn, "SELECT key, value FROM settings WHERE key != 'deepseek_api_key'", [](Row& r) {
        SettingRow s;
        s.key = r.text(); s.value = r.text();
        return s;
    });
}

std::vector<ReportRow> dump_reports(sqlite::Connection& conn) {
    return dump<ReportRow>(conn, "SELECT type, period_key, content, created_at FROM analysis_reports", [](Row& r) {
        ReportRow x;
        x.type = r.text(); x.period_key = r.text(); x.content = r.text(); x.created_at = r.text();
        return x;
    });
}

std::vector<LogRow> dump_logs(sqlite::Connection& conn) {
    return dump<LogRow>(conn, "SELECT project_id, log_date, file_path, created_at FROM ai_logs", [](Row& r) {
        LogRow x;
        x.project_id = r.text(); x.log_date = r.text(); x.file_path = r.text(); x.created_at = r.text();
        return x;
    });
}

std::vector<ProfileRow> dump_profile(sqlite::Connection& conn) {
    return dump<ProfileRow>(conn, "SELECT email, nickname, avatar, updated_at FROM profile", [](Row& r) {
        ProfileRow x;
        x.email = r.text(); x.nickname = r.opt_text(); x.avatar = r.opt_text(); x.updated_at = r.text();
        return x;
    });
}

std::vector<SoulNoteRow> dump_soul_notes(sqlite::Connection& conn) {
    return dump<SoulNoteRow>(conn, "SELECT email, id, text, sort_order, created_at, updated_at FROM soul_notes",
                             [](Row& r) {
                                 SoulNoteRow x;
                                 x.email = r.text(); x.id = r.text(); x.text = r.text();
                                 x.sort_order = r.integer(); x.created_at = r.text(); x.updated_at = r.text();
                                 return x;
                             });
}

std::vector<SoulNotesConfigRow> dump_soul_notes_config(sqlite::Connection& conn) {
    return dump<SoulNotesConfigRow>(
        conn, "SELECT email, enabled, interval_secs, seeded, updated_at FROM soul_notes_config", [](Row& r) {
            SoulNotesConfigRow x;
            x.email = r.text(); x.enabled = r.integer(); x.interval_secs = r.integer();
            x.seeded = r.integer(); x.updated_at = r.text();
            return x;
        });
}

std::vector<SystemAchievementRow> dump_system_achievements(sqlite::Connection& conn) {
    return dump<SystemAchievementRow>(conn, "SELECT id, unlocked_at FROM system_achievements", [](Row& r) {
        SystemAchievementRow x;
        x.id = r.text(); x.unlocked_at = r.text();
        return x;
    });
}

std::vector<AiPersonalizationRow> dump_ai_personalization(sqlite::Connection& conn) {
    return dump<AiPersonalizationRow>(conn,
                                      "SELECT email, enabled, role, goals, tone, focus, temperature, updated_at\n"
                                      "FROM ai_personalization",
                                      [](Row& r) {
                                          AiPersonalizationRow x;
                                          x.email = r.text(); x.enabled = r.integer(); x.role = r.text();
                                          x.goals = r.text(); x.tone = r.text(); x.focus = r.text();
                                          x.temperature = r.real(); x.updated_at = r.text();
                                          return x;
                                      });
}

std::vector<WebdavConfigRow> dump_webdav_config(sqlite::Connection& conn) {
    // The password column is not read: the record's password stays empty.
    return dump<WebdavConfigRow>(conn,
                                 "SELECT email, enabled, url, username, last_success_at, updated_at\n"
                                 "FROM webdav_config",
                                 [](Row& r) {
                                     WebdavConfigRow x;
                                     x.email = r.text(); x.enabled = r.integer(); x.url = r.text();
                                     x.username = r.text(); x.last_success_at = r.opt_text();
                                     x.updated_at = r.text();
                                     return x;
                                 });
}

std::vector<WorkScheduleRow> dump_work_schedule(sqlite::Connection& conn) {
    return dump<WorkScheduleRow>(conn, "SELECT email, workdays, start, end, updated_at FROM work_schedule",
                                 [](Row& r) {
                                     WorkScheduleRow x;
                                     x.email = r.text(); x.workdays = r.text(); x.start = r.text();
                                     x.end = r.text(); x.updated_at = r.text();
                                     return x;
                                 });
}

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
