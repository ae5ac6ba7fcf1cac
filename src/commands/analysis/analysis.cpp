/*
 * Builds the analysis data for one of four periods. anchor picks a day from the current local
 * date, and period_days turns it into an inclusive day range. collect_period_tasks reads the done
 * tasks in that range, weights each score by its value's multiplier and keeps rows whose date
 * prefix falls in the range. get_analysis does all of this under one hold of the Db lock, adds
 * totals and a per-project breakdown, and attaches the stored report filed under the same period
 * key.
 */
#include "commands/analysis/analysis.hpp"

#include <algorithm>

#include <chrono>
#include <fmt/format.h>

#include "core/clock.hpp"

namespace commands::analysis {

namespace {

using Days = std::chrono::sys_days;
using std::chrono::days;

// tm_year counts from 1900 and tm_mon from 0, so both are shifted to build a calendar date.
Days today() {
    std::tm tm = core::local_tm(core::now());
    return Days{std::chrono::year{tm.tm_year + 1900} / (tm.tm_mon + 1) / tm.tm_mday};
}

std::string day_key(Days d) {
    std::chrono::year_month_day ymd{d};
    return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                       static_cast<unsigned>(ymd.day()));
}

// Monday of the ISO week that holds the day.
Days monday_of(Days d) {
    // Weekday subtraction in std::chrono wraps modulo 7: Sunday minus Monday is 6 days, so a
    // Sunday maps back to the Monday six days earlier.
    return d - (std::chrono::weekday{d} - std::chrono::Monday);
}

// "2025-W01": the ISO week-numbering year (that of the week's Thursday) and
// the week number.
std::string week_key(Days d) {
    Days thursday = monday_of(d) + days{3};
    std::chrono::year year = std::chrono::year_month_day{thursday}.year();
    // Counts whole weeks from January 1 of the Thursday's year. A Thursday on January 2 gives (1 /
    // 7) + 1 = 1, "W01"; the Monday of that week may fall in the previous year.
    auto week = (thursday - Days{year / 1 / 1}).count() / 7 + 1;
    return fmt::format("{}-W{:02}", static_cast<int>(year), week);
}

// The day a period is anchored on: today, yesterday, or a day of the week.
Days anchor(AnalysisPeriod p) {
    switch (p) {
        case AnalysisPeriod::Today:
        case AnalysisPeriod::Week: return today();
        case AnalysisPeriod::Yesterday: return today() - days{1};
        case AnalysisPeriod::LastWeek: break;
    }
    // LastWeek anchors exactly seven days back, which is always inside the previous ISO week; the
    // code after the switch also handles any value not listed.
    return today() - days{7};
}

bool is_week(AnalysisPeriod p) { return p == AnalysisPeriod::Week || p == AnalysisPeriod::LastWeek; }

struct DayRange {
    std::string first, last;
};

// First and last day text of the period: the day, or Monday to Sunday.
DayRange period_days(AnalysisPeriod p) {
    Days d = anchor(p);
    // A day period has the same first and last day.
    if (!is_week(p)) return {day_key(d), day_key(d)};
    Days monday = monday_of(d);
    return {day_key(monday), day_key(monday + days{6})};
}

// Score 10 with "important" gives 15.0. Any other value throws, which stops collect_period_tasks
// mid-scan, so get_analysis returns a database error for the whole period.
double multiplier(const std::string& value) {
    if (value == "normal") return 1.0;
    if (value == "important") return 1.5;
    if (value == "critical") return 2.0;
    // A value outside the three refuses the row, as the task reader does.
    throw sqlite::Error(21 /* SQLITE_MISUSE */, "Query is not read-only");
}

// The date part of a completion time: its first ten bytes, when there are
// ten and they end on a character boundary.
std::optional<std::string_view> day_text(std::string_view completed_at) {
    // A completion time shorter than ten bytes has no date part, and its row is skipped.
    if (completed_at.size() < 10) return std::nullopt;
    // A byte after the tenth that is a UTF-8 continuation byte means the tenth byte sits inside a
    // multibyte character, so the prefix is rejected.
    if (completed_at.size() > 10 && (static_cast<unsigned char>(completed_at[10]) & 0xC0) == 0x80)
        return std::nullopt;
    return completed_at.substr(0, 10);
}

struct ProjectStat {
    std::string project_id, project_name, project_icon;
    int64_t task_count = 0;
    double score = 0;
};

// Projects are grouped in order of first appearance. Because the list is newest first, each
// project starts at its newest task, and the stable sort then orders the groups by score, highest
// first.
json::Json by_project(const std::vector<AnalysisTask>& list) {
    std::vector<ProjectStat> stats;
    for (const auto& t : list) {
        auto it = std::find_if(stats.begin(), stats.end(),
                               [&](const ProjectStat& s) { return s.project_id == t.project_id; });
        if (it == stats.end()) {
            stats.push_back({t.project_id, t.project_name, t.project_icon, 1, t.actual_score});
        } else {
            it->task_count += 1;
            it->score += t.actual_score;
        }
    }
    // Equal scores keep the order of each project's newest task.
    std::stable_sort(stats.begin(), stats.end(),
                     [](const ProjectStat& a, const ProjectStat& b) { return a.score > b.score; });
    json::Json out = json::Json::array();
    for (const auto& s : stats) {
        json::Json o;
        o["projectId"] = s.project_id;
        o["projectName"] = s.project_name;
        o["projectIcon"] = s.project_icon;
        o["taskCount"] = s.task_count;
        o["score"] = s.score;
        out.push_back(std::move(o));
    }
    return out;
}

}  // namespace

std::string period_key(AnalysisPeriod p) {
    Days d = anchor(p);
    return is_week(p) ? week_key(d) : day_key(d);
}

json::Json to_json(const AnalysisTask& t) {
    json::Json o;
    o["id"] = t.id;
    o["projectId"] = t.project_id;
    o["name"] = t.name;
    o["description"] = t.description;
    o["value"] = t.value;
    o["score"] = t.score;
    o["status"] = t.status;
    o["createdAt"] = t.created_at;
    o["updatedAt"] = t.updated_at;
    // A task with no completion time is written as JSON null.
    o["completedAt"] = t.completed_at ? json::Json(*t.completed_at) : json::Json(nullptr);
    o["actualScore"] = t.actual_score;
    o["projectName"] = t.project_name;
    o["projectIcon"] = t.project_icon;
    return o;
}

std::vector<AnalysisTask> collect_period_tasks(sqlite::Connection& conn, AnalysisPeriod p) {
    std::vector<AnalysisTask> out;
    // The same range bounds both the SQL filter and the byte check below.
    DayRange range = period_days(p);
    // The day range narrows the rows through idx_tasks_status_day; the exact
    // byte rule on the date part is applied below. The task's columns come
    auto st = conn.prepare(
        "SELECT t.id, t.project_id, t.name, t.description, t.value, t.score, t.status, t.created_at, "
        "t.updated_at, t.completed_at, p.name, p.icon FROM tasks t JOIN projects p ON p.id = t.project_id "
        "WHERE t.status = 'done' AND t.completed_at IS NOT NULL "
        "AND substr(t.completed_at, 1, 10) BETWEEN ?1 AND ?2 "
        "ORDER BY t.completed_at DESC, t.id ASC");
    st.bind_all(range.first, range.last);
    while (st.step()) {
        AnalysisTask t;
        t.id = st.text(0);
        t.project_id = st.text(1);
        t.name = st.text(2);
        t.description = st.text(3);
        t.value = st.text(4);
        t.score = st.integer(5);
        // Any status but "done" becomes "pending", although the query selects only done rows.
        t.status = st.text(6) == "done" ? "done" : "pending";
        t.created_at = st.text(7);
        t.updated_at = st.text(8);
        t.completed_at = st.opt_text(9);
        // The multiplier runs before the date filter, so a bad value throws even on a row that
        // would be skipped.
        t.actual_score = static_cast<double>(t.score) * multiplier(t.value);
        t.project_name = st.text(10);
        t.project_icon = st.text(11);
        if (!t.completed_at) continue;
        auto day = day_text(*t.completed_at);
        // Dates in YYYY-MM-DD form order correctly as plain strings, so the range check is a byte
        // comparison.
        if (!day || *day < range.first || *day > range.last) continue;
        out.push_back(std::move(t));
    }
    return out;
}

core::Result<json::Json, AnalysisError> get_analysis(db::Db& db, AnalysisPeriod p) {
    // The guard covers the task scan and the report lookup, so both read the same state. It is
    // released on every return, including the error path.
    auto guard = db.lock();
    try {
        auto& conn = guard.conn();
        std::string key = period_key(p);
        std::vector<AnalysisTask> list = collect_period_tasks(conn, p);
        json::Json items = json::Json::array();
        double total = 0;
        for (const auto& t : list) {
            items.push_back(to_json(t));
            total += t.actual_score;
        }
        // The report lookup uses the period's type name and the same key as periodKey.
        auto report = find_report(conn, p, key);
        json::Json out;
        out["periodKey"] = key;
        out["tasks"] = std::move(items);
        out["totalScore"] = total;
        out["taskCount"] = static_cast<int64_t>(list.size());
        out["byProject"] = by_project(list);
        out["report"] = report ? to_json(*report) : json::Json(nullptr);
        return out;
    } catch (const sqlite::Error& e) {
        return core::Err{AnalysisError::db(e)};
    }
}

void register_analysis_commands(app::Router& r) {
    // Sync mode. The "period" argument decodes as a name or as a one-key object.
    r.add("get_analysis", app::Mode::Sync, [](app::Call& c) {
        auto period = c.arg<AnalysisPeriod>("period");
        return app::finish(get_analysis(c.db(), period));
    });
}

}  // namespace commands::analysis
