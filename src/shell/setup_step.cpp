#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <spdlog/spdlog.h>

#include "desktop/url_scheme.hpp"
#include "shell/shell.hpp"

namespace shell {

namespace {

// The file the desktop should start for a deep link.
std::string program_file() {
    const char* appimage = std::getenv("APPIMAGE");
    if (appimage && *appimage) return appimage;
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

void register_deep_link_scheme() {
    auto folders = desktop::user_folders();
    auto r = folders ? desktop::register_url_scheme(*folders, config::kDeepLinkScheme, config::kProductName,
                                                    program_file())
                     : core::Status<std::string>(core::Err(folders.error()));
    // A desktop without a writable applications folder must not lock the
    // user out of their data: the failure is logged and start-up goes on.
    if (!r) spdlog::warn("deep link: cannot register the {} scheme: {}", config::kDeepLinkScheme, r.error());
}

}  // namespace

// Runs once on the main thread, after the window exists and before the page
// can send a command.
std::optional<std::string> setup_step(Shell& s) {
    // Opens and registers Db, then brings the review data up to date.
    if (auto err = app::setup_core(s.app, s.core_state)) return err;

    // The account bridge plugs in here: build the host-callback table, take
    // the data folder, init the bridge with "vel-state.json" and the table.

    // Deep links: the bridge's setup_deep_link listens for "tallyloom://"
    // addresses; registering the scheme with the desktop is the shell's.
    register_deep_link_scheme();
    return std::nullopt;
}

}  // namespace shell
