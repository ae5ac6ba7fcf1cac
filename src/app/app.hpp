#pragma once
// The application handle that commands receive: the platform add-ons and
// the shared state registered by the set-up step.
#include <atomic>
#include <filesystem>

#include "app/platform.hpp"
#include "db/db.hpp"

namespace boost::asio {
class thread_pool;
}

namespace vel {
class Bridge;
}

namespace ai {
class AccountLink;
}

namespace app {

struct App {
    explicit App(Platform& p) : platform(p) {}

    Platform& platform;
    // Registered by the set-up step; null until then.
    db::Db* db = nullptr;
    vel::Bridge* bridge = nullptr;
    std::filesystem::path data_dir;
    // Runs the account commands and background tasks.
    boost::asio::thread_pool* pool = nullptr;
    // The account bridge's entry points for the AI reviews; registered with it.
    ai::AccountLink* ai_account = nullptr;

    void emit(const std::string& event, const json::Json& payload) { platform.emit(event, payload); }
};

}  // namespace app
