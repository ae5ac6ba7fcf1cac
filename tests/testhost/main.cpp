// tally-testhost: the real router and core with scripted native add-ons.
//
// JSON-lines mode (default, or --lines): one {"cmd":…,"args":…} per line in,
// one reply per line out; events print as {"event":…,"payload":…} before the
// reply that raised them; {"dialog":"/path"} or {"dialog":null} queues the
// next dialog answer; URL-opener calls print as {"opened":…}.
//
// HTTP mode: --http PORT DISTDIR (see http_mode.hpp).
#include <boost/asio/thread_pool.hpp>
#include <csignal>
#include <future>
#include <iostream>
#include <mutex>
#include <string>
#include <unistd.h>

#include "addons.hpp"
#include "app/command_table.hpp"
#include "app/setup.hpp"
#include "http_mode.hpp"
#include "json/node.hpp"
#include "scripted_platform.hpp"

namespace {

std::mutex g_out;

void print_line(const json::Json& j) {
    std::lock_guard lock(g_out);
    std::cout << json::dump(j) << "\n" << std::flush;
}

json::Json reply_json(const app::Outcome& o) {
    json::Json r;
    r["ok"] = o.ok;
    if (o.ok) r["value"] = o.value;
    else r["error"] = o.error;
    return r;
}

int run_lines(app::App& app, testhost::ScriptedPlatform& platform) {
    platform.on_event = [](const json::Json& m) { print_line(m); };
    platform.on_opened = [](const std::string& url) { print_line({{"opened", url}}); };
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        json::Json msg;
        try {
            msg = json::Json::parse(line);
        } catch (const std::exception& e) {
            print_line({{"ok", false}, {"error", std::string("bad line: ") + e.what()}});
            continue;
        }
        if (msg.contains("dialog")) {
            const auto& d = msg["dialog"];
            platform.queue(d.is_null() ? std::nullopt : std::optional<std::string>(d.get<std::string>()));
            continue;
        }
        std::string name = msg.value("cmd", "");
        json::Json args = msg.contains("args") ? msg["args"] : json::Json::object();
        if (auto addon = testhost::call_addon(name, args, platform)) {
            print_line(reply_json(*addon));
            continue;
        }
        // Each line's answer is printed before the next line is read, so
        // replies keep their order even for async commands.
        std::promise<app::Outcome> done;
        app::commands().dispatch(app, name, json::dump(args), [&done](app::Outcome o) { done.set_value(std::move(o)); });
        print_line(reply_json(done.get_future().get()));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "--lines";
    if (mode == "--http" && argc != 4) {
        std::cerr << "usage: tally-testhost --http PORT DISTDIR\n";
        return 2;
    }
    if (mode != "--lines" && mode != "--http") {
        std::cerr << "unknown mode " << mode << "\n";
        return 2;
    }
    testhost::ScriptedPlatform platform;
    boost::asio::thread_pool pool(4);
    app::App app{platform};
    app.pool = &pool;
    app::CoreState state;
    if (auto err = app::setup_core(app, state)) {
        std::cerr << "Failed to setup app: error encountered during setup hook: " << *err << "\n";
        return 1;
    }
    if (mode == "--http") {
        // The server runs until the test ends the process.
        std::signal(SIGPIPE, SIG_IGN);
        std::signal(SIGTERM, [](int) { _exit(0); });
        std::signal(SIGINT, [](int) { _exit(0); });
        return testhost::run_http(app, platform, std::stoi(argv[2]), argv[3]);
    }
    int rc = run_lines(app, platform);
    pool.join();
    return rc;
}
