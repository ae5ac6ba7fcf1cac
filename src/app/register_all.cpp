/*
 * Fills the command table by calling each area's registration function in turn. Router::add
 * replaces entries by name, so if two areas registered the same command name, the later call here
 * would win.
 */
#include "app/command_table.hpp"
#include "commands/ai/register.hpp"
#include "commands/backup/register.hpp"
#include "commands/icons/register.hpp"
#include "commands/projects/projects.hpp"
#include "commands/settings/register.hpp"
#include "commands/tasks/tasks.hpp"

#include "achievements/commands.hpp"
#include "commands/analysis/analysis.hpp"

namespace app {

void register_all(Router& r) {
    commands::tasks::register_tasks_commands(r);
    commands::projects::register_projects_commands(r);
    commands::settings::register_settings_commands(r);
    commands::icons::register_icons_commands(r);
    commands::backup::register_backup_commands(r);
    achievements::register_achievements_commands(r);
    commands::analysis::register_analysis_commands(r);
    commands::ai::register_ai_commands(r);
}

}  // namespace app
