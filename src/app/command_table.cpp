#include "app/command_table.hpp"

namespace app {

// Every area adds its commands here; the program, the test host and the
// tests all route through this one table.
Router& commands() {
    static Router router = [] {
        Router r;
        register_all(r);
        return r;
    }();
    return router;
}

}  // namespace app
