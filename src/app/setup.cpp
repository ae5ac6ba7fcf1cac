#include "app/setup.hpp"

#include "achievements/evaluate.hpp"

namespace app {

std::optional<std::string> setup_core(App& app, CoreState& state) {
    auto dir = db::data_dir();
    if (!dir) return dir.error().display();
    auto opened = db::init_at(*dir);
    if (!opened) return opened.error().display();
    state.db = std::move(opened.value());
    app.db = state.db.get();
    app.data_dir = *dir;

    // Review data is brought up to date under one hold of the lock, before
    // any command runs.
    try {
        auto guard = app.db->lock();
        // The stale "today" reports roll over to "yesterday" here, once the
        // period reports exist (rollover_stale_today_reports).
        // Unlocks found now are stored but not announced.
        (void)achievements::evaluate(guard.conn());
    } catch (const sqlite::Error& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

}  // namespace app
