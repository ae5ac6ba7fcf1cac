#pragma once
// A real database in a temporary folder with helpers that write rows the way
// the task and project commands leave them.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "db/db.hpp"
#include "support/fake_platform.hpp"
#include "support/temp_dir.hpp"

// Tests run with TZ=Asia/Shanghai pinned by a ZoneGuard.

namespace achievements_test {

struct TaskRow {
    std::string value = "normal";
    int64_t score = 1;
    std::optional<std::string> completed_at;  // a done task unless `pending`
    bool pending = false;
    std::string project = "p0";
};

class Store {
public:
    Store() {
        auto opened = db::init_at(dir.path());
        if (!opened) throw std::runtime_error(opened.error().display());
        db = std::move(opened.value());
        project("p0", "Alpha", "🅰️");
    }
    sqlite::Connection& conn() { return db_conn(); }

    void project(const std::string& id, const std::string& name, const std::string& icon,
                 const std::string& status = "active", bool core = false) {
        conn()
            .prepare(
                "INSERT INTO projects (id, name, icon, status, is_core, created_at, updated_at) "
                "VALUES (?1, ?2, ?3, ?4, ?5, '2025-01-01T00:00:00+08:00', '2025-01-01T00:00:00+08:00')")
            .bind_all(id, name, icon, status, core)
            .run();
    }

    // Returns the new task's id.
    std::string task(const TaskRow& t) {
        std::string id = "t" + std::to_string(++next_);
        conn()
            .prepare(
                "INSERT INTO tasks (id, project_id, name, description, value, score, status, created_at, "
                "updated_at, completed_at) VALUES (?1, ?2, ?3, '', ?4, ?5, ?6, "
                "'2025-01-01T00:00:00+08:00', '2025-01-01T00:00:00+08:00', ?7)")
            .bind_all(id, t.project, "task " + id, t.value, t.score, t.pending ? "pending" : "done")
            .bind(7, t.completed_at)
            .run();
        return id;
    }
    void tasks(int n, const TaskRow& t) {
        for (int i = 0; i < n; ++i) task(t);
    }

    void report(const std::string& type, const std::string& key, const std::string& content = "review") {
        conn()
            .prepare(
                "INSERT INTO analysis_reports (type, period_key, content, created_at) "
                "VALUES (?1, ?2, ?3, '2025-01-01T00:00:00+08:00')")
            .bind_all(type, key, content)
            .run();
    }

    // Lets commands that lock the Db themselves run.
    void unlock() { guard_.reset(); }

    testing_support::TempDir dir;
    std::unique_ptr<db::Db> db;

private:
    sqlite::Connection& db_conn() {
        if (!guard_) guard_.emplace(db->lock());
        return guard_->conn();
    }
    std::optional<db::Db::Guard> guard_;
    int next_ = 0;
};

// An application handle on the store, as the set-up step leaves it.
inline app::App with_db(app::Platform& platform, Store& store) {
    app::App a(platform);
    a.db = store.db.get();
    return a;
}

// A completion time stamp on a day at a time of day (Asia/Shanghai).
inline std::string at(const std::string& day, const char* time = "10:00:00") {
    return day + "T" + time + "+08:00";
}

}  // namespace achievements_test
