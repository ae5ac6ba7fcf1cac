// One project with its total, its pending tasks and its done tasks grouped
// by completion day.
#include "commands/projects/projects.hpp"
#include <unordered_map>

#include "commands/with_lock.hpp"
#include "core/text.hpp"

namespace commands::projects {

namespace {
// The first n code points (the date part of a time stamp).
std::string first_chars(const std::string& s, size_t n) {
    // Steps over whole code points so a multi-byte character is never cut. n=10 keeps a YYYY-MM-DD
    // prefix, and a shorter string comes back whole.
    size_t i = 0;
    for (size_t k = 0; k < n && i < s.size(); ++k) core::next_code_point(s, i);
    return s.substr(0, i);
}
}  // namespace

// The project, its total and its tasks are all read inside one with_lock call. Pending tasks keep
// the query order; done tasks are grouped by the first ten characters of completed_at.
core::Result<ProjectDetail, ProjectError> get_project_detail(db::Db& db, const std::string& id) {
    return with_lock<ProjectError>(db, [&](sqlite::Connection& conn) -> core::Result<ProjectDetail, ProjectError> {
        auto project = get_project(conn, id);
        if (!project) return core::Err{ProjectError{ProjectError::Kind::NotFound, {}}};
        ProjectDetail detail{std::move(*project), {}, {}};
        // get_project leaves total_score at 0, so it is filled here.
        detail.project.total_score = project_total(conn, id);

        // Done tasks sort by completion time and the rest by creation time, newest first, with id
        // breaking ties.
        auto st = conn.prepare(
            "SELECT id, project_id, name, description, value, score, status, created_at, updated_at, completed_at "
            "FROM tasks WHERE project_id = ?1 ORDER BY COALESCE(completed_at, created_at) DESC, id ASC");
        st.bind(1, id);
        std::unordered_map<std::string, size_t> group_of;
        while (st.step()) {
            tasks::Task t = tasks::row_to_task(st);
            if (t.status != tasks::TaskStatus::Done) {
                detail.pending_tasks.push_back(std::move(t));
                continue;
            }
            // A done task without completed_at joins a group whose date is empty.
            std::string date = t.completed_at ? first_chars(*t.completed_at, 10) : std::string();
            // Groups keep first-seen order; the query already sorts newest first.
            auto [it, added] = group_of.try_emplace(date, detail.done_groups.size());
            if (added) detail.done_groups.push_back(DailyGroup{std::move(date), {}, 0});
            // The group is found by index because push_back may move the stored groups.
            DailyGroup& group = detail.done_groups[it->second];
            group.score += t.actual_score;
            group.tasks.push_back(std::move(t));
        }
        return detail;
    });
}

// Each group becomes an object with date, tasks and score, placed under the camelCase keys
// project, pendingTasks and doneGroups.
json::Json to_json(const ProjectDetail& d) {
    json::Json pending = json::Json::array();
    for (const auto& t : d.pending_tasks) pending.push_back(tasks::to_json(t));
    json::Json groups = json::Json::array();
    for (const auto& g : d.done_groups) {
        json::Json list = json::Json::array();
        for (const auto& t : g.tasks) list.push_back(tasks::to_json(t));
        json::Json o = json::Json::object();
        o["date"] = g.date;
        o["tasks"] = std::move(list);
        o["score"] = g.score;
        groups.push_back(std::move(o));
    }
    json::Json o = json::Json::object();
    o["project"] = to_json(d.project);
    o["pendingTasks"] = std::move(pending);
    o["doneGroups"] = std::move(groups);
    return o;
}

}  // namespace commands::projects
