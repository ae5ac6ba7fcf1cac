#pragma once
// The page's files, generated at build time from web/dist (or the minimal
// page while the interface is not built).
#include <span>
#include <string_view>

#include "assets/assets.hpp"

namespace shell {
std::span<const assets::Asset> embedded_assets();
// "'sha256-…'" of each script, for a content-security policy.
std::span<const std::string_view> script_hashes();
}  // namespace shell
