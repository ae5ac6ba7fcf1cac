#pragma once
// Writing a backup document's rows into the database (inside the import's
// transaction).
#include <string>
#include <string_view>
#include <vector>

#include "commands/backup/backup.hpp"
#include "db/sqlite.hpp"

namespace commands::backup {

// The user tables, in an order that deletes referring rows first.
inline constexpr const char* kUserTables[] = {
    "tasks",   "ai_logs",           "analysis_reports",    "projects",           "profile",      "soul_notes",
    "soul_notes_config", "system_achievements", "ai_personalization", "webdav_config", "work_schedule",
};

// Whether a record's identity is stored already.
inline constexpr const char* kProjectProbe = "SELECT 1 FROM projects WHERE id = ?1";
inline constexpr const char* kTaskProbe = "SELECT 1 FROM tasks WHERE id = ?1";
inline constexpr const char* kReportProbe = "SELECT 1 FROM analysis_reports WHERE type = ?1 AND period_key = ?2";
inline constexpr const char* kLogProbe = "SELECT 1 FROM ai_logs WHERE project_id = ?1 AND log_date = ?2";

void delete_user_rows(sqlite::Connection& conn);

// A project id or log date that can name a path component.
bool usable_in_path(std::string_view part);

// Writes every section of `doc`; `replace` empties the user tables first.
// Appends the relative paths of the log files to restore. Throws
// sqlite::Error; the caller's transaction undoes everything then.
ImportSummary write_rows(sqlite::Connection& conn, const BackupData& doc, bool replace,
                         std::vector<std::string>& log_paths);

}  // namespace commands::backup
