// Import preview and import of a backup file.
#include <fmt/format.h>
#include <set>

#include "achievements/evaluate.hpp"
#include "commands/backup/backup.hpp"
#include "commands/backup/files.hpp"
#include "commands/backup/import_rows.hpp"
#include "zip/archive.hpp"

namespace fs = std::filesystem;

namespace commands::backup {

json::Json to_json(const ImportPreview& p) {
    json::Json j = json::Json::object();
    // File totals next to the numbers of identities the database does not hold yet.
    j["projects"] = p.projects, j["tasks"] = p.tasks, j["reports"] = p.reports, j["logs"] = p.logs;
    j["newProjects"] = p.new_projects, j["newTasks"] = p.new_tasks;
    j["newReports"] = p.new_reports, j["newLogs"] = p.new_logs;
    return j;
}

json::Json to_json(const ImportSummary& s) {
    json::Json j = json::Json::object();
    j["projectsCreated"] = s.projects_created, j["projectsUpdated"] = s.projects_updated;
    j["tasksCreated"] = s.tasks_created, j["tasksUpdated"] = s.tasks_updated;
    j["reportsCreated"] = s.reports_created, j["reportsUpdated"] = s.reports_updated;
    j["logsCreated"] = s.logs_created, j["logsUpdated"] = s.logs_updated;
    return j;
}

namespace {

// A probe for one identity: "SELECT 1 FROM … WHERE …" with one or two texts.
class Probe {
public:
    Probe(sqlite::Connection& conn, const char* sql) : st_(conn.prepare(sql)) {}
    template <class... Texts>
    bool exists(const Texts&... key) {
        // The statement is reset before binding so it can be stepped again; a first row means the
        // identity exists.
        st_.reset();
        st_.bind_all(key...);
        return st_.step();
    }

private:
    sqlite::Statement st_;
};

// Counts the distinct identities of `rows` the database lacks.
template <class Row, class Key>
int64_t count_new(sqlite::Connection& conn, const char* probe_sql, const std::vector<Row>& rows, Key key) {
    Probe probe(conn, probe_sql);
    // rows.front() appears only inside decltype, which does not evaluate it, so an empty section
    // simply gives 0.
    std::set<decltype(key(rows.front()))> seen;
    int64_t n = 0;
    for (const auto& r : rows) {
        auto k = key(r);
        // Duplicate identities in the file count once: two tasks with id 7, both absent, add 1.
        if (!seen.insert(k).second) continue;
        // The key tuple is unpacked into the probe's bind arguments, one or two values.
        bool found = std::apply([&](const auto&... parts) { return probe.exists(parts...); }, k);
        if (!found) ++n;
    }
    return n;
}

}  // namespace

core::Result<ImportPreview, BackupError> preview_import(db::Db& db, const std::string& path,
                                                        const ReadLimits& limits) {
    // The Db lock is held from the parse through every probe.
    auto guard = db.lock();
    auto parsed = parse_backup(path, limits);
    if (!parsed) return core::Err{parsed.error()};
    const BackupData& doc = *parsed;
    ImportPreview p;
    p.projects = static_cast<int64_t>(doc.projects.size());
    p.tasks = static_cast<int64_t>(doc.tasks.size());
    p.reports = static_cast<int64_t>(doc.analysis_reports.size());
    p.logs = static_cast<int64_t>(doc.ai_logs.size());
    try {
        auto& conn = guard.conn();
        // Identities: projects and tasks by id, reports by type and period key, logs by project
        // and date.
        p.new_projects = count_new(conn, kProjectProbe, doc.projects, [](auto& r) { return std::tuple(r.id); });
        p.new_tasks = count_new(conn, kTaskProbe, doc.tasks, [](auto& r) { return std::tuple(r.id); });
        p.new_reports = count_new(conn, kReportProbe, doc.analysis_reports,
                                  [](auto& r) { return std::tuple(r.type, r.period_key); });
        p.new_logs = count_new(conn, kLogProbe, doc.ai_logs,
                               [](auto& r) { return std::tuple(r.project_id, r.log_date); });
    } catch (const sqlite::Error& e) {
        return core::Err{BackupError::sqlite(e.what())};
    }
    return p;
}

}  // namespace commands::backup

namespace commands::backup {
namespace {

// Restores the log files of an import after its commit. Every file is
// attempted; the first failure is returned.
std::optional<BackupError> restore_logs(const std::string& archive, const fs::path& data_dir,
                                        const std::vector<std::string>& rels, size_t limit) {
    std::optional<BackupError> first;
    auto note = [&](BackupError e) {
        if (!first) first = std::move(e);
    };
    std::optional<zipio::Reader> reader;
    try {
        // A failure to open the archive ends restoring at once, since no log can be read without
        // it.
        reader.emplace(zipio::Reader::open(archive));
    } catch (const std::system_error& e) {
        return BackupError::io(e.code());
    } catch (const zipio::Error& e) {
        return BackupError::zip(e.what());
    }
    std::set<std::string> done;
    for (const auto& rel : rels) {
        // A path listed more than once is restored only once.
        if (!done.insert(rel).second) continue;
        auto index = reader->locate(rel);
        auto member = index ? reader->open_member(*index) : std::nullopt;
        // A log the archive lacks (or cannot open) is not an error.
        if (!member) continue;
        std::string text;
        try {
            // read_all is bounded by limit, which import_zip passes as limits.log_bytes; a read
            // error is noted with the log's path.
            text = member->read_all(limit);
        } catch (const zipio::ReadError& e) {
            note(BackupError::io(fmt::format("{}: {}", rel, e.what())));
            continue;
        }
        if (!valid_utf8(text)) {
            note(BackupError::io(fmt::format("{}: stream did not contain valid UTF-8", rel)));
            continue;
        }
        fs::path target = data_dir / rel;
        std::error_code ec;
        // Parent directories come first; a failure there skips the write and is noted in the same
        // way.
        fs::create_directories(target.parent_path(), ec);
        if (!ec) ec = write_file_atomic(target, text);
        if (ec) note(BackupError::io(fmt::format("{}: {}", rel, io_text(ec))));
    }
    return first;
}

}  // namespace

core::Result<ImportSummary, BackupError> import_zip(db::Db& db, const fs::path& data_dir, const std::string& path,
                                                    const std::string& mode, const ReadLimits& limits) {
    auto guard = db.lock();
    auto parsed = parse_backup(path, limits);
    if (!parsed) return core::Err{parsed.error()};
    auto& conn = guard.conn();
    ImportSummary sum;
    std::vector<std::string> log_paths;
    try {
        sqlite::Transaction tx(conn);
        // An unknown mode returns before any row is written.
        if (mode != "merge" && mode != "replace") return core::Err{BackupError::invalid_mode()};
        // log_paths collects the relative paths that restore_logs later copies out of the archive.
        sum = write_rows(conn, *parsed, mode == "replace", log_paths);
        tx.commit();
    } catch (const sqlite::Error& e) {
        return core::Err{BackupError::sqlite(e.what())};
    }
    // The rows are committed: each of the following steps runs whatever the
    // others did, and the first failure is what the caller sees.
    std::optional<BackupError> failure = restore_logs(path, data_dir, log_paths, limits.log_bytes);
    try {
        // Runs even after a failed restore; its own error is kept only when no earlier failure
        // exists.
        db::seed_default_project(conn);
    } catch (const sqlite::Error& e) {
        if (!failure) failure = BackupError::db(db::DbError::sqlite(e.what()).display());
    }
    try {
        achievements::evaluate(conn);
    } catch (const std::exception&) {
        // Evaluation after an import is silent; its failure is not the import's.
    }
    // Any post-commit failure replaces the summary in the result, though the rows stay committed.
    if (failure) return core::Err{*failure};
    return sum;
}

}  // namespace commands::backup
