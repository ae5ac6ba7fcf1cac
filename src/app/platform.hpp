#pragma once
// The native add-ons the core calls through the application handle. The
// window shell implements them; the test host replaces them with doubles.
#include <optional>
#include <string>
#include <vector>

#include "json/node.hpp"

namespace app {

struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;  // without the dot
};

class Platform {
public:
    virtual ~Platform() = default;
    // Sends an event to the page; never waits. Failures are dropped.
    virtual void emit(const std::string& event, const json::Json& payload) = 0;
    // Native open / save dialogs; nullopt when the user cancels. Called from
    // the core thread; the shell runs them on the main loop and waits.
    virtual std::optional<std::string> pick_file(const std::vector<FileFilter>& filters) = 0;
    virtual std::optional<std::string> save_file(const std::string& suggested_name,
                                                 const std::vector<FileFilter>& filters) = 0;
    // Hands an address to the default browser; returns the failure text.
    virtual std::optional<std::string> open_url(const std::string& url) = 0;
};

}  // namespace app
