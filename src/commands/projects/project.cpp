/*
 * Shared helpers for the project commands: status text, user messages, the JSON shape, row
 * decoding, single-project lookup and score totals. get_project selects kProjectColumns and
 * decodes the row through row_to_project by column name. project_total weighs each value class's
 * summed score by its multiplier.
 */
#include "commands/projects/project.hpp"

#include <fmt/format.h>

#include "core/scoring.hpp"
#include "db/invalid_query.hpp"

namespace commands::projects {

// Archived, and any value outside the enum, gives "archived".
std::string_view status_text(ProjectStatus s) {
    switch (s) {
        case ProjectStatus::Active: return "active";
        case ProjectStatus::Live: return "live";
        case ProjectStatus::Archived: break;
    }
    return "archived";
}

// Most kinds return a fixed message. CoreExists inserts detail, the other core project's name. Db,
// or any value outside the enum, falls through to a database-error message built from detail.
std::string ProjectError::display() const {
    switch (kind) {
        case Kind::NotFound: return "项目不存在";
        case Kind::Archived: return "已归档项目不可修改，请先重新激活";
        case Kind::HasTasks: return "项目内存在任务，无法删除（请先删除或移出全部任务）";
        case Kind::LastProject: return "项目列表至少保留一个项目，无法删除最后一个项目";
        case Kind::EmptyName: return "项目名称不能为空";
        case Kind::CoreExists: return fmt::format("已存在核心项目「{}」，请先取消该项目的核心标记", detail);
        case Kind::InvalidDirection: return "无效的移动方向（仅支持 up / down）";
        case Kind::InvalidLaunchDate: return "上线日期格式无效（应为 YYYY-MM-DD）";
        case Kind::NotLive: return "仅已上线项目可修改上线日期";
        case Kind::Db: break;
    }
    return fmt::format("数据库错误: {}", detail);
}

namespace {
// An empty optional becomes JSON null, not an empty string.
json::Json opt_text(const std::optional<std::string>& s) { return s ? json::Json(*s) : json::Json(nullptr); }
}  // namespace

json::Json to_json(const Project& p) {
    json::Json o = json::Json::object();
    o["id"] = p.id;
    o["name"] = p.name;
    o["icon"] = p.icon;
    o["description"] = p.description;
    o["priority"] = p.priority;
    o["status"] = status_text(p.status);
    o["isDefault"] = p.is_default;
    o["isCore"] = p.is_core;
    o["createdAt"] = p.created_at;
    o["updatedAt"] = p.updated_at;
    o["launchedAt"] = opt_text(p.launched_at);
    o["archivedAt"] = opt_text(p.archived_at);
    o["archivedFromStatus"] = opt_text(p.archived_from_status);
    o["totalScore"] = p.total_score;
    return o;
}

Project row_to_project(const sqlite::Statement& row) {
    Project p;
    // Status is decoded first, so an unknown value refuses the row before the other columns are
    // read.
    std::string status = row.text("status");
    if (status == "active") p.status = ProjectStatus::Active;
    else if (status == "live") p.status = ProjectStatus::Live;
    else if (status == "archived") p.status = ProjectStatus::Archived;
    else throw db::invalid_query();
    p.id = row.text("id");
    p.name = row.text("name");
    p.icon = row.text("icon");
    p.description = row.text("description");
    p.priority = row.integer("priority");
    // Any nonzero integer counts as true.
    p.is_default = row.integer("is_default") != 0;
    p.is_core = row.integer("is_core") != 0;
    p.created_at = row.text("created_at");
    p.updated_at = row.text("updated_at");
    p.launched_at = row.opt_text("launched_at");
    p.archived_at = row.opt_text("archived_at");
    p.archived_from_status = row.opt_text("archived_from_status");
    return p;
}

std::optional<Project> get_project(sqlite::Connection& conn, std::string_view id) {
    auto st = conn.prepare(fmt::format("SELECT {} FROM projects WHERE id = ?1", kProjectColumns));
    st.bind(1, id);
    if (!st.step()) return std::nullopt;
    return row_to_project(st);
}

// Summing per value class and multiplying once matches multiplying per task. For example, tasks
// scoring 3 and 5 in a class with multiplier 1.5 add (3 + 5) × 1.5 = 12.
double project_total(sqlite::Connection& conn, std::string_view id) {
    auto st = conn.prepare(
        "SELECT value, TOTAL(score) FROM tasks WHERE status = 'done' AND project_id = ?1 GROUP BY value");
    st.bind(1, id);
    double total = 0;
    while (st.step()) {
        if (auto v = scoring::parse_value(st.text(0))) total += st.real(1) * scoring::multiplier(*v);
    }
    return total;
}

}  // namespace commands::projects
