#pragma once
// Local backup: the archive writer, the reader, preview, import and
// clearing all data. Every function that takes the Db locks it itself for
// its whole run; callers must not hold it.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "commands/backup/error.hpp"
#include "commands/backup/records.hpp"
#include "core/result.hpp"
#include "db/db.hpp"
#include "json/node.hpp"

namespace commands::backup {

// A backup file is untrusted: these bound what reading one may cost,
// whatever its headers claim. A document the fast reader cannot take is
// parsed into a tree of up to ~256 bytes per value; the value limit keeps
// that tree near 1 GiB at most (a store of 100,000 tasks has 1.1 million).
struct ReadLimits {
    size_t document_bytes = 256u << 20;
    size_t document_values = 4'000'000;
    size_t log_bytes = 16u << 20;
};

struct ImportPreview {
    int64_t projects = 0, tasks = 0, reports = 0, logs = 0;
    int64_t new_projects = 0, new_tasks = 0, new_reports = 0, new_logs = 0;
};
json::Json to_json(const ImportPreview& p);

struct ImportSummary {
    int64_t projects_created = 0, projects_updated = 0;
    int64_t tasks_created = 0, tasks_updated = 0;
    int64_t reports_created = 0, reports_updated = 0;
    int64_t logs_created = 0, logs_updated = 0;
};
json::Json to_json(const ImportSummary& s);

// The whole store as a ZIP archive: data.json first, then the review log
// files the ai_logs rows point to (read from `data_dir`).
core::Result<std::string, BackupError> build_backup_zip(db::Db& db, const std::filesystem::path& data_dir);

// The stored log path when it is relative, free of "..", and under "logs".
std::optional<std::string> safe_log_rel(std::string_view path);

// Reads and checks the document of a backup file. No lock, no database.
core::Result<BackupData, BackupError> parse_backup(const std::string& path, const ReadLimits& limits = {});

// Counts of the file and how many of them the database lacks. Writes nothing.
core::Result<ImportPreview, BackupError> preview_import(db::Db& db, const std::string& path,
                                                        const ReadLimits& limits = {});

// Imports a backup file in mode "merge" or "replace" in one transaction,
// then restores its log files under `data_dir`, seeds the default project
// and evaluates the achievements silently.
core::Result<ImportSummary, BackupError> import_zip(db::Db& db, const std::filesystem::path& data_dir,
                                                    const std::string& path, const std::string& mode,
                                                    const ReadLimits& limits = {});

// Empties every user table but settings, removes the review logs, seeds
// the default project.
core::Status<BackupError> clear_all_data(db::Db& db, const std::filesystem::path& data_dir);

// "TallyLoom-backup-20250301-091502.zip" for the current local time.
std::string export_file_name();

}  // namespace commands::backup
