// Launch, unlaunch, archive, reactivate, launch date and core mark.
#include <charconv>
#include <chrono>
#include <fmt/format.h>

#include "achievements/evaluate.hpp"
#include "commands/projects/projects.hpp"
#include "commands/with_lock.hpp"
#include "core/text.hpp"

namespace commands::projects {

namespace {

using Kind = ProjectError::Kind;

core::Err<ProjectError> fail(Kind k) { return core::Err{ProjectError{k, {}}}; }

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Reads an unsigned number of at most `max_digits` digits (0: any number),
// skipping white space before it.
std::optional<int64_t> read_number(std::string_view& s, size_t max_digits) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    size_t n = 0;
    while (n < s.size() && s[n] >= '0' && s[n] <= '9') ++n;
    // No digits, or more digits than allowed, is refused: with a limit of 4, "12345" fails.
    // from_chars still refuses a value too big for int64_t.
    if (n == 0 || (max_digits && n > max_digits)) return std::nullopt;
    int64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + n, v);
    if (ec != std::errc{}) return std::nullopt;
    // Only an accepted number is consumed from s.
    s.remove_prefix(n);
    return v;
}

bool take(std::string_view& s, char c) {
    if (s.empty() || s.front() != c) return false;
    s.remove_prefix(1);
    return true;
}

// Runs the body on the project when it exists; the result is re-read and
// carries its total.
template <class F>
ProjectResult on_project(db::Db& db, const std::string& id, F&& body) {
    // Lookup, body and re-read run in one with_lock call. The body returns kAccepted to go on, or
    // a ProjectError that becomes the result. The returned project carries its recomputed total.
    return with_lock<ProjectError>(db, [&](sqlite::Connection& conn) -> ProjectResult {
        auto p = get_project(conn, id);
        if (!p) return fail(Kind::NotFound);
        if (auto e = body(conn, *p)) return core::Err{*e};
        auto out = get_project(conn, id);
        // The row was found above in this same call, so losing it is thrown as a logic error
        // rather than returned.
        if (!out) throw std::logic_error("project vanished under the lock");
        out->total_score = project_total(conn, id);
        return std::move(*out);
    });
}

using Refusal = std::optional<ProjectError>;
// An empty Refusal lets on_project re-read and return the project.
const Refusal kAccepted = std::nullopt;
Refusal refuse(Kind k) { return ProjectError{k, {}}; }

}  // namespace

// Accepts year-month-day with an unsigned year of up to four digits or a signed year of any
// length, and a month and day of one or two digits. White space is allowed before each number, and
// date.ok() refuses impossible days. For example, "12-3-4" gives "0012-03-04", "+12345-1-31" gives
// "+12345-01-31" and "-5-1-1" gives "-0005-01-01".
std::optional<std::string> normalise_launch_date(std::string_view text) {
    std::string trimmed = core::trim(text);
    std::string_view s = trimmed;
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    bool negative = false;
    bool signed_year = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        signed_year = true;
        s.remove_prefix(1);
    }
    auto y = read_number(s, signed_year ? 0 : 4);
    if (!y || !take(s, '-')) return std::nullopt;
    auto m = read_number(s, 2);
    if (!m || !take(s, '-')) return std::nullopt;
    auto d = read_number(s, 2);
    if (!d || !s.empty()) return std::nullopt;
    int64_t year = negative ? -*y : *y;
    // This range keeps the int cast and std::chrono::year valid.
    if (year < -32767 || year > 32767) return std::nullopt;
    std::chrono::year_month_day date{std::chrono::year{static_cast<int>(year)},
                                     std::chrono::month{static_cast<unsigned>(*m)},
                                     std::chrono::day{static_cast<unsigned>(*d)}};
    if (!date.ok()) return std::nullopt;
    if (year >= 0 && year <= 9999) return fmt::format("{:04}-{:02}-{:02}", year, *m, *d);
    return fmt::format("{:+05}-{:02}-{:02}", year, *m, *d);
}

// The date is checked before the lock, so a bad date reports InvalidLaunchDate even for a missing
// project. Without a date, the launch time is now.
ProjectResult launch_project(app::App& app, db::Db& db, const std::string& id, const std::optional<std::string>& date) {
    std::optional<std::string> launch_date;
    if (date) {
        launch_date = normalise_launch_date(*date);
        if (!launch_date) return fail(Kind::InvalidLaunchDate);
    }
    return on_project(db, id, [&](sqlite::Connection& conn, const Project& p) -> Refusal {
        if (p.status == ProjectStatus::Archived) return refuse(Kind::Archived);
        // Launching again changes nothing and runs no achievement check.
        if (p.status == ProjectStatus::Live) return kAccepted;  // keeps its launch date
        std::string now = db::now_iso();
        // launched_at gets the normalised date, or the same now stored in updated_at.
        conn.prepare("UPDATE projects SET status = 'live', launched_at = ?2, updated_at = ?3 WHERE id = ?1")
            .bind_all(id, launch_date.value_or(now), now)
            .run();
        // A failure here leaves the launch stored; the caller sees the error.
        achievements::evaluate_and_notify(app, conn);
        return kAccepted;
    });
}

// A live project goes back to active and loses its launch date. An active one is accepted
// unchanged, and an archived one is refused.
ProjectResult unlaunch_project(db::Db& db, const std::string& id) {
    return on_project(db, id, [&](sqlite::Connection& conn, const Project& p) -> Refusal {
        if (p.status == ProjectStatus::Archived) return refuse(Kind::Archived);
        if (p.status == ProjectStatus::Active) return kAccepted;
        conn.prepare("UPDATE projects SET status = 'active', launched_at = NULL, updated_at = ?2 WHERE id = ?1")
            .bind_all(id, db::now_iso())
            .run();
        return kAccepted;
    });
}

// archived_from_status records whether the project was active or live, so reactivate_project can
// restore it. archived_at and updated_at get the same time, and archiving twice changes nothing.
ProjectResult archive_project(db::Db& db, const std::string& id) {
    return on_project(db, id, [&](sqlite::Connection& conn, const Project& p) -> Refusal {
        if (p.status == ProjectStatus::Archived) return kAccepted;
        // The core mark and the launch date stay as they are.
        conn.prepare(
                "UPDATE projects SET status = 'archived', archived_at = ?2, archived_from_status = ?3, "
                "updated_at = ?2 WHERE id = ?1")
            .bind_all(id, db::now_iso(), status_text(p.status))
            .run();
        return kAccepted;
    });
}

ProjectResult reactivate_project(db::Db& db, const std::string& id) {
    return on_project(db, id, [&](sqlite::Connection& conn, const Project& p) -> Refusal {
        if (p.status != ProjectStatus::Archived) return kAccepted;
        // Any stored value other than "live", including none, restores to active.
        const char* target = p.archived_from_status == "live" ? "live" : "active";
        conn.prepare(
                "UPDATE projects SET status = ?2, archived_at = NULL, archived_from_status = NULL, updated_at = ?3 "
                "WHERE id = ?1")
            .bind_all(id, target, db::now_iso())
            .run();
        return kAccepted;
    });
}

// The date is normalised before the lock. Only live projects accept it; active ones refuse with
// NotLive.
ProjectResult set_launch_date(db::Db& db, const std::string& id, const std::string& date) {
    auto launch_date = normalise_launch_date(date);
    if (!launch_date) return fail(Kind::InvalidLaunchDate);
    return on_project(db, id, [&](sqlite::Connection& conn, const Project& p) -> Refusal {
        if (p.status == ProjectStatus::Archived) return refuse(Kind::Archived);
        if (p.status == ProjectStatus::Active) return refuse(Kind::NotLive);
        conn.prepare("UPDATE projects SET launched_at = ?2, updated_at = ?3 WHERE id = ?1")
            .bind_all(id, *launch_date, db::now_iso())
            .run();
        return kAccepted;
    });
}

// Clearing the mark needs only a non-archived project. Setting it passes for a project already
// marked, since its own row is excluded, and runs the achievement check each time it is set.
ProjectResult set_core_project(app::App& app, db::Db& db, const std::string& id, bool core) {
    return on_project(db, id, [&](sqlite::Connection& conn, const Project& p) -> Refusal {
        if (p.status == ProjectStatus::Archived) return refuse(Kind::Archived);
        if (!core) {
            conn.prepare("UPDATE projects SET is_core = 0, updated_at = ?2 WHERE id = ?1")
                .bind_all(id, db::now_iso())
                .run();
            return kAccepted;
        }
        // Any other core project blocks the mark, archived ones included.
        auto other = conn.prepare("SELECT name FROM projects WHERE is_core = 1 AND id != ?1");
        other.bind(1, id);
        // The blocking project's name goes into detail for display().
        if (other.step()) return ProjectError{Kind::CoreExists, other.text(0)};
        conn.prepare("UPDATE projects SET is_core = 1, updated_at = ?2 WHERE id = ?1")
            .bind_all(id, db::now_iso())
            .run();
        achievements::evaluate_and_notify(app, conn);
        return kAccepted;
    });
}

}  // namespace commands::projects
