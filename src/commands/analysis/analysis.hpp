#pragma once
// Period analysis: the done tasks of a period with their totals, the
// per-project breakdown and the stored review of the period.
#include <string>
#include <vector>

#include "app/router.hpp"
#include "commands/analysis/reports.hpp"
#include "core/result.hpp"
#include "db/db.hpp"

namespace commands::analysis {

// The error of get_analysis: a database failure.
struct AnalysisError {
    std::string detail;
    static AnalysisError db(const std::exception& e) { return {e.what()}; }
    std::string display() const { return "数据库错误: " + detail; }
};

// The period's key for the current local date: a day key for the two days,
// an ISO week key for the two weeks.
std::string period_key(AnalysisPeriod p);

// A done task of the period: the task record with its project's name and
// icon, written with the task record's keys in their order.
struct AnalysisTask {
    std::string id;
    std::string project_id;
    std::string name;
    std::string description;
    std::string value;
    int64_t score = 0;
    std::string status;
    std::string created_at;
    std::string updated_at;
    std::optional<std::string> completed_at;
    double actual_score = 0;
    std::string project_name;
    std::string project_icon;
};
json::Json to_json(const AnalysisTask& t);

// The done tasks completed in the period, newest completion first (equal
// times by id), each with its project's name and icon. The caller holds the
// Db lock. Throws sqlite::Error.
std::vector<AnalysisTask> collect_period_tasks(sqlite::Connection& conn, AnalysisPeriod p);

// AnalysisData: periodKey, tasks, totalScore, taskCount, byProject, report.
core::Result<json::Json, AnalysisError> get_analysis(db::Db& db, AnalysisPeriod p);

void register_analysis_commands(app::Router& r);

}  // namespace commands::analysis
