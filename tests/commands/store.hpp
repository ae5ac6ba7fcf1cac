/*
 * Builds, for each test, a database in a throwaway folder, plus an app wired to it and to a
 * platform that records emitted events. The members are declared so the folder exists before the
 * constructor opens the database. They are destroyed in reverse order, so the database closes
 * before the folder is removed. Tests reach the store through db() and app(), and exec and scalar
 * each take the database lock for a single statement.
 */
#pragma once
// A fresh store in a temporary folder with a recording platform, for the
// command tests. The clock is pinned; `tick` moves it on.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "db/db.hpp"
#include "support/clock.hpp"
#include "support/temp_dir.hpp"

namespace testing_support {

// Keeps every emitted event in order. The file and URL calls record nothing and always return no
// value.
class RecordingPlatform : public app::Platform {
public:
    std::vector<std::pair<std::string, json::Json>> events;
    void emit(const std::string& event, const json::Json& payload) override { events.emplace_back(event, payload); }
    std::optional<std::string> pick_file(const std::vector<app::FileFilter>&) override { return std::nullopt; }
    std::optional<std::string> save_file(const std::string&, const std::vector<app::FileFilter>&) override {
        return std::nullopt;
    }
    std::optional<std::string> open_url(const std::string&) override { return std::nullopt; }
};

class StoreTest : public ::testing::Test {
protected:
    // default_id_ relies on the fresh store holding exactly one seeded project; with more rows it
    // would take the first one stepped.
    StoreTest() : clock_(local_time(2025, 3, 7, 9, 0, 0)) {
        auto opened = db::init_at(dir_.path() / "TallyLoom");
        if (!opened) throw std::runtime_error(opened.error().display());
        db_ = std::move(opened.value());
        app_.db = db_.get();
        default_id_ = scalar("SELECT id FROM projects");
    }

    db::Db& db() { return *db_; }
    app::App& app() { return app_; }
    const std::string& default_id() const { return default_id_; }

    // Moves the pinned clock on by whole seconds.
    void tick(int seconds = 1) {
        now_ += std::chrono::seconds(seconds);
        clock_.set(now_);
    }
    void exec(const std::string& sql) { db_->lock()->exec(sql); }
    std::string scalar(const std::string& sql) {
        auto g = db_->lock();
        auto st = g->prepare(sql);
        return st.step() ? st.text(0) : std::string("<none>");
    }

    TempDir dir_;
    core::TimePoint now_ = local_time(2025, 3, 7, 9, 0, 0);
    FixedClock clock_;
    RecordingPlatform platform_;
    app::App app_{platform_};
    std::unique_ptr<db::Db> db_;
    std::string default_id_;
};

}  // namespace testing_support
