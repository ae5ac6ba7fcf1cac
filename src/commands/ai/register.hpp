#pragma once
#include "app/router.hpp"

namespace commands::ai {
// analyze_period, analyze_project, get_project_log, list_project_logs.
void register_ai_commands(app::Router& r);
}  // namespace commands::ai
