#pragma once
// Review logs of the project reviews: one Markdown file per project and
// local date at "logs/{projectId}/{date}.md" under the data folder, with a
// row in ai_logs.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "ai/error.hpp"
#include "core/result.hpp"
#include "db/db.hpp"
#include "json/node.hpp"

namespace commands::ai {

using ::ai::AiError;

struct AiLogEntry {
    std::string project_id;
    std::string log_date;
    std::string content;
    std::string created_at;
};
json::Json to_json(const AiLogEntry& e);

struct AiLogMeta {
    std::string log_date;
    std::string file_path;
    std::string created_at;
};
json::Json to_json(const AiLogMeta& m);
json::Json to_json(const std::vector<AiLogMeta>& list);

// "logs/{project_id}/{date}.md"; both parts must be usable path components.
std::string log_rel_path(std::string_view project_id, std::string_view date);

// Writes the text to data_dir/rel through a temporary file renamed over the
// target, so a failed write leaves an earlier log of that day intact.
// Missing folders are created 0700, the file is 0600. Error: the failed
// step with the OS text.
core::Status<std::string> write_log_file(const std::filesystem::path& data_dir, std::string_view rel,
                                         std::string_view text);

// The data folder registered on the app, else the one the system gives.
core::Result<std::filesystem::path, AiError> review_data_dir(const std::filesystem::path& registered);

// Commands; each holds the Db lock for its whole body, file read included.
core::Result<std::string, AiError> get_project_log(db::Db& db, const std::filesystem::path& data_dir,
                                                   std::string_view project_id, std::string_view log_date);
core::Result<std::vector<AiLogMeta>, AiError> list_project_logs(db::Db& db, std::string_view project_id);

}  // namespace commands::ai
