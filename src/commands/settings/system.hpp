#pragma once
// Small commands without a table: update capability, URL opener, system
// locale.
#include <string>

#include "app/app.hpp"
#include "core/result.hpp"

namespace commands::settings {

// "full" when running from an AppImage ($APPIMAGE set, valid text, not
// empty), else "website".
std::string get_update_capability();

// Hands http, https and mailto addresses to the desktop's opener as one
// argument; anything else is refused without reaching the opener.
core::Status<std::string> open_url(app::App& app, const std::string& url);

// The user's locale as a language tag ("zh_CN.UTF-8" gives "zh-CN") from
// LANGUAGE (first entry), LC_ALL, LC_MESSAGES, LANG; "en" when none is set.
std::string get_system_locale();

}  // namespace commands::settings
