/*
 * Runs the AI review of one project. It reads the review settings and asks the account bridge for
 * the personalisation. It then loads the project, its total and its latest done tasks, builds the
 * user message with project_message and sends it through run_chat. The answer is written as a
 * Markdown file under the data folder and then recorded in ai_logs, keyed by project and local
 * date. The lookups, the chat request and the writes all run while the Db lock is held, and sqlite
 * errors come back as AiError.
 */
#include "commands/ai/project_review.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "ai/prompts.hpp"
#include "ai/account_link.hpp"
#include "commands/ai/route.hpp"
#include "commands/backup/import_rows.hpp"
#include "commands/projects/project.hpp"
#include "core/clock.hpp"

namespace commands::ai {
namespace {

// An unlisted value gives an empty label.
std::string_view value_label(scoring::TaskValue v, bool zh) {
    switch (v) {
        case scoring::TaskValue::Normal: return zh ? "常规" : "normal";
        case scoring::TaskValue::Important: return zh ? "重要" : "important";
        case scoring::TaskValue::Critical: return zh ? "关键" : "critical";
    }
    return {};
}

// The latest twenty done tasks, oldest first; rows with an unknown value
// text are left out. Throws sqlite::Error.
std::vector<ProjectTaskEntry> recent_entries(sqlite::Connection& conn, std::string_view project_id) {
    // SQL returns the newest twenty first; they are reversed below.
    auto st = conn.prepare(
        "SELECT name, value, score, completed_at FROM tasks\n"
        "         WHERE project_id = ?1 AND status = 'done' AND completed_at IS NOT NULL\n"
        "         ORDER BY completed_at DESC LIMIT 20");
    st.bind_all(project_id);
    std::vector<ProjectTaskEntry> entries;
    while (st.step()) {
        auto value = scoring::parse_value(st.text(1));
        // Skipped rows are not replaced, so fewer than twenty entries can come back even when more
        // done tasks exist.
        if (!value) continue;
        entries.push_back({st.text(0), *value, st.integer(2)});
    }
    std::reverse(entries.begin(), entries.end());
    return entries;
}

}  // namespace

std::string_view project_prompt(bool zh) { return zh ? ::ai::prompts::project_zh : ::ai::prompts::project_en; }

std::string project_message(bool zh, std::string_view project_name, std::string_view date, double total,
                            const std::vector<ProjectTaskEntry>& entries, std::string_view user_extra) {
    std::string m;
    auto out = std::back_inserter(m);
    if (zh) {
        fmt::format_to(out, "# 项目「{}」复盘（{}）\n\n## 总览\n- 项目总分：{}\n- 最近完成记录（近 20 条）：{} 条\n",
                       project_name, date, scoring::fmt_score(total), entries.size());
    } else {
        fmt::format_to(out,
                       "# Project \"{}\" Review ({})\n\n## Overview\n- Project total score: {}\n"
                       "- Recent completions (up to 20): {}\n",
                       project_name, date, scoring::fmt_score(total), entries.size());
    }
    for (const auto& e : entries) {
        // Each line shows the raw score and the score times its value's multiplier. For a score of
        // 10, the arrow shows fmt_score(10 × multiplier).
        std::string weighted = scoring::fmt_score(static_cast<double>(e.score) * scoring::multiplier(e.value));
        if (zh) fmt::format_to(out, "- {} [{}]（{} 分 → {}）\n", e.name, value_label(e.value, zh), e.score, weighted);
        else fmt::format_to(out, "- {} [{}] ({} pts → {})\n", e.name, value_label(e.value, zh), e.score, weighted);
    }
    // When there are no entries, this line takes the place of the list, so the message never ends
    // at the overview alone.
    if (entries.empty()) m += zh ? "（暂无完成记录）\n" : "(no completed records yet)\n";
    // The personalisation text follows directly, with no heading or separator added.
    m += user_extra;
    return m;
}

core::Result<AiLogEntry, AiError> analyze_project(app::App& app, db::Db& db, std::string_view project_id) {
    auto loaded = load_review_settings(db);
    if (!loaded) return core::Err{loaded.error()};
    const ReviewSettings settings = std::move(loaded).value();

    // The bridge reads the personalisation through a host callback that
    // takes the Db lock itself, so none is held here.
    PersonalizationPrompt personal{{}, {}, 0.0, false};
    if (app.ai_account) personal = app.ai_account->personalization_prompt(settings.zh, false);
    std::string system = std::string(project_prompt(settings.zh)) + personal.system_extra;

    auto guard = db.lock();
    try {
        auto& conn = guard.conn();
        // Ids that could not name one folder under logs/ are never reviewed.
        if (!backup::usable_in_path(project_id)) return core::Err{AiError{AiError::Kind::ProjectNotFound, {}}};
        auto project = projects::get_project(conn, project_id);
        if (!project) return core::Err{AiError{AiError::Kind::ProjectNotFound, {}}};
        double total = projects::project_total(conn, project_id);
        // Entries are oldest first among the latest twenty.
        auto entries = recent_entries(conn, project_id);

        // The message date is taken before the request, so it can differ from the log date taken
        // below.
        std::string user = project_message(settings.zh, project->name, core::today_key(), total, entries,
                                           personal.user_extra);
        auto answer = run_chat(app, settings, personal.temperature, system, user);
        if (!answer) return core::Err{answer.error()};
        const std::string& content = answer.value();

        // The log date is taken after the request, which may cross midnight.
        std::string log_date = core::today_key();
        std::string rel = log_rel_path(project_id, log_date);
        auto dir = review_data_dir(app.data_dir);
        if (!dir) return core::Err{dir.error()};
        // The file is written before the row, so when writing fails, ai_logs is left unchanged.
        if (auto written = write_log_file(dir.value(), rel, content); !written)
            return core::Err{AiError::io(written.error())};

        std::string created_at = db::now_iso();
        // A second review on the same local date writes to the same path and updates this row's
        // path and timestamp.
        conn.prepare(
                "INSERT INTO ai_logs (project_id, log_date, file_path, created_at)\n"
                "         VALUES (?1, ?2, ?3, ?4)\n"
                "         ON CONFLICT(project_id, log_date) DO UPDATE SET file_path = ?3, created_at = ?4")
            .bind_all(project_id, log_date, rel, created_at)
            .run();
        // The returned content is the answer text as written to the file.
        return AiLogEntry{std::string(project_id), log_date, content, created_at};
    } catch (const sqlite::Error& e) {
        return core::Err{AiError::sqlite(e.what())};
    }
}

}  // namespace commands::ai
