#pragma once
// Scripted doubles of the shell's add-on commands ("plugin:<addon>|<command>").
#include <optional>
#include <string>

#include "app/router.hpp"
#include "scripted_platform.hpp"

namespace testhost {

inline constexpr const char* kVersion = "0.5.0-vel.1";
inline constexpr const char* kName = "TallyLoom Vel";
inline constexpr const char* kIdentifier = "com.tallyloom.vel";

// The answer of an add-on command, or nullopt when `name` is not one.
std::optional<app::Outcome> call_addon(const std::string& name, const json::Json& args, ScriptedPlatform& platform);

}  // namespace testhost
