/*
 * Writes a decoded backup document into the database over one connection, in merge mode or replace
 * mode. write_rows reads the stored WebDAV credentials first, empties the user tables when
 * replacing, and then writes the account sections with keyed ON CONFLICT upserts. Projects, tasks,
 * reports and logs go through Upsert. In merge mode Upsert probes each identity to choose UPDATE
 * or INSERT, and the result is tallied in the ImportSummary. Log rows also append their relative
 * file paths, built from checked parts, to the caller's list.
 */
#include "commands/backup/import_rows.hpp"

#include <fmt/format.h>
#include <map>
#include <set>

namespace commands::backup {
namespace {

// "INSERT INTO t (a, b, c) VALUES (?1, ?2, ?3) ON CONFLICT(a) DO UPDATE SET
// b = excluded.b, c = excluded.c" with the first `keys` columns as the key.
std::string upsert_sql(std::string_view table, const std::vector<std::string_view>& cols, size_t keys) {
    std::string names, values, key, sets;
    for (size_t i = 0; i < cols.size(); ++i) {
        names += fmt::format("{}\"{}\"", i ? ", " : "", cols[i]);
        values += fmt::format("{}?{}", i ? ", " : "", i + 1);
        // The first `keys` columns form the conflict target and the rest go to SET. The comma test
        // there is i > keys, so SET starts without one. For soul_notes with keys 2 this gives ON
        // CONFLICT("email", "id") DO UPDATE SET "text" = excluded."text", …. Every caller leaves
        // at least one non-key column, so SET is never empty.
        if (i < keys) key += fmt::format("{}\"{}\"", i ? ", " : "", cols[i]);
        else sets += fmt::format("{}\"{}\" = excluded.\"{}\"", i > keys ? ", " : "", cols[i], cols[i]);
    }
    return fmt::format("INSERT INTO {} ({}) VALUES ({}) ON CONFLICT({}) DO UPDATE SET {}", table, names, values, key,
                       sets);
}

// Runs one prepared statement per row.
template <class Row, class Bind>
void each_row(sqlite::Connection& conn, const std::string& sql, const std::vector<Row>& rows, Bind bind) {
    // An empty section returns before prepare, so no statement is compiled for it.
    if (rows.empty()) return;
    auto st = conn.prepare(sql);
    for (const auto& r : rows) {
        // The reset comes before binding so the same prepared statement can run again with the
        // next row's values.
        st.reset();
        bind(st, r);
        st.run();
    }
}

// Either an UPDATE of an existing identity or an INSERT of a new one
// ("merge"), or always the INSERT ("replace"). Returns true for an update.
class Upsert {
public:
    // In replace mode only the INSERT is prepared, and probe_ and update_ stay empty. write never
    // touches them then, because exists stays false.
    Upsert(sqlite::Connection& conn, bool replace, const char* probe, const char* update, const char* insert)
        : replace_(replace),
          probe_(replace ? std::nullopt : std::optional(conn.prepare(probe))),
          update_(replace ? std::nullopt : std::optional(conn.prepare(update))),
          insert_(conn.prepare(insert)) {}

    // Key must be a tuple, because std::apply spreads its elements onto the probe's ?1, ?2, ….
    // Every UPDATE and INSERT here puts the identity in the leading parameters, so one values pack
    // fits both. For a report, the key (type, period_key) binds the probe, and type, period_key,
    // content, created_at bind ?1..?4 of either statement.
    template <class Key, class... Values>
    bool write(const Key& key, const Values&... values) {
        bool exists = false;
        if (!replace_) {
            probe_->reset();
            std::apply([&](const auto&... k) { probe_->bind_all(k...); }, key);
            exists = probe_->step();
        }
        // A probe that returns a row means the identity is stored, so the UPDATE is used.
        // Otherwise the INSERT is used.
        auto& st = exists ? *update_ : insert_;
        st.reset();
        st.bind_all(values...);
        st.run();
        return exists;
    }

private:
    bool replace_;
    std::optional<sqlite::Statement> probe_, update_;
    sqlite::Statement insert_;
};

struct WebdavLocal {
    std::string url, username, password;
};

std::map<std::string, WebdavLocal> local_webdav(sqlite::Connection& conn) {
    std::map<std::string, WebdavLocal> out;
    // Maps each email to its stored url, username and password. If the table held two rows for one
    // email, the last one read wins.
    auto st = conn.prepare("SELECT email, url, username, password FROM webdav_config");
    while (st.step()) out[st.text(0)] = {st.text(1), st.text(2), st.text(3)};
    return out;
}

void write_account_sections(sqlite::Connection& conn, const BackupData& doc,
                            std::map<std::string, WebdavLocal>& webdav) {
    // Every account section upserts by key in both modes. In merge mode the file's row overwrites
    // the stored one with the same email, or the same email and id for soul_notes.
    each_row(conn, upsert_sql("profile", {"email", "nickname", "avatar", "updated_at"}, 1), doc.profile,
             [](auto& st, const ProfileRow& r) { st.bind_all(r.email, r.nickname, r.avatar, r.updated_at); });
    each_row(conn, upsert_sql("soul_notes", {"email", "id", "text", "sort_order", "created_at", "updated_at"}, 2),
             doc.soul_notes, [](auto& st, const SoulNoteRow& r) {
                 st.bind_all(r.email, r.id, r.text, r.sort_order, r.created_at, r.updated_at);
             });
    each_row(conn,
             upsert_sql("soul_notes_config", {"email", "enabled", "interval_secs", "seeded", "updated_at"}, 1),
             doc.soul_notes_config, [](auto& st, const SoulNotesConfigRow& r) {
                 st.bind_all(r.email, r.enabled, r.interval_secs, r.seeded, r.updated_at);
             });
    // An unlock already stored keeps its time.
    each_row(conn, "INSERT OR IGNORE INTO system_achievements (id, unlocked_at) VALUES (?1, ?2)",
             doc.system_achievements,
             [](auto& st, const SystemAchievementRow& r) { st.bind_all(r.id, r.unlocked_at); });
    each_row(conn,
             upsert_sql("ai_personalization",
                        {"email", "enabled", "role", "goals", "tone", "focus", "temperature", "updated_at"}, 1),
             doc.ai_personalization, [](auto& st, const AiPersonalizationRow& r) {
                 st.bind_all(r.email, r.enabled, r.role, r.goals, r.tone, r.focus, r.temperature, r.updated_at);
             });
    // Exports carry no password. The local one is kept only for the same
    // server and user, so a file cannot send it elsewhere.
    each_row(conn,
             upsert_sql("webdav_config",
                        {"email", "enabled", "url", "username", "password", "last_success_at", "updated_at"}, 1),
             doc.webdav_config, [&](auto& st, const WebdavConfigRow& r) {
                 // Example: stored {u1, alice, pw}, and the file has the same email with url u1,
                 // username alice and an empty password. Then pw is written. If the url or the
                 // username differs, the empty password is written.
                 std::string password = r.password;
                 auto local = webdav.find(r.email);
                 if (password.empty() && local != webdav.end() && local->second.url == r.url &&
                     local->second.username == r.username)
                     password = local->second.password;
                 st.bind_all(r.email, r.enabled, r.url, r.username, password, r.last_success_at, r.updated_at);
                 // The map is updated so that a later row for the same email in this file is
                 // compared against what was just written.
                 webdav[r.email] = {r.url, r.username, password};
             });
    each_row(conn, upsert_sql("work_schedule", {"email", "workdays", "start", "end", "updated_at"}, 1),
             doc.work_schedule, [](auto& st, const WorkScheduleRow& r) {
                 st.bind_all(r.email, r.workdays, r.start, r.end, r.updated_at);
             });
}

// The file's core project wins over a different local one; without this
// the unique core index would refuse every restore onto another machine.
void yield_core_mark(sqlite::Connection& conn, const std::vector<ProjectRow>& projects) {
    // Only rows whose is_core is exactly 1 count as core.
    std::set<std::string> file_core;
    for (const auto& p : projects)
        if (p.is_core == 1) file_core.insert(p.id);
    // If the file marks no core project, the local flags are left alone.
    if (file_core.empty()) return;
    std::vector<std::string> local;
    auto st = conn.prepare("SELECT id FROM projects WHERE is_core = 1");
    while (st.step()) local.push_back(st.text(0));
    // The flag is cleared only on local core projects whose id the file does not mark as core.
    // Matching ids keep the flag, and the file's row then overwrites them.
    auto clear = conn.prepare("UPDATE projects SET is_core = 0 WHERE id = ?1");
    for (const auto& id : local) {
        if (file_core.count(id)) continue;
        clear.reset();
        clear.bind_all(id).run();
    }
}

void write_projects(sqlite::Connection& conn, const BackupData& doc, bool replace, ImportSummary& sum) {
    // Replace mode skips this step because the projects table is already empty.
    if (!replace) yield_core_mark(conn, doc.projects);
    Upsert up(conn, replace, kProjectProbe,
              "UPDATE projects SET name = ?2, icon = ?3, description = ?4, priority = ?5, status = ?6, "
              "is_default = ?7, sort_order = ?8, is_core = ?9, created_at = ?10, updated_at = ?11, "
              "launched_at = ?12, archived_at = ?13, archived_from_status = ?14 WHERE id = ?1",
              "INSERT INTO projects (id, name, icon, description, priority, status, is_default, sort_order, "
              "is_core, created_at, updated_at, launched_at, archived_at, archived_from_status) "
              "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)");
    for (const auto& p : doc.projects) {
        // The same mapping the schema migration applied to stored projects.
        std::string status = p.status == "completed" ? "active" : p.status;
        OptText from = p.archived_from_status == "completed" ? std::nullopt : p.archived_from_status;
        bool updated = up.write(std::tuple(p.id), p.id, p.name, p.icon, p.description, p.priority, status,
                                p.is_default, p.sort_order, p.is_core, p.created_at, p.updated_at, p.launched_at,
                                p.archived_at, from);
        // Each file row counts exactly once, as either updated or created. In replace mode every
        // row counts as created.
        ++(updated ? sum.projects_updated : sum.projects_created);
    }
}

void write_tasks(sqlite::Connection& conn, const BackupData& doc, bool replace, ImportSummary& sum) {
    Upsert up(conn, replace, kTaskProbe,
              "UPDATE tasks SET project_id = ?2, name = ?3, description = ?4, value = ?5, score = ?6, "
              "status = ?7, created_at = ?8, updated_at = ?9, completed_at = ?10 WHERE id = ?1",
              "INSERT INTO tasks (id, project_id, name, description, value, score, status, created_at, "
              "updated_at, completed_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
    for (const auto& t : doc.tasks) {
        bool updated = up.write(std::tuple(t.id), t.id, t.project_id, t.name, t.description, t.value, t.score,
                                t.status, t.created_at, t.updated_at, t.completed_at);
        ++(updated ? sum.tasks_updated : sum.tasks_created);
    }
}

void write_reports(sqlite::Connection& conn, const BackupData& doc, bool replace, ImportSummary& sum) {
    Upsert up(conn, replace, kReportProbe,
              "UPDATE analysis_reports SET content = ?3, created_at = ?4 WHERE type = ?1 AND period_key = ?2",
              "INSERT INTO analysis_reports (type, period_key, content, created_at) VALUES (?1, ?2, ?3, ?4)");
    for (const auto& r : doc.analysis_reports) {
        // A report's identity is the pair (type, period_key), not a single id.
        bool updated = up.write(std::tuple(r.type, r.period_key), r.type, r.period_key, r.content, r.created_at);
        ++(updated ? sum.reports_updated : sum.reports_created);
    }
}

void write_logs(sqlite::Connection& conn, const BackupData& doc, bool replace, ImportSummary& sum,
                std::vector<std::string>& log_paths) {
    Upsert up(conn, replace, kLogProbe,
              "UPDATE ai_logs SET file_path = ?3, created_at = ?4 WHERE project_id = ?1 AND log_date = ?2",
              "INSERT INTO ai_logs (project_id, log_date, file_path, created_at) VALUES (?1, ?2, ?3, ?4)");
    for (const auto& l : doc.ai_logs) {
        // The file's own path is never used: ours is built from checked parts.
        if (!usable_in_path(l.project_id) || !usable_in_path(l.log_date)) continue;
        // Example: project_id "p1" and log_date "x" give "logs/p1/x.md", whatever file_path the
        // row carries.
        std::string rel = fmt::format("logs/{}/{}.md", l.project_id, l.log_date);
        bool updated = up.write(std::tuple(l.project_id, l.log_date), l.project_id, l.log_date, rel, l.created_at);
        ++(updated ? sum.logs_updated : sum.logs_created);
        // Paths are appended in the same order as their rows are written, after any paths already
        // in the vector.
        log_paths.push_back(std::move(rel));
    }
}

}  // namespace

void delete_user_rows(sqlite::Connection& conn) {
    // Deletes every row of each table in kUserTables order, so referring rows go before the rows
    // they point to.
    for (const char* table : kUserTables) conn.exec(fmt::format("DELETE FROM {}", table));
}

bool usable_in_path(std::string_view part) {
    // The view is given length 3 so that the NUL is one of the searched characters; a plain
    // literal would end at it. Empty, ".", "..", and any text with '/', '\\' or NUL are refused.
    return !part.empty() && part != "." && part != ".." && part.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

ImportSummary write_rows(sqlite::Connection& conn, const BackupData& doc, bool replace,
                         std::vector<std::string>& log_paths) {
    // Read before a replace empties the table.
    auto webdav = local_webdav(conn);
    // This must come after local_webdav, or the kept passwords would already be gone.
    if (replace) delete_user_rows(conn);
    write_account_sections(conn, doc, webdav);
    ImportSummary sum;
    // Projects are written before the tasks and logs that name them by project_id.
    write_projects(conn, doc, replace, sum);
    write_tasks(conn, doc, replace, sum);
    write_reports(conn, doc, replace, sum);
    write_logs(conn, doc, replace, sum, log_paths);
    return sum;
}

}  // namespace commands::backup
