#pragma once
// Replacing a file's content without a window where it is half written: the
// bytes go to a temporary file in the same folder, are flushed, and the
// temporary file is renamed over the target. On failure the old file stays.
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "core/result.hpp"

namespace core {

// Keeps the permission bits of an existing target; a new file gets `mode`.
// The error is a message naming the failed step.
Status<std::string> replace_file(const std::filesystem::path& target, std::string_view bytes, mode_t mode);

}  // namespace core
