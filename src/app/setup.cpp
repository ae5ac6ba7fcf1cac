#include "app/setup.hpp"

#include "achievements/evaluate.hpp"
#include "commands/analysis/reports.hpp"

namespace app {

namespace {

// Start-up work on the open store, under one hold of the lock: stale
// "today" reviews roll over, then achievements earned meanwhile unlock
// without an announcement.
std::optional<std::string> review_start_up(db::Db& db) {
    auto guard = db.lock();
    try {
        commands::analysis::rollover_stale_today_reports(guard.conn());
        achievements::evaluate(guard.conn());  // the new ids are not announced
    } catch (const sqlite::Error& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> setup_core(App& app, CoreState& state) {
    auto dir = db::data_dir();
    if (!dir) return dir.error().display();
    auto opened = db::init_at(*dir);
    if (!opened) return opened.error().display();
    state.db = std::move(opened.value());
    app.db = state.db.get();
    app.data_dir = *dir;
    return review_start_up(*state.db);
}

}  // namespace app
