#include "app/command_table.hpp"
#include "commands/projects/projects.hpp"
#include "commands/tasks/tasks.hpp"

namespace app {

void register_all(Router& r) {
    commands::tasks::register_tasks_commands(r);
    commands::projects::register_projects_commands(r);
}

}  // namespace app
