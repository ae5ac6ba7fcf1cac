/*
 * Shared pieces of the task commands: error texts, the JSON shape of a task, decoding a row,
 * single-task lookup, and the project status check. row_to_task reads columns by name, so any
 * query feeding it must select every column it reads. The project name and icon are never set by
 * it, and to_json writes them only when a caller has filled them in.
 */
#include "commands/tasks/task.hpp"

#include <fmt/format.h>

#include "db/invalid_query.hpp"

namespace commands::tasks {

std::string TaskError::display() const {
    switch (kind) {
        case Kind::ProjectNotFound: return "项目不存在";
        case Kind::ProjectNotTaskable: return "目标项目必须处于进行中状态才能添加任务";
        case Kind::ProjectArchived: return "项目已归档，无法修改其任务";
        case Kind::TaskNotFound: return "任务不存在";
        case Kind::EmptyName: return "任务名称不能为空";
        case Kind::InvalidScore: return "分数必须是正整数";
        // The Db kind has no fixed text, so it falls through to the message built from detail.
        case Kind::Db: break;
    }
    return fmt::format("数据库错误: {}", detail);
}

void write_fields(json::Json& o, const Task& t) {
    o["id"] = t.id;
    o["projectId"] = t.project_id;
    o["name"] = t.name;
    o["description"] = t.description;
    o["value"] = scoring::value_text(t.value);
    o["score"] = t.score;
    // Any status other than Done is written as "pending".
    o["status"] = t.status == TaskStatus::Done ? "done" : "pending";
    o["createdAt"] = t.created_at;
    o["updatedAt"] = t.updated_at;
    // A task not yet completed sends an explicit null rather than leaving the key out.
    o["completedAt"] = t.completed_at ? json::Json(*t.completed_at) : json::Json(nullptr);
    o["actualScore"] = t.actual_score;
    // These keys appear only when set; row_to_task never sets them, so plain lookups omit them.
    if (t.project_name) o["projectName"] = *t.project_name;
    if (t.project_icon) o["projectIcon"] = *t.project_icon;
}

json::Json to_json(const Task& t) {
    json::Json o = json::Json::object();
    write_fields(o, t);
    return o;
}

Task row_to_task(const sqlite::Statement& row) {
    Task t;
    // A value text that parse_value rejects throws invalid_query, which fails the whole read
    // instead of skipping the row.
    auto value = scoring::parse_value(row.text("value"));
    if (!value) throw db::invalid_query();
    t.value = *value;
    t.score = row.integer("score");
    // Any stored status other than exactly "done" reads as pending.
    t.status = row.text("status") == "done" ? TaskStatus::Done : TaskStatus::Pending;
    t.id = row.text("id");
    t.project_id = row.text("project_id");
    t.name = row.text("name");
    t.description = row.text("description");
    t.created_at = row.text("created_at");
    t.updated_at = row.text("updated_at");
    t.completed_at = row.opt_text("completed_at");
    // Derived on each read, never stored: for example, a score of 4 with a multiplier of 1.5 gives
    // 6.0.
    t.actual_score = static_cast<double>(t.score) * scoring::multiplier(t.value);
    return t;
}

std::optional<Task> get_task(sqlite::Connection& conn, std::string_view id) {
    // This column list matches the names row_to_task reads.
    auto st = conn.prepare(
        "SELECT id, project_id, name, description, value, score, status, "
        "created_at, updated_at, completed_at FROM tasks WHERE id = ?1");
    st.bind(1, id);
    if (!st.step()) return std::nullopt;
    return row_to_task(st);
}

std::optional<std::string> project_status(sqlite::Connection& conn, std::string_view project_id) {
    auto st = conn.prepare("SELECT status FROM projects WHERE id = ?1");
    st.bind(1, project_id);
    // An unknown project gives an empty optional, which callers can tell apart from a non-taskable
    // status.
    if (!st.step()) return std::nullopt;
    return st.text(0);
}

// Only "active" and "live" accept tasks; every other status, including an unknown one, gives
// false.
bool is_taskable(std::string_view status) { return status == "active" || status == "live"; }

}  // namespace commands::tasks
