#include "shell/run.hpp"

#include <glib-unix.h>
#include <unistd.h>

#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <spdlog/spdlog.h>
#include <thread>

#include "shell/main_loop.hpp"
#include "shell/shell.hpp"

namespace shell {

namespace {

Shell* g_shell = nullptr;

gboolean on_signal(gpointer data) {
    close_program(*static_cast<Shell*>(data));
    return G_SOURCE_CONTINUE;
}

// Waits for the core thread and the pool while the main loop keeps serving
// the replies and dialog cancellations they may still post.
void join_workers(Shell& s) {
    std::atomic<bool> joined{false};
    std::thread joiner([&] {
        s.core_thread.join();
        s.pool.join();
        joined = true;
        g_main_context_wakeup(g_main_context_default());
    });
    while (!joined) g_main_context_iteration(nullptr, TRUE);
    joiner.join();
}

// Starts the program again in this process, with the arguments it had.
void restart(const std::vector<std::string>& args) {
    const char* appimage = std::getenv("APPIMAGE");
    std::string program = appimage && *appimage ? appimage : "/proc/self/exe";
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    spdlog::error("restart failed: cannot start {}: {}", program, std::strerror(errno));
}

}  // namespace

Shell& the_shell() { return *g_shell; }

int run(int argc, char** argv) {
    // The context is built apart on an 8 MiB stack, as its generated code
    // would need; it is plain constants here.
    Shell s(config::build_app_context_on_thread());
    g_shell = &s;
    for (int i = 0; i < argc; ++i) {
        s.args.emplace_back(argv[i]);
        if (std::string_view(argv[i]) == "--automation") s.automation = true;
    }
    s.app.pool = &s.pool;
    // Caught from the start; handled once the main loop runs.
    g_unix_signal_add(SIGTERM, on_signal, &s);
    g_unix_signal_add(SIGINT, on_signal, &s);

    std::string forward_error;
    switch (claim_single_instance(s, forward_error)) {
    case InstanceRole::Secondary:
        if (!forward_error.empty()) {
            std::fprintf(stderr, "Failed to setup app: %s\n", forward_error.c_str());
            return 1;
        }
        return 0;
    case InstanceRole::Primary:
    case InstanceRole::Unguarded:
        break;
    }

    gtk_init(&argc, &argv);
    follow_color_scheme();
    create_window(s);

    if (auto err = setup_step(s)) {
        std::fprintf(stderr, "Failed to setup app: error encountered during setup hook: %s\n", err->c_str());
        release_single_instance();
        return 1;
    }
    load_page(s);

    gtk_main();

    join_workers(s);
    release_single_instance();
    if (s.view) gtk_widget_destroy(s.window);
    bool again = s.restart_requested;
    std::vector<std::string> args = s.args;
    g_shell = nullptr;
    if (again) {
        restart(args);
        return 1;
    }
    return 0;
}

}  // namespace shell
