#pragma once
#include "app/router.hpp"

namespace commands::icons {
// Icon picker, preview and crop.
void register_icons_commands(app::Router& r);
}  // namespace commands::icons
