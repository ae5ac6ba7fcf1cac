// tally-testhost: the real router and core with scripted native add-ons.
// JSON-lines mode: one {"cmd":…,"args":…} per line in, one reply per line
// out; events print as {"event":…,"payload":…} before the reply that raised
// them; {"dialog":"/path"} or {"dialog":null} queues the next dialog answer;
// URL-opener calls print as {"opened":…}.
#include <boost/asio/thread_pool.hpp>
#include <deque>
#include <future>
#include <iostream>
#include <mutex>
#include <string>

#include "app/command_table.hpp"
#include "app/setup.hpp"
#include "json/node.hpp"

namespace {

std::mutex g_out;

void print_line(const json::Json& j) {
    std::lock_guard lock(g_out);
    std::cout << json::dump(j) << "\n" << std::flush;
}

class ScriptedPlatform : public app::Platform {
public:
    void emit(const std::string& event, const json::Json& payload) override {
        print_line({{"event", event}, {"payload", payload}});
    }
    std::optional<std::string> pick_file(const std::vector<app::FileFilter>&) override { return next_answer(); }
    std::optional<std::string> save_file(const std::string&, const std::vector<app::FileFilter>&) override {
        return next_answer();
    }
    std::optional<std::string> open_url(const std::string& url) override {
        print_line({{"opened", url}});
        return std::nullopt;
    }
    void queue(std::optional<std::string> answer) {
        std::lock_guard lock(mutex_);
        answers_.push_back(std::move(answer));
    }

private:
    std::optional<std::string> next_answer() {
        std::lock_guard lock(mutex_);
        if (answers_.empty()) return std::nullopt;
        auto a = answers_.front();
        answers_.pop_front();
        return a;
    }
    std::mutex mutex_;
    std::deque<std::optional<std::string>> answers_;
};

json::Json reply_json(const app::Outcome& o) {
    json::Json r;
    r["ok"] = o.ok;
    if (o.ok) r["value"] = o.value;
    else r["error"] = o.error;
    return r;
}

int run_lines(app::App& app) {
    auto& platform = static_cast<ScriptedPlatform&>(app.platform);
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
        std::string args = msg.contains("args") ? json::dump(msg["args"]) : "{}";
        // Each line's answer is printed before the next line is read, so
        // replies keep their order even for async commands.
        std::promise<app::Outcome> done;
        app::commands().dispatch(app, name, args, [&done](app::Outcome o) { done.set_value(std::move(o)); });
        print_line(reply_json(done.get_future().get()));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "--lines";
    ScriptedPlatform platform;
    boost::asio::thread_pool pool(4);
    app::App app{platform};
    app.pool = &pool;
    app::CoreState state;
    if (auto err = app::setup_core(app, state)) {
        std::cerr << "Failed to setup app: error encountered during setup hook: " << *err << "\n";
        return 1;
    }
    int rc = 0;
    if (mode == "--lines") rc = run_lines(app);
    else {
        std::cerr << "unknown mode " << mode << "\n";
        rc = 2;
    }
    pool.join();
    return rc;
}
