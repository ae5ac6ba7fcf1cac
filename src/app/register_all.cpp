#include "app/command_table.hpp"

#include "achievements/commands.hpp"

namespace app {

void register_all(Router& r) {
    achievements::register_achievements_commands(r);
}

}  // namespace app
