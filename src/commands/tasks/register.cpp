/*
 * Registers the five task commands on the router in the same pattern as the other modules: read
 * the named arguments, take the Db, and pass the body's result to app::finish. Only
 * toggle_task_done also receives the App.
 */
#include "app/router.hpp"
#include "commands/tasks/tasks.hpp"

namespace commands::tasks {

void register_tasks_commands(app::Router& r) {
    using app::Call;
    using app::Mode;
    r.add("list_tasks", Mode::Sync, [](Call& c) {
        auto& db = c.db();
        // Optional, so a call without "projectId" passes an empty optional to list_tasks.
        auto project_id = c.opt<std::string>("projectId");
        return app::finish(list_tasks(db, project_id));
    });
    r.add("create_task", Mode::Sync, [](Call& c) {
        auto& db = c.db();
        auto input = c.arg<CreateTaskInput>("input");
        return app::finish(create_task(db, input));
    });
    r.add("update_task", Mode::Sync, [](Call& c) {
        auto& db = c.db();
        auto id = c.arg<std::string>("id");
        auto input = c.arg<UpdateTaskInput>("input");
        return app::finish(update_task(db, id, input));
    });
    r.add("delete_task", Mode::Sync, [](Call& c) {
        auto& db = c.db();
        auto id = c.arg<std::string>("id");
        return app::finish(delete_task(db, id));
    });
    r.add("toggle_task_done", Mode::Sync, [](Call& c) {
        auto& app = c.app();
        auto& db = c.db();
        auto id = c.arg<std::string>("id");
        // The target state is passed explicitly, so sending the current state again reaches
        // toggle_task_done unchanged.
        auto done = c.arg<bool>("done");
        return app::finish(toggle_task_done(app, db, id, done));
    });
}

}  // namespace commands::tasks
