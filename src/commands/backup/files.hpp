#pragma once
// File helpers of the backup code.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace commands::backup {

// Writes `data` to a temporary file (0600) beside `target`, flushes it and
// renames it over `target`, so a failure never leaves a partial file there.
std::error_code write_file_atomic(const std::filesystem::path& target, std::string_view data);

// The whole content of a regular file, or the failure (a directory fails).
std::optional<std::string> read_regular_file(const std::filesystem::path& path, std::error_code& ec);

bool valid_utf8(std::string_view s);

}  // namespace commands::backup
