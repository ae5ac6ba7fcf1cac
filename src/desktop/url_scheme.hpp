#pragma once
// Registers the program as the desktop's handler of a URL scheme: a .desktop
// entry in the user's applications folder and the default-handler line in
// the user's mimeapps.list (other lines are kept).
#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace desktop {

struct Folders {
    std::filesystem::path data_home;    // $XDG_DATA_HOME or ~/.local/share
    std::filesystem::path config_home;  // $XDG_CONFIG_HOME or ~/.config
};

// From the environment; the error names what is missing.
core::Result<Folders, std::string> user_folders();

// `exec_path` is the program file the desktop should start with the URL.
core::Status<std::string> register_url_scheme(const Folders& f, std::string_view scheme, std::string_view app_name,
                                              const std::string& exec_path);

// Quotes a path for an Exec= line of a .desktop file.
std::string exec_quote(std::string_view path);

// Returns `existing` with `mime=desktop_id` in its [Default Applications].
std::string with_default_handler(std::string_view existing, std::string_view mime, std::string_view desktop_id);

}  // namespace desktop
