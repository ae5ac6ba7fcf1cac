#pragma once
#include "app/router.hpp"

namespace commands::settings {
// Settings, language, AI provider, update capability, URL opener, system
// locale and edition flag.
void register_settings_commands(app::Router& r);
}  // namespace commands::settings
