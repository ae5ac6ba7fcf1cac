/*
 * Registers the icon commands with the router, all synchronous. Picking returns the chosen path or
 * null, and the preview goes through app::finish. A failed crop throws app::CommandFailure with
 * the error's display text; a successful one returns the URL.
 */
#include "commands/icons/register.hpp"

#include "commands/icons/icons.hpp"

namespace commands::icons {

void register_icons_commands(app::Router& r) {
    using app::Call;
    using app::Mode;
    r.add("pick_project_icon", Mode::Sync, [](Call& c) {
        auto path = pick_project_icon(c.app());
        return path ? json::Json(*path) : json::Json(nullptr);
    });
    r.add("load_project_icon_preview", Mode::Sync, [](Call& c) {
        return app::finish(load_project_icon_preview(c.arg<std::string>("path")));
    });
    r.add("crop_project_icon", Mode::Sync, [](Call& c) {
        auto path = c.arg<std::string>("path");
        auto input = c.arg<CropInput>("input");
        auto url = crop_project_icon(path, input);
        if (!url) throw app::CommandFailure{url.error().display()};
        return json::Json(std::move(*url));
    });
}

}  // namespace commands::icons
