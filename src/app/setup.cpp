#include "app/setup.hpp"

namespace app {

std::optional<std::string> setup_core(App& app, CoreState& state) {
    auto dir = db::data_dir();
    if (!dir) return dir.error().display();
    auto opened = db::init_at(*dir);
    if (!opened) return opened.error().display();
    state.db = std::move(opened.value());
    app.db = state.db.get();
    app.data_dir = *dir;
    return std::nullopt;
}

}  // namespace app
