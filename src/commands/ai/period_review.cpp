/*
 * Runs the AI review of a period. It reads the review settings and asks the account bridge for the
 * personalisation and work schedule. It then collects the period's completed tasks, builds the
 * prompt and report with period_prompt and period_message, sends them through run_chat and upserts
 * the answer into analysis_reports. Achievements are evaluated afterwards on the same connection.
 * The Db lock is taken in separate spans: once for the settings, not at all during the bridge
 * calls, then once to the end, where every sqlite::Error becomes an AiError.
 */
#include "commands/ai/period_review.hpp"

#include <algorithm>

#include "achievements/evaluate.hpp"
#include "ai/account_link.hpp"
#include "commands/ai/period_message.hpp"
#include "commands/ai/route.hpp"
#include "commands/ai/time_context.hpp"
#include "commands/analysis/analysis.hpp"
#include "core/clock.hpp"

namespace commands::ai {
namespace {

using analysis::AnalysisPeriod;

struct PeriodTexts {
    std::string_view zh;
    std::string_view en;
};

// An unlisted value gets empty labels.
PeriodTexts period_label(AnalysisPeriod p) {
    switch (p) {
        case AnalysisPeriod::Today: return {"今日", "Today"};
        case AnalysisPeriod::Yesterday: return {"昨日", "Yesterday"};
        case AnalysisPeriod::Week: return {"本周", "This Week"};
        case AnalysisPeriod::LastWeek: return {"上周", "Last Week"};
    }
    return {};
}

// The briefs of the tasks' projects in ascending id order; ids without a
// row are left out. Throws sqlite::Error.
std::vector<ProjectInfo> project_briefs(sqlite::Connection& conn, const std::vector<analysis::AnalysisTask>& list) {
    // Sorting and then std::unique leaves each project id once, in ascending order, so one query
    // runs per distinct project.
    std::vector<std::string> ids;
    for (const auto& t : list) ids.push_back(t.project_id);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::vector<ProjectInfo> briefs;
    for (const auto& id : ids) {
        auto st = conn.prepare("SELECT name, is_core, description FROM projects WHERE id = ?1");
        st.bind_all(id);
        if (st.step()) briefs.push_back({st.text(0), st.integer(1) != 0, st.text(2)});
    }
    return briefs;
}

}  // namespace

core::Result<analysis::AnalysisReport, AiError> analyze_period(app::App& app, db::Db& db, AnalysisPeriod period) {
    auto loaded = load_review_settings(db);
    if (!loaded) return core::Err{loaded.error()};
    const ReviewSettings settings = std::move(loaded).value();

    // The bridge reads personalisation and schedule through host callbacks
    // that take the Db lock themselves, so none is held here.
    PersonalizationPrompt personal{{}, {}, 0.0, false};
    std::optional<WorkScheduleData> stored_schedule;
    if (app.ai_account) {
        personal = app.ai_account->personalization_prompt(settings.zh, true);
        stored_schedule = app.ai_account->work_schedule();
    }
    const ReviewWorkSchedule schedule = review_schedule(stored_schedule);
    const bool week = period == AnalysisPeriod::Week || period == AnalysisPeriod::LastWeek;
    // The goals check-in raises the word limit by 150. The personalisation's system text is
    // appended after the filled-in prompt.
    std::string system = period_prompt(settings.zh, word_limit(week, personal.has_goals)) + personal.system_extra;

    auto guard = db.lock();
    try {
        auto& conn = guard.conn();
        const std::string key = analysis::period_key(period);
        std::vector<analysis::AnalysisTask> list = analysis::collect_period_tasks(conn, period);
        // An empty period fails before any chat request, so no report row is written.
        if (list.empty()) return core::Err{AiError{AiError::Kind::EmptyPeriod, {}}};
        double total = 0;
        // actual_score is summed as minutes, which period_message shows as work hours.
        for (const auto& t : list) total += t.actual_score;
        // Reversed so the report lists tasks oldest completion first, as PeriodReport expects.
        std::reverse(list.begin(), list.end());

        // The report holds string_views into label, key and personal.user_extra, and all of these
        // outlive it inside this block.
        PeriodReport report;
        const PeriodTexts label = period_label(period);
        report.label = settings.zh ? label.zh : label.en;
        report.period_key = key;
        report.total_minutes = total;
        report.projects = project_briefs(conn, list);
        const std::tm local = core::local_tm(core::now());
        // Only the running periods, Today and Week, get a time context; Yesterday and LastWeek go
        // out without that section.
        if (period == AnalysisPeriod::Today)
            report.time_context = time_context(RunningPeriod::Today, local, settings.zh, schedule);
        else if (period == AnalysisPeriod::Week)
            report.time_context = time_context(RunningPeriod::ThisWeek, local, settings.zh, schedule);
        report.tasks = std::move(list);
        report.user_extra = personal.user_extra;
        std::string user = period_message(settings.zh, report);

        auto answer = run_chat(app, settings, personal.temperature, system, user);
        if (!answer) return core::Err{answer.error()};

        std::string created_at = db::now_iso();
        // There is one row per period name and key, so a rerun for the same period replaces the
        // content and the timestamp.
        conn.prepare(
                "INSERT INTO analysis_reports (type, period_key, content, created_at)\n"
                "         VALUES (?1, ?2, ?3, ?4)\n"
                "         ON CONFLICT(type, period_key) DO UPDATE SET content = ?3, created_at = ?4")
            .bind_all(analysis::period_name(period), key, answer.value(), created_at)
            .run();
        // A failure here leaves the report stored and fails the command.
        achievements::evaluate_and_notify(app, conn);
        // The returned created_at is the same string that was stored.
        return analysis::AnalysisReport{key, std::move(answer).value(), created_at};
    } catch (const sqlite::Error& e) {
        return core::Err{AiError::sqlite(e.what())};
    }
}

}  // namespace commands::ai
