/*
 * FakePlatform overrides the app::Platform calls. Both file dialogs record their filters and
 * return the next queued answer, open_url records the URL and returns the preset failure, and emit
 * collects events. Tests fill answers and opener_failure before the call and inspect the vectors
 * afterwards.
 */
#pragma once
// Scripted native add-ons for tests: queued dialog answers, recorded
// opener calls and dialog filters, collected events.
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/platform.hpp"

namespace testing_support {

class FakePlatform : public app::Platform {
public:
    void emit(const std::string& event, const json::Json& payload) override { events.emplace_back(event, payload); }
    std::optional<std::string> pick_file(const std::vector<app::FileFilter>& filters) override {
        last_filters = filters;
        return next_answer();
    }
    std::optional<std::string> save_file(const std::string&, const std::vector<app::FileFilter>& filters) override {
        last_filters = filters;
        return next_answer();
    }
    std::optional<std::string> open_url(const std::string& url) override {
        opened.push_back(url);
        return opener_failure;
    }

    std::deque<std::optional<std::string>> answers;  // next dialog answers; empty: cancelled
    std::vector<app::FileFilter> last_filters;
    std::vector<std::string> opened;
    // nullopt makes open_url succeed; a text is returned as its error.
    std::optional<std::string> opener_failure;
    std::vector<std::pair<std::string, json::Json>> events;

private:
    // Takes answers from the front. An empty queue and a queued nullopt both read as a cancelled
    // dialog.
    std::optional<std::string> next_answer() {
        if (answers.empty()) return std::nullopt;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
};

}  // namespace testing_support
