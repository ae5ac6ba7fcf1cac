/*
 * Registers the project commands on the router under the same names as the functions in
 * projects.hpp. Each handler reads its named arguments from the call, takes the shared Db, and
 * also the App where the body needs it. It then hands the body's result to app::finish. Every
 * command is registered in Sync mode, and the three that take only an id share one handler shape
 * through a small table of function pointers.
 */
#include "app/router.hpp"
#include "commands/projects/projects.hpp"

namespace commands::projects {

void register_projects_commands(app::Router& r) {
    using app::Call;
    using app::Mode;
    r.add("list_projects", Mode::Sync, [](Call& c) {
        auto& db = c.db();
        // The flag is read with arg, not opt, so it is passed as a required boolean, unlike the
        // optional launch date below.
        auto include_archived = c.arg<bool>("includeArchived");
        return app::finish(list_projects(db, include_archived));
    });
    r.add("create_project", Mode::Sync, [](Call& c) {
        auto& db = c.db();
        auto input = c.arg<ProjectInput>("input");
        return app::finish(create_project(db, input));
    });
    r.add("update_project", Mode::Sync, [](Call& c) {
        auto& db = c.db();
        auto id = c.arg<std::string>("id");
        auto input = c.arg<ProjectInput>("input");
        return app::finish(update_project(db, id, input));
    });
    r.add("delete_project", Mode::Sync, [](Call& c) {
        auto& db = c.db();
        auto id = c.arg<std::string>("id");
        return app::finish(delete_project(db, id));
    });
    r.add("move_project", Mode::Sync, [](Call& c) {
        auto& db = c.db();
        auto id = c.arg<std::string>("id");
        auto direction = c.arg<std::string>("direction");
        return app::finish(move_project(db, id, direction));
    });
    // Commands that take only an id.
    using IdBody = ProjectResult (*)(db::Db&, const std::string&);
    // Each entry pairs a command name with a plain function pointer, which the handler captures by
    // value. archive_project, reactivate_project and unlaunch_project are registered in that
    // order, with identical argument handling.
    for (auto [name, body] : {std::pair<const char*, IdBody>{"archive_project", archive_project},
                              {"reactivate_project", reactivate_project},
                              {"unlaunch_project", unlaunch_project}}) {
        r.add(name, Mode::Sync, [body](Call& c) {
            auto& db = c.db();
            auto id = c.arg<std::string>("id");
            return app::finish(body(db, id));
        });
    }
    r.add("launch_project", Mode::Sync, [](Call& c) {
        auto& app = c.app();
        auto& db = c.db();
        auto id = c.arg<std::string>("id");
        // Read with opt, so a call without "date" passes an empty optional to launch_project
        // instead of failing here.
        auto date = c.opt<std::string>("date");
        return app::finish(launch_project(app, db, id, date));
    });
    r.add("set_launch_date", Mode::Sync, [](Call& c) {
        auto& db = c.db();
        auto id = c.arg<std::string>("id");
        auto date = c.arg<std::string>("date");
        return app::finish(set_launch_date(db, id, date));
    });
    r.add("set_core_project", Mode::Sync, [](Call& c) {
        auto& app = c.app();
        auto& db = c.db();
        auto id = c.arg<std::string>("id");
        // The boolean goes straight through, so the same command both sets and clears the core
        // mark.
        auto core = c.arg<bool>("core");
        return app::finish(set_core_project(app, db, id, core));
    });
    r.add("get_project_detail", Mode::Sync, [](Call& c) {
        auto& db = c.db();
        auto id = c.arg<std::string>("id");
        return app::finish(get_project_detail(db, id));
    });
}

}  // namespace commands::projects
