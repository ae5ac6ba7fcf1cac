#pragma once
// The five task commands. Plain checks run before the Db lock, then the
// lookups, then the state checks; each statement commits on its own.
#include <optional>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "commands/tasks/task.hpp"
#include "core/result.hpp"
#include "db/db.hpp"

namespace app {
class Router;
}

namespace commands::tasks {

// The input of create_task and update_task (also read from an array of the
// five values in this order).
struct TaskInput {
    static constexpr const char* kJsonName = "TaskInput";
    std::string project_id;
    std::string name;
    std::optional<std::string> description;
    scoring::TaskValue value = scoring::TaskValue::Normal;
    int64_t score = 0;
    void fields(json::Fields& f) {
        f.req("projectId", project_id);
        f.req("name", name);
        f.opt("description", description);
        f.req("value", value);
        f.req("score", score);
    }
};
struct CreateTaskInput : TaskInput {
    static constexpr const char* kJsonName = "CreateTaskInput";
};
struct UpdateTaskInput : TaskInput {
    static constexpr const char* kJsonName = "UpdateTaskInput";
};

// Newest `updated_at` first, ties by id; with project name and icon.
core::Result<std::vector<Task>, TaskError> list_tasks(db::Db& db, const std::optional<std::string>& project_id);
core::Result<Task, TaskError> create_task(db::Db& db, const CreateTaskInput& input);
core::Result<Task, TaskError> update_task(db::Db& db, const std::string& id, const UpdateTaskInput& input);
core::Status<TaskError> delete_task(db::Db& db, const std::string& id);
// Marking done runs the achievement evaluation under the same lock; when it
// fails, the change stays stored and the database error is returned.
core::Result<Task, TaskError> toggle_task_done(app::App& app, db::Db& db, const std::string& id, bool done);

json::Json to_json(const std::vector<Task>& tasks);

void register_tasks_commands(app::Router& r);

}  // namespace commands::tasks
