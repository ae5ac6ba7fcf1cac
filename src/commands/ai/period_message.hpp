#pragma once
// The texts of the AI period review: the system prompt and the report that
// goes out as the user message.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/analysis/analysis.hpp"

namespace commands::ai {

// What the report says about one project of the period.
struct ProjectInfo {
    std::string name;
    bool is_core = false;
    std::string description;
};

// Words allowed in the review: 500 for a day, 800 for a week, 150 more with
// the goals check-in.
int word_limit(bool week, bool goals_checkin);

// The language's prompt with every "{WORD_LIMIT}" replaced.
std::string period_prompt(bool zh, int word_limit);

struct PeriodReport {
    std::string_view label;  // "今日" / "Today" …
    std::string_view period_key;
    double total_minutes = 0;
    std::optional<std::string> time_context;
    std::vector<ProjectInfo> projects;          // ascending project id
    std::vector<analysis::AnalysisTask> tasks;  // oldest completion first
    std::string_view user_extra;                // the personalisation's text
};

std::string period_message(bool zh, const PeriodReport& r);

}  // namespace commands::ai
