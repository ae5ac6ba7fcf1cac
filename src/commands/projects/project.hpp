#pragma once
// The project record, its error type (shared by every project command) and
// the row helpers other modules use. The helpers work on a connection whose
// Db lock the caller holds and throw sqlite::Error on database failures.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/sqlite.hpp"
#include "json/node.hpp"

namespace commands::projects {

enum class ProjectStatus { Active, Live, Archived };

std::string_view status_text(ProjectStatus s);

struct Project {
    std::string id;
    std::string name;
    std::string icon;
    std::string description;
    int64_t priority = 50;
    ProjectStatus status = ProjectStatus::Active;
    bool is_default = false;
    bool is_core = false;
    std::string created_at;
    std::string updated_at;
    std::optional<std::string> launched_at;
    std::optional<std::string> archived_at;
    std::optional<std::string> archived_from_status;
    double total_score = 0;  // computed; 0 where a command does not compute it
};

struct ProjectError {
    enum class Kind {
        NotFound,
        Archived,
        HasTasks,
        LastProject,
        EmptyName,
        CoreExists,
        InvalidDirection,
        InvalidLaunchDate,
        NotLive,
        Db,
    };
    Kind kind;
    std::string detail;  // the other core project's name, or the database error's text

    static ProjectError db(const std::exception& e) { return {Kind::Db, e.what()}; }
    std::string display() const;
};

json::Json to_json(const Project& p);

// The column list every project query selects.
inline constexpr const char* kProjectColumns =
    "id, name, icon, description, priority, status, is_default, is_core, created_at, updated_at, "
    "launched_at, archived_at, archived_from_status";

// Reads the columns by name; an unknown status refuses the row with
// db::invalid_query().
Project row_to_project(const sqlite::Statement& row);

std::optional<Project> get_project(sqlite::Connection& conn, std::string_view id);
// Sum of score times multiplier over the project's done tasks; rows with an
// unknown value text add nothing.
double project_total(sqlite::Connection& conn, std::string_view id);

}  // namespace commands::projects
