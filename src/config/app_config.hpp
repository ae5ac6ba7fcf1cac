#pragma once
// The compiled-in application configuration: identity, the one window, the
// add-on commands the page may call and the updater settings. Built once at
// start by build_app_context; nothing in it changes while the program runs.
#include <string>
#include <string_view>
#include <vector>

#include "updater/semver.hpp"

namespace config {

inline constexpr std::string_view kProductName = "TallyLoom Vel";
inline constexpr std::string_view kVersion = "0.5.0-vel.1";
inline constexpr std::string_view kIdentifier = "com.tallyloom.vel";
inline constexpr std::string_view kShortName = "tallyloom";
// The custom scheme and host the page is served from.
inline constexpr std::string_view kAppOrigin = "app://localhost";
inline constexpr std::string_view kDeepLinkScheme = "tallyloom";

struct WindowConfig {
    std::string label = "main";
    std::string title = std::string(kProductName);
    int width = 1100, height = 720;
    int min_width = 900, min_height = 600;
    bool centered = true;
};

struct UpdaterConfig {
    std::vector<std::string> endpoints;
    std::string pubkey;  // Base64 of the minisign public-key file
};

struct AppContext {
    std::string product_name;
    updater::Version version;
    std::string identifier;
    WindowConfig window;
    UpdaterConfig updater;
};

// Builds the context from the constants; throws only on a malformed constant.
AppContext build_app_context();

// Runs build_app_context on a thread with an 8 MiB stack and waits for it.
// Ends the process when the thread cannot be made (abort) or the context
// code throws (status 101).
AppContext build_app_context_on_thread();

// The add-on commands ("plugin:group|command") granted to the app's page.
bool addon_granted(std::string_view command);
std::string not_allowed_text(std::string_view command);
// The URL opener's scope: mailto:, tel:, http:// and https:// addresses.
bool opener_scope_allows(std::string_view url);

// Single-instance bus names derived from the identifier.
std::string single_instance_bus_name();
std::string single_instance_object_path();
inline constexpr std::string_view kSingleInstanceInterface = "org.SingleInstance.DBus";
inline constexpr std::string_view kSingleInstanceMethod = "ExecuteCallback";

}  // namespace config
