/*
 * Validates, stores and loads each account's AI personalisation. normalize_personalization trims
 * the role and checks its length, splits goals by line and focus by comma, drops blanks and
 * repeats, falls back on an unknown tone and range-checks the temperature. save_personalization
 * runs that first and upserts the result keyed on the email. load_personalization returns the
 * stored row without re-normalising it.
 */
#include "commands/ai_personalization/personalization.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/clock.hpp"
#include "core/text.hpp"

namespace commands::ai_personalization {
namespace {

constexpr size_t kMaxChars = 60;
constexpr size_t kMaxGoals = 3;
constexpr std::array<std::string_view, 3> kTones = {"direct", "concise", "encouraging"};
constexpr std::array<std::string_view, 4> kFocusKeys = {"quality", "balance", "learning", "efficiency"};

// Always yields at least one part. Empty text gives one empty part, and "a,,b" gives "a", "", "b";
// the callers skip the empty ones.
std::vector<std::string_view> split(std::string_view text, char sep) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        size_t end = text.find(sep, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// A linear exact-match search, used to drop repeated goals and focus keys.
bool contains(const std::vector<std::string>& list, std::string_view s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

std::string join(const std::vector<std::string>& parts, std::string_view sep) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += sep;
        out += parts[i];
    }
    return out;
}

}  // namespace

core::Result<AiPersonalizationRow, std::string> normalize_personalization(const AiPersonalizationRow& input) {
    AiPersonalizationRow out;
    out.enabled = input.enabled;
    out.role = core::trim(input.role);
    // The limit applies to the trimmed role, as counted by core::char_count.
    if (core::char_count(out.role) > kMaxChars) return core::Err{std::string("ai_personalization.role_too_long")};

    // A carriage return before a line feed is part of the line break, and
    // trimming removes it with the other white space.
    std::vector<std::string> goals;
    for (std::string_view line : split(input.goals, '\n')) {
        std::string goal = core::trim(line);
        // Blank lines and exact repeats (after trimming) are skipped before the length check, so a
        // repeated goal is never measured twice.
        if (goal.empty() || contains(goals, goal)) continue;
        if (core::char_count(goal) > kMaxChars) return core::Err{std::string("ai_personalization.goal_too_long")};
        goals.push_back(std::move(goal));
    }
    // The count is taken after repeats are removed: "a\na\nb\nc" keeps three goals and passes,
    // while four distinct goals fail. A too-long goal is reported before a too-many error.
    if (goals.size() > kMaxGoals) return core::Err{std::string("ai_personalization.too_many_goals")};

    bool known_tone = std::find(kTones.begin(), kTones.end(), input.tone) != kTones.end();
    // An unknown tone is not an error; it silently becomes "encouraging".
    out.tone = known_tone ? input.tone : "encouraging";

    std::vector<std::string> focus;
    for (std::string_view piece : split(input.focus, ',')) {
        std::string key = core::trim(piece);
        if (key.empty() || contains(focus, key)) continue;
        // Unknown keys are dropped silently: " quality, speed,quality " keeps only "quality".
        if (std::find(kFocusKeys.begin(), kFocusKeys.end(), key) == kFocusKeys.end()) continue;
        focus.push_back(std::move(key));
    }

    // NaN fails both comparisons.
    if (!(input.temperature >= 0.0 && input.temperature <= 2.0))
        return core::Err{std::string("ai_personalization.temperature_out_of_range")};
    out.temperature = input.temperature;
    // The stored goals are rejoined with "\n", so they carry no carriage returns, blank lines or
    // repeats.
    out.goals = join(goals, "\n");
    out.focus = join(focus, ",");
    return out;
}

std::optional<AiPersonalizationRow> load_personalization(sqlite::Connection& conn, std::string_view email) {
    auto st = conn.prepare(
        "SELECT enabled, role, goals, tone, focus, temperature\n"
        "         FROM ai_personalization WHERE email = ?1");
    st.bind_all(email);
    // No row gives nullopt. Only the first row is read; the upsert's ON CONFLICT(email) keeps one
    // row per address.
    if (!st.step()) return std::nullopt;
    AiPersonalizationRow row;
    // Any nonzero value loads as enabled.
    row.enabled = st.integer("enabled") != 0;
    row.role = st.text("role");
    row.goals = st.text("goals");
    row.tone = st.text("tone");
    row.focus = st.text("focus");
    row.temperature = st.real("temperature");
    return row;
}

core::Status<std::string> save_personalization(sqlite::Connection& conn, std::string_view email,
                                               const AiPersonalizationRow& input) {
    auto normalized = normalize_personalization(input);
    // A validation failure returns its code before any SQL runs.
    if (!normalized) return core::Err{normalized.error()};
    const AiPersonalizationRow& row = normalized.value();
    // Only sqlite::Error is turned into an error text. Each save stamps updated_at with
    // core::now_iso(), and a conflict on email overwrites every column.
    try {
        conn.prepare(
                "INSERT INTO ai_personalization\n"
                "           (email, enabled, role, goals, tone, focus, temperature, updated_at)\n"
                "         VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)\n"
                "         ON CONFLICT(email) DO UPDATE SET\n"
                "           enabled = excluded.enabled,\n"
                "           role = excluded.role,\n"
                "           goals = excluded.goals,\n"
                "           tone = excluded.tone,\n"
                "           focus = excluded.focus,\n"
                "           temperature = excluded.temperature,\n"
                "           updated_at = excluded.updated_at")
            .bind_all(email, row.enabled, row.role, row.goals, row.tone, row.focus, row.temperature,
                      core::now_iso())
            .run();
    } catch (const sqlite::Error& e) {
        return core::Err{std::string(e.what())};
    }
    return core::Unit{};
}

}  // namespace commands::ai_personalization
