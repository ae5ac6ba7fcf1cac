#pragma once
// The backup document data.json: written indented from the table rows,
// read back strictly (object or array form of every record).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "commands/backup/records.hpp"
#include "db/sqlite.hpp"

namespace commands::backup {

// The document text: two-blank indentation, no line break after the last
// brace, only '"', '\' and control characters escaped.
std::string write_document(const BackupData& doc);

// Parses and decodes a document; throws json::Error with the reader's text
// and position. The version is not checked here. A document that the fast
// reader cannot take is parsed into a tree first, which is refused when it
// would hold more than `max_tree_values` values (json::Error too).
BackupData read_document(std::string_view text, size_t max_tree_values = SIZE_MAX);

// The same documents as read_document, without building a tree; nullopt for
// anything it does not read plainly (errors included).
std::optional<BackupData> read_document_fast(std::string_view text);

// The number of array elements and object members in a text (plus one),
// counted without parsing, so that a document whose tree would not fit in
// memory can be refused before it is built.
size_t count_values(std::string_view text);

// The export statements, one per section; each returns the table's rows in
// the order SQLite yields them. Throws sqlite::Error.
std::vector<ProjectRow> dump_projects(sqlite::Connection& conn);
std::vector<TaskRow> dump_tasks(sqlite::Connection& conn);
std::vector<SettingRow> dump_settings(sqlite::Connection& conn);
std::vector<ReportRow> dump_reports(sqlite::Connection& conn);
std::vector<LogRow> dump_logs(sqlite::Connection& conn);
std::vector<ProfileRow> dump_profile(sqlite::Connection& conn);
std::vector<SoulNoteRow> dump_soul_notes(sqlite::Connection& conn);
std::vector<SoulNotesConfigRow> dump_soul_notes_config(sqlite::Connection& conn);
std::vector<SystemAchievementRow> dump_system_achievements(sqlite::Connection& conn);
std::vector<AiPersonalizationRow> dump_ai_personalization(sqlite::Connection& conn);
std::vector<WebdavConfigRow> dump_webdav_config(sqlite::Connection& conn);
std::vector<WorkScheduleRow> dump_work_schedule(sqlite::Connection& conn);

// Every section, with `exportedAt` = `exported_at` and version 1.
BackupData dump_all(sqlite::Connection& conn, std::string exported_at);

}  // namespace commands::backup
