/*
 * Registers the settings commands on the router. Most of them pass their result through
 * app::finish. get_language and test_deepseek_connection go through plain, which sends the bare
 * text value or throws CommandFailure carrying only the error's wire code. The capability, locale
 * and edition commands cannot fail, so they wrap their value in Json directly.
 */
#include "commands/settings/register.hpp"

#include "commands/settings/settings.hpp"
#include "commands/settings/system.hpp"

namespace commands::settings {

namespace {
// A plain value (text) of a result, or the command's failure.
template <class T, class E>
json::Json plain(core::Result<T, E>&& r) {
    using app::wire_text;
    // The using-declaration together with argument-dependent lookup lets this one template pick
    // the wire_text overload of each error type, such as the SettingsError one in this namespace.
    // The page then sees only that code, never the detail text.
    if (!r) throw app::CommandFailure{wire_text(r.error())};
    return json::Json(std::move(r).value());
}
}  // namespace

void register_settings_commands(app::Router& r) {
    using app::Call;
    using app::Mode;
    r.add("get_language", Mode::Sync, [](Call& c) { return plain(get_language(c.db())); });
    r.add("set_language", Mode::Sync, [](Call& c) {
        auto& db = c.db();
        return app::finish(set_language(db, c.arg<std::string>("lang")));
    });
    r.add("get_deepseek_config", Mode::Sync, [](Call& c) { return app::finish(get_deepseek_config(c.db())); });
    r.add("set_deepseek_config", Mode::Sync, [](Call& c) {
        auto& db = c.db();
        return app::finish(set_deepseek_config(db, c.arg<SetDeepSeekConfigInput>("input")));
    });
    r.add("test_deepseek_connection", Mode::Sync, [](Call& c) { return plain(test_deepseek_connection(c.db())); });
    // Takes no argument and touches no Db; the answer depends only on the process environment.
    r.add("get_update_capability", Mode::Sync, [](Call&) { return json::Json(get_update_capability()); });
    r.add("open_url", Mode::Sync, [](Call& c) { return app::finish(open_url(c.app(), c.arg<std::string>("url"))); });
    r.add("get_system_locale", Mode::Sync, [](Call&) { return json::Json(get_system_locale()); });
    // Returns true without reading any state.
    r.add("is_vel_build", Mode::Sync, [](Call&) { return json::Json(true); });
}

}  // namespace commands::settings
