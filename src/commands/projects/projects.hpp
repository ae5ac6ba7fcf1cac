#pragma once
// The project commands: listing, creation, editing, deletion and order; the
// life cycle (launch, archive, core mark); and the project detail. Plain
// checks run before the Db lock, then the lookup, then the state checks.
#include <optional>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "commands/projects/project.hpp"
#include "commands/tasks/task.hpp"
#include "core/result.hpp"
#include "db/db.hpp"

namespace app {
class Router;
}

namespace commands::projects {

// Also read from an array of three values in the order name, icon, description.
struct ProjectInput {
    static constexpr const char* kJsonName = "ProjectInput";
    std::string name;
    std::optional<std::string> icon;
    std::optional<std::string> description;
    void fields(json::Fields& f) {
        f.req("name", name);
        f.opt("icon", icon);
        f.opt("description", description);
    }
};

using ProjectResult = core::Result<Project, ProjectError>;

// Core project first, then the manual order, creation time and id.
core::Result<std::vector<Project>, ProjectError> list_projects(db::Db& db, bool include_archived);
ProjectResult create_project(db::Db& db, const ProjectInput& input);
ProjectResult update_project(db::Db& db, const std::string& id, const ProjectInput& input);
core::Status<ProjectError> delete_project(db::Db& db, const std::string& id);
// Exchanges the project with its neighbour in `sort_order` order (the core
// mark plays no part) and renumbers the non-archived projects 0..n-1.
core::Status<ProjectError> move_project(db::Db& db, const std::string& id, const std::string& direction);

// Life cycle. Each returns the re-read project with its total, also when
// nothing was written.
ProjectResult launch_project(app::App& app, db::Db& db, const std::string& id, const std::optional<std::string>& date);
ProjectResult unlaunch_project(db::Db& db, const std::string& id);
ProjectResult archive_project(db::Db& db, const std::string& id);
ProjectResult reactivate_project(db::Db& db, const std::string& id);
ProjectResult set_launch_date(db::Db& db, const std::string& id, const std::string& date);
ProjectResult set_core_project(app::App& app, db::Db& db, const std::string& id, bool core);

// A "%Y-%m-%d" date (one- or two-digit month and day), trimmed and written
// back in canonical form; none when it is no existing date.
std::optional<std::string> normalise_launch_date(std::string_view text);

struct DailyGroup {
    std::string date;
    std::vector<tasks::Task> tasks;
    double score = 0;
};

struct ProjectDetail {
    Project project;
    std::vector<tasks::Task> pending_tasks;
    std::vector<DailyGroup> done_groups;  // newest completion day first
};

core::Result<ProjectDetail, ProjectError> get_project_detail(db::Db& db, const std::string& id);

json::Json to_json(const std::vector<Project>& projects);
json::Json to_json(const ProjectDetail& detail);

void register_projects_commands(app::Router& r);

}  // namespace commands::projects
