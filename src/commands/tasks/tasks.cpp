/*
 * Implements the task commands. Each public function runs its body through with_lock, which holds
 * the Db lock for the whole body and turns a thrown sqlite::Error into a TaskError of kind Db.
 * Input that needs no database (the trimmed name and a positive score) is checked before the lock
 * is taken. Inside the lock the task and project rows are looked up, and the project's status then
 * decides whether the change is allowed. Writing functions reread the row afterwards, so callers
 * receive the stored values, including the time stamps set here.
 */
#include "commands/tasks/tasks.hpp"

#include <stdexcept>
#include <unordered_map>

#include "achievements/evaluate.hpp"
#include "commands/with_lock.hpp"
#include "core/text.hpp"
#include "core/uuid.hpp"

namespace commands::tasks {

namespace {

using Kind = TaskError::Kind;

// Builds an error with an empty detail; only Db errors carry text, and those are produced by
// with_lock.
core::Err<TaskError> fail(Kind k) { return core::Err{TaskError{k, {}}}; }

// Fixes the error type to TaskError, so a body can return fail(...) or a value while database
// failures become TaskError::db.
template <class F>
auto locked(db::Db& db, F&& body) {
    return with_lock<TaskError>(db, std::forward<F>(body));
}

// The trimmed name, or the first plain-input failure.
core::Result<std::string, TaskError> checked_name(const TaskInput& in) {
    // Trimming first means a name made only of spaces counts as empty, and the trimmed text is
    // what gets stored.
    std::string name = core::trim(in.name);
    if (name.empty()) return fail(Kind::EmptyName);
    // Zero and negative scores are refused. The name is checked first, so input that fails both
    // checks reports EmptyName.
    if (in.score <= 0) return fail(Kind::InvalidScore);
    return name;
}

// Called right after a write under the same lock. A missing row there throws logic_error, which
// with_lock does not catch, so it leaves as an exception rather than a TaskError.
Task reread(sqlite::Connection& conn, const std::string& id, const char* fault) {
    auto t = get_task(conn, id);
    if (!t) throw std::logic_error(fault);
    return std::move(*t);
}

// Checks the project of an existing task before a change to it.
std::optional<TaskError> check_not_archived(sqlite::Connection& conn, const std::string& project_id) {
    // Only a missing or archived project refuses the change; any other status, taskable or not,
    // lets delete and toggle go ahead.
    auto status = project_status(conn, project_id);
    if (!status) return TaskError{Kind::ProjectNotFound, {}};
    if (*status == "archived") return TaskError{Kind::ProjectArchived, {}};
    return std::nullopt;
}

}  // namespace

core::Result<std::vector<Task>, TaskError> list_tasks(db::Db& db, const std::optional<std::string>& project_id) {
    return locked(db, [&](sqlite::Connection& conn) -> core::Result<std::vector<Task>, TaskError> {
        // Names and icons are read once per project: a picture icon is a
        // large text that would otherwise be read and checked for every task.
        std::unordered_map<std::string, std::pair<std::string, std::string>> projects;
        // The whole projects table is read into the map before the task query; both reads run
        // under the same lock, so every project id produced by the join below is present.
        auto ps = conn.prepare("SELECT id, name, icon FROM projects");
        while (ps.step()) projects.emplace(ps.text(0), std::pair(ps.text(1), ps.text(2)));

        // When project_id is absent, ?1 is NULL and the WHERE clause matches every row, so one
        // statement serves both the full list and a single project's list. The JOIN drops tasks
        // whose project row is missing.
        auto st = conn.prepare(
            "SELECT t.id, t.project_id, t.name, t.description, t.value, t.score, t.status, "
            "t.created_at, t.updated_at, t.completed_at "
            "FROM tasks t JOIN projects p ON p.id = t.project_id "
            "WHERE (?1 IS NULL OR t.project_id = ?1) "
            "ORDER BY t.updated_at DESC, t.id ASC");
        st.bind(1, project_id);
        std::vector<Task> out;
        while (st.step()) {
            Task t = row_to_task(st);
            const auto& [name, icon] = projects.at(t.project_id);  // the join guarantees the row
            t.project_name = name;
            t.project_icon = icon;
            out.push_back(std::move(t));
        }
        return out;
    });
}

core::Result<Task, TaskError> create_task(db::Db& db, const CreateTaskInput& input) {
    // Input that fails the plain checks returns here without ever taking the Db lock.
    auto name = checked_name(input);
    if (!name) return core::Err{name.error()};
    return locked(db, [&](sqlite::Connection& conn) -> core::Result<Task, TaskError> {
        auto status = project_status(conn, input.project_id);
        // A missing project is reported before the status check; only a taskable status accepts a
        // new task.
        if (!status) return fail(Kind::ProjectNotFound);
        if (!is_taskable(*status)) return fail(Kind::ProjectNotTaskable);
        std::string id = core::new_uuid();
        std::string now = db::now_iso();
        // ?7 is bound once, so created_at and updated_at get the same time stamp. Status starts as
        // 'pending', completed_at as NULL, and an absent description is stored as an empty string.
        conn.prepare(
                "INSERT INTO tasks (id, project_id, name, description, value, score, status, "
                "created_at, updated_at, completed_at) "
                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, 'pending', ?7, ?7, NULL)")
            .bind_all(id, input.project_id, *name, input.description.value_or(""),
                      scoring::value_text(input.value), input.score, now)
            .run();
        return reread(conn, id, "just inserted");
    });
}

core::Result<Task, TaskError> update_task(db::Db& db, const std::string& id, const UpdateTaskInput& input) {
    auto name = checked_name(input);
    if (!name) return core::Err{name.error()};
    return locked(db, [&](sqlite::Connection& conn) -> core::Result<Task, TaskError> {
        // A missing task is reported before anything about the project.
        auto task = get_task(conn, id);
        if (!task) return fail(Kind::TaskNotFound);
        // Only the target project counts: a task may leave an archived one.
        auto status = project_status(conn, input.project_id);
        if (!status) return fail(Kind::ProjectNotFound);
        // An archived target is refused even when the task stays in the same project.
        if (*status == "archived") return fail(Kind::ProjectArchived);
        // Moving to a different project needs a taskable status there. Keeping the same project
        // only needs it not to be archived, so a task whose project is neither taskable nor
        // archived can still be edited.
        if (input.project_id != task->project_id && !is_taskable(*status)) return fail(Kind::ProjectNotTaskable);
        std::string now = db::now_iso();
        // status, completed_at and created_at are left as they were; only updated_at takes the new
        // time.
        conn.prepare(
                "UPDATE tasks SET project_id = ?2, name = ?3, description = ?4, value = ?5, score = ?6, "
                "updated_at = ?7 WHERE id = ?1")
            .bind_all(id, input.project_id, *name, input.description.value_or(""),
                      scoring::value_text(input.value), input.score, now)
            .run();
        // Zero changed rows is reported as TaskNotFound rather than rereading a row that is not
        // there.
        if (conn.changes() == 0) return fail(Kind::TaskNotFound);
        return reread(conn, id, "just updated");
    });
}

core::Status<TaskError> delete_task(db::Db& db, const std::string& id) {
    return locked(db, [&](sqlite::Connection& conn) -> core::Status<TaskError> {
        auto task = get_task(conn, id);
        if (!task) return fail(Kind::TaskNotFound);
        // Unlike update, this checks the task's own current project, so a task in an archived
        // project cannot be deleted.
        if (auto e = check_not_archived(conn, task->project_id)) return core::Err{*e};
        conn.prepare("DELETE FROM tasks WHERE id = ?1").bind_all(id).run();
        return core::Unit{};
    });
}

core::Result<Task, TaskError> toggle_task_done(app::App& app, db::Db& db, const std::string& id, bool done) {
    return locked(db, [&](sqlite::Connection& conn) -> core::Result<Task, TaskError> {
        auto task = get_task(conn, id);
        if (!task) return fail(Kind::TaskNotFound);
        if (auto e = check_not_archived(conn, task->project_id)) return core::Err{*e};
        std::string now = db::now_iso();
        if (done) {
            // completed_at and updated_at share one time. The update runs unconditionally, so
            // marking an already done task again moves completed_at to the new time.
            conn.prepare("UPDATE tasks SET status = 'done', completed_at = ?2, updated_at = ?2 WHERE id = ?1")
                .bind_all(id, now)
                .run();
            // A failure here leaves the change stored; the caller sees the error.
            achievements::evaluate_and_notify(app, conn);
        } else {
            // Undoing clears completed_at, and no achievement evaluation runs on this path.
            conn.prepare("UPDATE tasks SET status = 'pending', completed_at = NULL, updated_at = ?2 WHERE id = ?1")
                .bind_all(id, now)
                .run();
        }
        return reread(conn, id, "just toggled");
    });
}

// Serializes the tasks in list order into a JSON array; an empty vector gives an empty array.
json::Json to_json(const std::vector<Task>& tasks) {
    json::Json out = json::Json::array();
    for (const auto& t : tasks) out.push_back(to_json(t));
    return out;
}

}  // namespace commands::tasks
