#include "app/command_table.hpp"
#include "commands/backup/register.hpp"

namespace app {

void register_all(Router& r) {
    commands::backup::register_backup_commands(r);
}

}  // namespace app
