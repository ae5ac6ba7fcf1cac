#include "app/command_table.hpp"
#include "commands/backup/register.hpp"
#include "commands/icons/register.hpp"
#include "commands/settings/register.hpp"

namespace app {

void register_all(Router& r) {
    commands::settings::register_settings_commands(r);
    commands::icons::register_icons_commands(r);
    commands::backup::register_backup_commands(r);
}

}  // namespace app
