#pragma once
// The set-up step's core part, shared by the program and the test host:
// opens the database and registers it, then runs the start-up work that
// needs it. Returns the failure's display text.
#include <memory>
#include <optional>
#include <string>

#include "app/app.hpp"

namespace app {

struct CoreState {
    std::unique_ptr<db::Db> db;
};

// Opens the store in the data folder and registers it on `app`.
std::optional<std::string> setup_core(App& app, CoreState& state);

}  // namespace app
