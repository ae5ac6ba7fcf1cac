#pragma once
#include "app/router.hpp"

namespace app {
// Adds every command of the program to the router.
void register_all(Router& r);
}  // namespace app
