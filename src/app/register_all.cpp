#include "app/command_table.hpp"

namespace app {

void register_all(Router& r) {
    (void)r;
}

}  // namespace app
