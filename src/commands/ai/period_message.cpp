/*
 * Builds the two texts of the period review. One is the language's system prompt with its word
 * limit filled in. The other is a Markdown user message with the period's overview, an optional
 * time context, the project briefs, the personalisation text and the numbered tasks. Every heading
 * and label has a Chinese and an English form, chosen by the zh flag.
 */
#include "commands/ai/period_message.hpp"

#include <fmt/format.h>

#include "ai/prompts.hpp"
#include "core/scoring.hpp"
#include "core/text.hpp"

namespace commands::ai {

// Example: a week with the goals check-in gives 800 + 150 = 950.
int word_limit(bool week, bool goals_checkin) { return (week ? 800 : 500) + (goals_checkin ? 150 : 0); }

std::string period_prompt(bool zh, int limit) {
    std::string text(zh ? ::ai::prompts::period_zh : ::ai::prompts::period_en);
    const std::string_view mark = "{WORD_LIMIT}";
    const std::string value = std::to_string(limit);
    // The search resumes after the inserted digits, so inserted text is never scanned again.
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
        text.replace(at, mark.size(), value);
    return text;
}

std::string period_message(bool zh, const PeriodReport& r) {
    // Minutes are shown as work hours in the chosen language's format.
    auto hours = [zh](double minutes) {
        return zh ? scoring::fmt_work_hours(minutes) : scoring::fmt_work_hours_en(minutes);
    };
    std::string m;
    auto out = std::back_inserter(m);
    if (zh)
        fmt::format_to(out, "# {} 成果记录（{}）\n\n## 总览\n- 完成任务：{} 个\n- 累计工时：{}\n", r.label,
                       r.period_key, r.tasks.size(), hours(r.total_minutes));
    else
        fmt::format_to(out, "# {} Achievement Record ({})\n\n## Overview\n- Tasks completed: {}\n- Work hours: {}\n",
                       r.label, r.period_key, r.tasks.size(), hours(r.total_minutes));

    if (r.time_context) {
        m += zh ? "\n## 时间背景\n" : "\n## Time context\n";
        m += *r.time_context + "\n";
    }

    m += zh ? "\n## 项目情报\n" : "\n## Project brief\n";
    for (const auto& p : r.projects) {
        std::string desc = core::trim(p.description);
        if (desc.empty()) desc = zh ? "（无简介）" : "(no description)";
        if (zh) fmt::format_to(out, "- {}（{}）：{}\n", p.name, p.is_core ? "核心项目" : "普通项目", desc);
        else fmt::format_to(out, "- {} ({}): {}\n", p.name, p.is_core ? "core project" : "regular project", desc);
    }
    // Appended as given, after the project list and before the task list, with no heading of its
    // own.
    if (!r.user_extra.empty()) fmt::format_to(out, "{}\n", r.user_extra);

    m += zh ? "\n## 任务清单\n" : "\n## Task list\n";
    size_t n = 0;
    // Tasks are numbered from 1 in the order given; the period review passes them oldest
    // completion first.
    for (const auto& t : r.tasks) {
        // Every collected task carries its project's name (the query joins it).
        if (zh) fmt::format_to(out, "{}. [{}] {}（工时 {}）", ++n, t.project_name, t.name, hours(t.actual_score));
        else fmt::format_to(out, "{}. [{}] {} (work hours {})", ++n, t.project_name, t.name, hours(t.actual_score));
        std::string desc = core::trim(t.description);
        // A blank or whitespace-only description adds no line.
        if (!desc.empty()) m += (zh ? "\n   描述：" : "\n   Description: ") + desc;
        m += '\n';
    }
    return m;
}

}  // namespace commands::ai
