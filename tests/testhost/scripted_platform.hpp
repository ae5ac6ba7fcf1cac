#pragma once
// The native add-ons of the test host: dialog answers come from a queue the
// test fills, opened URLs are recorded, events go to whatever sink the mode
// sets up (stdout lines or the HTTP event stream).
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/platform.hpp"

namespace testhost {

class ScriptedPlatform : public app::Platform {
public:
    std::function<void(const json::Json& message)> on_event;   // {"event":…,"payload":…}
    std::function<void(const std::string& url)> on_opened;

    void emit(const std::string& event, const json::Json& payload) override {
        json::Json message;
        message["event"] = event;
        message["payload"] = payload;
        if (on_event) on_event(message);
    }
    std::optional<std::string> pick_file(const std::vector<app::FileFilter>&) override { return next_answer(); }
    std::optional<std::string> save_file(const std::string&, const std::vector<app::FileFilter>&) override {
        return next_answer();
    }
    std::optional<std::string> open_url(const std::string& url) override {
        {
            std::lock_guard lock(mutex_);
            opened_.push_back(url);
        }
        if (on_opened) on_opened(url);
        return std::nullopt;
    }

    void queue(std::optional<std::string> answer) {
        std::lock_guard lock(mutex_);
        answers_.push_back(std::move(answer));
    }
    std::optional<std::string> next_answer() {
        std::lock_guard lock(mutex_);
        if (answers_.empty()) return std::nullopt;
        auto a = std::move(answers_.front());
        answers_.pop_front();
        return a;
    }
    std::vector<std::string> opened() {
        std::lock_guard lock(mutex_);
        return opened_;
    }

private:
    std::mutex mutex_;
    std::deque<std::optional<std::string>> answers_;
    std::vector<std::string> opened_;
};

}  // namespace testhost
