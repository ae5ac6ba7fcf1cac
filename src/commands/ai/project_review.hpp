#pragma once
// The AI review of one project, stored as that day's review log.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.hpp"
#include "commands/ai/review_logs.hpp"
#include "core/scoring.hpp"

namespace commands::ai {

// One of the project's latest completed tasks.
struct ProjectTaskEntry {
    std::string name;
    scoring::TaskValue value;
    int64_t score;
};

// The system prompt of the project review (without personalisation).
std::string_view project_prompt(bool zh);

// The user message: heading block, one line per entry (oldest first) or the
// no-records line, then the personalisation's text.
std::string project_message(bool zh, std::string_view project_name, std::string_view date, double total,
                            const std::vector<ProjectTaskEntry>& entries, std::string_view user_extra);

// Holds the Db lock for the settings, releases it while the account bridge
// is asked for the personalisation, then holds it from the project lookup
// to the end, across the chat request.
core::Result<AiLogEntry, AiError> analyze_project(app::App& app, db::Db& db, std::string_view project_id);

}  // namespace commands::ai
