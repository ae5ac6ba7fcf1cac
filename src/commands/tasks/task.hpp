#pragma once
// The task record, its error type and the row helpers other modules share
// (project detail, period analysis). The helpers work on a connection whose
// Db lock the caller holds and throw sqlite::Error on database failures.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/scoring.hpp"
#include "db/sqlite.hpp"
#include "json/node.hpp"

namespace commands::tasks {

enum class TaskStatus { Pending, Done };

struct Task {
    std::string id;
    std::string project_id;
    std::string name;
    std::string description;
    scoring::TaskValue value = scoring::TaskValue::Normal;
    int64_t score = 0;
    TaskStatus status = TaskStatus::Pending;
    std::string created_at;
    std::string updated_at;
    std::optional<std::string> completed_at;
    double actual_score = 0;
    // Filled only by readers that join the project row (lists).
    std::optional<std::string> project_name;
    std::optional<std::string> project_icon;
};

struct TaskError {
    enum class Kind {
        ProjectNotFound,
        ProjectNotTaskable,
        ProjectArchived,
        TaskNotFound,
        EmptyName,
        InvalidScore,
        Db,
    };
    Kind kind;
    std::string detail;  // the database error's text, for Db

    static TaskError db(const std::exception& e) { return {Kind::Db, e.what()}; }
    std::string display() const;
};

// The record as JSON, keys in record order; the list-only keys are left out
// when absent.
json::Json to_json(const Task& t);
// The same keys appended to an enclosing object (flattened records).
void write_fields(json::Json& obj, const Task& t);

// Builds a task from a row holding the task columns (read by name). An
// unknown value text refuses the row with db::invalid_query().
Task row_to_task(const sqlite::Statement& row);

std::optional<Task> get_task(sqlite::Connection& conn, std::string_view id);
std::optional<std::string> project_status(sqlite::Connection& conn, std::string_view project_id);
// "active" and "live" take new tasks.
bool is_taskable(std::string_view status);

}  // namespace commands::tasks
