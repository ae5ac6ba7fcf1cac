#include "app/command_table.hpp"

#include "achievements/commands.hpp"
#include "commands/analysis/analysis.hpp"

namespace app {

void register_all(Router& r) {
    achievements::register_achievements_commands(r);
    commands::analysis::register_analysis_commands(r);
}

}  // namespace app
