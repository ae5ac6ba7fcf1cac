#pragma once
// The window shell's state: the one window and web view, the core thread,
// the async pool and the application handle the commands receive. Lives on
// the stack of run() for the life of the program; GTK parts are touched on
// the main thread only.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <boost/asio/thread_pool.hpp>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/router.hpp"
#include "app/setup.hpp"
#include "config/app_config.hpp"
#include "updater/updater.hpp"

namespace shell {

class ShellPlatform : public app::Platform {
public:
    void emit(const std::string& event, const json::Json& payload) override;
    std::optional<std::string> pick_file(const std::vector<app::FileFilter>& filters) override;
    std::optional<std::string> save_file(const std::string& suggested_name,
                                         const std::vector<app::FileFilter>& filters) override;
    std::optional<std::string> open_url(const std::string& url) override;
};

struct FileDialogRequest {
    bool save = false;
    std::string title;
    std::string suggested_name;
    std::string default_path;
    std::vector<app::FileFilter> filters;
};

struct Shell {
    explicit Shell(config::AppContext c) : context(std::move(c)) {}

    config::AppContext context;
    std::vector<std::string> args;
    bool automation = false;

    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    WebKitWebContext* web_context = nullptr;

    ShellPlatform platform;
    app::App app{platform};
    app::CoreState core_state;
    // Runs the synchronous commands one at a time, in the order sent.
    boost::asio::thread_pool core_thread{1};
    // Runs the async commands, the updater and the background tasks.
    boost::asio::thread_pool pool{4};

    // Update handles the page holds, by resource id.
    std::mutex updates_mutex;
    std::map<uint32_t, updater::Update> updates;
    uint32_t next_rid = 1;
    std::atomic<uint32_t> next_listener{1};

    bool restart_requested = false;
};

// The one shell of the process (set by run()).
Shell& the_shell();

// window.cpp
void create_window(Shell& s);
void load_page(Shell& s);
void present_window(Shell& s);
void close_program(Shell& s);

// bridge.cpp: a reply to one page invocation, callable from any thread.
using Reply = std::function<void(app::Outcome)>;
void install_bridge(Shell& s, WebKitUserContentManager* ucm);
void deliver_event(Shell& s, const std::string& event, const json::Json& payload);

// addons.cpp
void handle_addon(Shell& s, const std::string& name, const json::Json& args, Reply reply);

// dialogs.cpp (main thread): shows a native file dialog, answers once.
void show_file_dialog(Shell& s, const FileDialogRequest& req, std::function<void(std::optional<std::string>)> done);
// opener (main thread): the failure text, if any.
std::optional<std::string> launch_uri(const std::string& url);

// single_instance.cpp
enum class InstanceRole { Primary, Secondary, Unguarded };
// Claims the bus name or forwards our arguments to the owner. On a failed
// forward writes the failure text to `error`.
InstanceRole claim_single_instance(Shell& s, std::string& error);
void release_single_instance();

// color_scheme.cpp: follows the desktop's light/dark preference.
void follow_color_scheme();

// setup_step.cpp: the failure's display text, if any.
std::optional<std::string> setup_step(Shell& s);

void begin_closing();

}  // namespace shell
