/*
 * call_addon answers the "plugin:" commands of the test host. It returns fixed app metadata,
 * increasing listener ids and no-op successes, routes dialogs and URL opening through the
 * ScriptedPlatform, and gives an ACL failure for any other plugin name. Names without the prefix
 * return nullopt so the caller can route them elsewhere.
 */
#include "addons.hpp"

#include <atomic>

namespace testhost {

namespace {

json::Json optional_text(const std::optional<std::string>& s) {
    return s ? json::Json(*s) : json::Json(nullptr);
}

}  // namespace

std::optional<app::Outcome> call_addon(const std::string& name, const json::Json& args, ScriptedPlatform& platform) {
    // rfind starting at position 0 checks that name begins with "plugin:".
    if (name.rfind("plugin:", 0) != 0) return std::nullopt;
    using app::Outcome;
    // Static and atomic, so listener ids start at 1 and keep increasing across calls for the life
    // of the process.
    static std::atomic<long> next_listener{1};

    if (name == "plugin:app|version") return Outcome::success(kVersion);
    if (name == "plugin:app|name") return Outcome::success(kName);
    if (name == "plugin:app|identifier") return Outcome::success(kIdentifier);
    if (name == "plugin:event|listen") return Outcome::success(next_listener++);
    if (name == "plugin:event|unlisten" || name == "plugin:resources|close" || name == "plugin:process|restart")
        return Outcome::success(nullptr);
    if (name == "plugin:updater|check") return Outcome::success(nullptr);
    // The update check reports null, and the install answers with a failure.
    if (name == "plugin:updater|download_and_install") return Outcome::failure("no update available");
    if (name == "plugin:dialog|open" || name == "plugin:dialog|save")
        return Outcome::success(optional_text(platform.next_answer()));
    if (name == "plugin:opener|open_url") {
        // args must be an object with a string "url"; anything else gets this error text.
        if (!args.is_object() || !args.contains("url") || !args["url"].is_string())
            return Outcome::failure("invalid args `url` for command `open_url`: missing required key url");
        // A failure text from the platform is passed on as the outcome's error.
        if (auto err = platform.open_url(args["url"].get<std::string>())) return Outcome::failure(*err);
        return Outcome::success(nullptr);
    }
    return Outcome::failure("Command " + name + " not allowed by ACL");
}

}  // namespace testhost
