/*
 * Lists, creates, edits, deletes and reorders projects, each body running inside with_lock on the
 * Db through locked. The list attaches totals from one grouped query over done tasks. Create and
 * update re-read the row after writing, so the caller gets stored values; delete and move report
 * only success or a ProjectError. Archived projects are refused for editing and deletion and left
 * out of the order that move rewrites.
 */
#include "commands/projects/projects.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <stdexcept>
#include <unordered_map>

#include "commands/with_lock.hpp"
#include "core/scoring.hpp"
#include "core/text.hpp"
#include "core/uuid.hpp"

namespace commands::projects {

namespace {

using Kind = ProjectError::Kind;

core::Err<ProjectError> fail(Kind k) { return core::Err{ProjectError{k, {}}}; }

// Fixes ProjectError as the error type so callers pass only the body.
template <class F>
auto locked(db::Db& db, F&& body) {
    return with_lock<ProjectError>(db, std::forward<F>(body));
}

Project reread(sqlite::Connection& conn, const std::string& id) {
    auto p = get_project(conn, id);
    if (!p) throw std::logic_error("project vanished under the lock");
    return std::move(*p);
}

}  // namespace

core::Result<std::vector<Project>, ProjectError> list_projects(db::Db& db, bool include_archived) {
    return locked(db, [&](sqlite::Connection& conn) -> core::Result<std::vector<Project>, ProjectError> {
        // Core projects come first, then sort_order, with created_at and id as tie-breakers. The
        // filter's trailing space keeps the SQL valid when it is inserted.
        auto st = conn.prepare(fmt::format("SELECT {} FROM projects {}ORDER BY is_core DESC, sort_order ASC, "
                                           "created_at ASC, id ASC",
                                           kProjectColumns, include_archived ? "" : "WHERE status != 'archived' "));
        std::vector<Project> out;
        while (st.step()) out.push_back(row_to_project(st));

        // Sums per project and value class, read from the covering index.
        std::unordered_map<std::string_view, double*> totals;
        for (auto& p : out) totals.emplace(p.id, &p.total_score);
        auto sums = conn.prepare(
            "SELECT project_id, value, TOTAL(score) FROM tasks WHERE status = 'done' GROUP BY project_id, value");
        while (sums.step()) {
            auto it = totals.find(sums.text_view(0));
            if (it == totals.end()) continue;  // an archived project left out of the list
            if (auto v = scoring::parse_value(sums.text_view(1)))
                *it->second += sums.real(2) * scoring::multiplier(*v);
        }
        return out;
    });
}

ProjectResult create_project(db::Db& db, const ProjectInput& input) {
    std::string name = core::trim(input.name);
    if (name.empty()) return fail(Kind::EmptyName);
    return locked(db, [&](sqlite::Connection& conn) -> ProjectResult {
        std::string id = core::new_uuid();
        std::string now = db::now_iso();
        // A new project goes after the highest sort_order; on an empty table it gets 1.
        int64_t order = conn.query_int("SELECT COALESCE(MAX(sort_order), 0) + 1 FROM projects");
        // A missing icon becomes the folder emoji and a missing description an empty string.
        // Priority starts at 50 and the archive fields at NULL.
        conn.prepare(
                "INSERT INTO projects (id, name, icon, description, priority, status, is_default, sort_order, "
                "created_at, updated_at, archived_at, archived_from_status) "
                "VALUES (?1, ?2, ?3, ?4, 50, 'active', 0, ?5, ?6, ?6, NULL, NULL)")
            .bind_all(id, name, input.icon.value_or("📁"), input.description.value_or(""), order, now)
            .run();
        // reread leaves total_score at 0, which is a new project's true total.
        return reread(conn, id);
    });
}

ProjectResult update_project(db::Db& db, const std::string& id, const ProjectInput& input) {
    std::string name = core::trim(input.name);
    if (name.empty()) return fail(Kind::EmptyName);
    return locked(db, [&](sqlite::Connection& conn) -> ProjectResult {
        auto p = get_project(conn, id);
        if (!p) return fail(Kind::NotFound);
        if (p->status == ProjectStatus::Archived) return fail(Kind::Archived);
        // An absent icon or description keeps the stored value, while the trimmed name always
        // replaces it.
        conn.prepare("UPDATE projects SET name = ?2, icon = ?3, description = ?4, updated_at = ?5 WHERE id = ?1")
            .bind_all(id, name, input.icon.value_or(p->icon), input.description.value_or(p->description),
                      db::now_iso())
            .run();
        Project out = reread(conn, id);
        out.total_score = project_total(conn, id);
        return out;
    });
}

// Checks run in order: existence, archived, last non-archived project, then tasks. So the only
// non-archived project reports LastProject even when it has tasks.
core::Status<ProjectError> delete_project(db::Db& db, const std::string& id) {
    return locked(db, [&](sqlite::Connection& conn) -> core::Status<ProjectError> {
        auto p = get_project(conn, id);
        if (!p) return fail(Kind::NotFound);
        if (p->status == ProjectStatus::Archived) return fail(Kind::Archived);
        if (conn.query_int("SELECT COUNT(*) FROM projects WHERE status != 'archived'") < 2)
            return fail(Kind::LastProject);
        auto count = conn.prepare("SELECT COUNT(*) FROM tasks WHERE project_id = ?1");
        count.bind(1, id);
        // Tasks of any status block the delete.
        if (count.step() && count.integer(0) > 0) return fail(Kind::HasTasks);
        conn.prepare("DELETE FROM projects WHERE id = ?1").bind_all(id).run();
        return core::Unit{};
    });
}

// Swaps the project with its neighbour among non-archived projects, then renumbers all of them 0,
// 1, 2 and on, removing ties and gaps. Archived rows keep their sort_order.
core::Status<ProjectError> move_project(db::Db& db, const std::string& id, const std::string& direction) {
    if (direction != "up" && direction != "down") return fail(Kind::InvalidDirection);
    return locked(db, [&](sqlite::Connection& conn) -> core::Status<ProjectError> {
        std::vector<std::string> ids;
        auto st = conn.prepare(
            "SELECT id FROM projects WHERE status != 'archived' ORDER BY sort_order ASC, created_at ASC, id ASC");
        while (st.step()) ids.push_back(st.text(0));
        auto it = std::find(ids.begin(), ids.end(), id);
        if (it == ids.end()) return fail(Kind::NotFound);
        size_t pos = static_cast<size_t>(it - ids.begin());
        // Moving the first project up or the last one down succeeds without writing.
        if (direction == "up" ? pos == 0 : pos + 1 == ids.size()) return core::Unit{};
        std::swap(ids[pos], ids[direction == "up" ? pos - 1 : pos + 1]);

        // commit runs only after every update has succeeded.
        sqlite::Transaction tx(conn);
        auto update = conn.prepare("UPDATE projects SET sort_order = ?2 WHERE id = ?1");
        for (size_t k = 0; k < ids.size(); ++k) {
            // reset lets one prepared statement run again with new bindings.
            update.reset();
            update.bind_all(ids[k], static_cast<int64_t>(k)).run();
        }
        tx.commit();
        return core::Unit{};
    });
}

json::Json to_json(const std::vector<Project>& projects) {
    json::Json out = json::Json::array();
    for (const auto& p : projects) out.push_back(to_json(p));
    return out;
}

}  // namespace commands::projects
