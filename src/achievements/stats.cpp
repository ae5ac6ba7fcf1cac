#include "achievements/stats.hpp"

#include <chrono>
#include <cmath>
#include <fmt/format.h>

#include "core/clock.hpp"

namespace achievements {

namespace {

// A done task's weighted minutes: score times the value multiplier, 1.0 for
// any value text outside the three.
constexpr const char* kWeight =
    "score * CASE value WHEN 'important' THEN 1.5 WHEN 'critical' THEN 2.0 ELSE 1.0 END";

// The queries below lean on idx_tasks_status_value and idx_tasks_status_day
// (covering, created with the schema) so that none reads the table itself.

int64_t as_limit(double cap) { return static_cast<int64_t>(std::ceil(cap)); }

bool exact(double cap) { return std::isinf(cap); }

int64_t count_done(sqlite::Connection& conn, const char* value_filter, double cap) {
    auto st = conn.prepare(fmt::format(
        "SELECT COUNT(*) FROM (SELECT 1 FROM tasks WHERE status = 'done'{} LIMIT ?1)", value_filter));
    st.bind(1, as_limit(cap));
    st.step();
    return st.integer(0);
}

void count_done_by_value(sqlite::Connection& conn, Stats& s) {
    auto st = conn.prepare("SELECT value, COUNT(*) FROM tasks WHERE status = 'done' GROUP BY value");
    while (st.step()) {
        std::string value = st.text(0);
        int64_t n = st.integer(1);
        s.done_tasks += n;
        if (value == "critical") s.done_critical += n;
        if (value == "critical" || value == "important") s.done_important_or_critical += n;
    }
}

// Sum of the weights of done tasks with a completion time, read until it
// reaches `cap`. Every weight is at least 1 (score > 0, multiplier >= 1), so
// the first ceil(cap) rows decide; the full sum is the fallback should a
// smaller weight ever appear.
double weighted_minutes_up_to(sqlite::Connection& conn, double cap) {
    auto st = conn.prepare(fmt::format(
        "SELECT COUNT(*), TOTAL(w) FROM (SELECT {} AS w FROM tasks "
        "WHERE status = 'done' AND completed_at IS NOT NULL LIMIT ?1)",
        kWeight));
    int64_t limit = as_limit(cap);
    st.bind(1, limit);
    st.step();
    int64_t rows = st.integer(0);
    double sum = st.real(1);
    if (sum >= cap || rows < limit) return sum;
    auto all = conn.prepare(
        fmt::format("SELECT TOTAL({}) FROM tasks WHERE status = 'done' AND completed_at IS NOT NULL", kWeight));
    all.step();
    return all.real(0);
}

// Per-day sums of weights, one row a day text. Fills the best day (stopping
// once it reaches `best_cap`) and, when `total` is given, the sum of all days.
void scan_days(sqlite::Connection& conn, double best_cap, double* total, Stats& s) {
    auto st = conn.prepare(fmt::format(
        "SELECT TOTAL({}) FROM tasks WHERE status = 'done' AND completed_at IS NOT NULL "
        "GROUP BY substr(completed_at, 1, 10)",
        kWeight));
    while (st.step()) {
        double day = st.real(0);
        if (day > s.best_day_minutes) s.best_day_minutes = day;
        if (total) *total += day;
        else if (s.best_day_minutes >= best_cap) break;
    }
}

int64_t count_rows(sqlite::Connection& conn, const char* sql) { return conn.query_int(sql); }

using Date = std::chrono::year_month_day;

Date today() {
    std::tm tm = core::local_tm(core::now());
    return Date{std::chrono::year{tm.tm_year + 1900}, std::chrono::month{static_cast<unsigned>(tm.tm_mon + 1)},
                std::chrono::day{static_cast<unsigned>(tm.tm_mday)}};
}

std::string day_text(Date d) {
    return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(d.year()), static_cast<unsigned>(d.month()),
                       static_cast<unsigned>(d.day()));
}

Date previous(Date d) { return Date{std::chrono::sys_days{d} - std::chrono::days{1}}; }

int64_t streak_in_db(sqlite::Connection& conn, int64_t cap) {
    auto st = conn.prepare(
        "SELECT EXISTS (SELECT 1 FROM tasks WHERE status = 'done' AND substr(completed_at, 1, 10) = ?1)");
    return compute_streak(
        [&](const std::string& day) {
            st.reset();
            st.bind(1, day);
            st.step();
            return st.integer(0) != 0;
        },
        cap);
}

}  // namespace

double metric_value(const Stats& s, Metric m) {
    switch (m) {
        case Metric::DoneTasks: return static_cast<double>(s.done_tasks);
        case Metric::WeightedMinutes: return s.weighted_minutes;
        case Metric::DoneCritical: return static_cast<double>(s.done_critical);
        case Metric::DoneImportantOrCritical: return static_cast<double>(s.done_important_or_critical);
        case Metric::LiveProjects: return static_cast<double>(s.live_projects);
        case Metric::CoreProjects: return static_cast<double>(s.core_projects);
        case Metric::ReviewCount: return static_cast<double>(s.review_count);
        case Metric::StreakDays: return static_cast<double>(s.streak_days);
        case Metric::BestDayMinutes: break;
    }
    return s.best_day_minutes;
}

int64_t compute_streak(const std::function<bool(const std::string& day)>& has_work, int64_t cap) {
    Date day = today();
    if (!has_work(day_text(day))) day = previous(day);
    int64_t n = 0;
    while (n < cap && has_work(day_text(day))) {
        ++n;
        day = previous(day);
    }
    return n;
}

Stats collect_stats(sqlite::Connection& conn, const Caps& caps) {
    auto cap = [&](Metric m) { return caps[static_cast<size_t>(m)]; };
    Stats s;

    double done = cap(Metric::DoneTasks), critical = cap(Metric::DoneCritical),
           important = cap(Metric::DoneImportantOrCritical);
    if (exact(done) || exact(critical) || exact(important)) {
        count_done_by_value(conn, s);
    } else {
        if (done > 0) s.done_tasks = count_done(conn, "", done);
        if (critical > 0) s.done_critical = count_done(conn, " AND value = 'critical'", critical);
        if (important > 0)
            s.done_important_or_critical = count_done(conn, " AND value IN ('important','critical')", important);
    }
    if (cap(Metric::LiveProjects) > 0)
        s.live_projects = count_rows(conn, "SELECT COUNT(*) FROM projects WHERE status = 'live'");
    if (cap(Metric::CoreProjects) > 0)
        s.core_projects = count_rows(conn, "SELECT COUNT(*) FROM projects WHERE is_core = 1");
    if (cap(Metric::ReviewCount) > 0) s.review_count = count_rows(conn, "SELECT COUNT(*) FROM analysis_reports");

    double minutes = cap(Metric::WeightedMinutes), best = cap(Metric::BestDayMinutes);
    if (exact(minutes)) scan_days(conn, best, &s.weighted_minutes, s);
    else {
        if (minutes > 0) s.weighted_minutes = weighted_minutes_up_to(conn, minutes);
        if (best > 0) scan_days(conn, best, nullptr, s);
    }

    double streak = cap(Metric::StreakDays);
    if (streak > 0)
        s.streak_days = streak_in_db(conn, exact(streak) ? std::numeric_limits<int64_t>::max() : as_limit(streak));
    return s;
}

Stats collect_stats(sqlite::Connection& conn) {
    Caps all;
    all.fill(kExact);
    return collect_stats(conn, all);
}

}  // namespace achievements
