/*
 * Computes the work statistics behind the achievements from the tasks, projects and
 * analysis_reports tables, counting each one only as far as its cap requires. collect_stats picks
 * one of two strategies. If any task statistic must be exact, a single grouped scan_days pass
 * fills every task figure and the set of work days, and the streak is taken from that set.
 * Otherwise each capped task statistic gets its own bounded query: count_done,
 * weighted_minutes_up_to, a stopping scan_days, or streak_in_db. Project and review counts are
 * read exactly whenever they are asked for.
 */
#include "achievements/stats.hpp"

#include <chrono>
#include <cmath>
#include <fmt/format.h>
#include <optional>
#include <set>

#include "core/clock.hpp"

namespace achievements {

namespace {

// A done task's weighted minutes: score times the value multiplier, 1.0 for
// any value text outside the three.
double multiplier(const std::string& value) {
    if (value == "important") return 1.5;
    if (value == "critical") return 2.0;
    return 1.0;
}
// The SQL twin of multiplier applied to score. The two must give the same weight, because
// weighted_minutes_up_to sums weights in SQL while scan_days multiplies them in C++.
constexpr const char* kWeight =
    "score * CASE value WHEN 'important' THEN 1.5 WHEN 'critical' THEN 2.0 ELSE 1.0 END";

// The queries below read idx_tasks_status_value and idx_tasks_status_day
// (covering, created with the schema), never the table itself.

int64_t as_limit(double cap) { return static_cast<int64_t>(std::ceil(cap)); }

// Only an infinite cap asks for an exact value; any finite cap, however large, still lets the
// bounded queries stop early.
bool exact(double cap) { return std::isinf(cap); }

// The inner LIMIT stops reading at ceil(cap) rows, so with cap 2.5 and 100 matching tasks the
// result is 3. value_filter is spliced into the SQL text as is, so it is either empty or a whole
// condition beginning with " AND".
int64_t count_done(sqlite::Connection& conn, const char* value_filter, double cap) {
    auto st = conn.prepare(fmt::format(
        "SELECT COUNT(*) FROM (SELECT 1 FROM tasks WHERE status = 'done'{} LIMIT ?1)", value_filter));
    st.bind(1, as_limit(cap));
    st.step();
    return st.integer(0);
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
    // The bounded sum is final once it reaches the cap, or when fewer rows than the limit exist,
    // since then every row was summed. Example: cap 10 reads 10 rows, and weights of 1.5 give 15
    // >= 10, returned as is.
    if (sum >= cap || rows < limit) return sum;
    auto all = conn.prepare(
        fmt::format("SELECT TOTAL({}) FROM tasks WHERE status = 'done' AND completed_at IS NOT NULL", kWeight));
    all.step();
    return all.real(0);
}

// One pass over the done tasks grouped by completion day and value, in
// index order. With `all` set it fills every task statistic exactly and
// collects the day texts; otherwise it only looks for the best day and stops
// once that reaches `best_cap`.
void scan_days(sqlite::Connection& conn, bool all, double best_cap, Stats& s, std::set<std::string>* days) {
    auto st = conn.prepare(
        "SELECT substr(completed_at, 1, 10), value, COUNT(*), TOTAL(score) FROM tasks WHERE status = 'done'"
        " GROUP BY substr(completed_at, 1, 10), value");
    // Starts empty so the first dated row always differs from it and opens a new day.
    std::optional<std::string> day;
    double day_sum = 0;
    while (st.step()) {
        std::string value = st.text(1);
        int64_t n = st.integer(2);
        // Totals are added before the NULL-day skip below, so undated done tasks still count
        // toward them.
        if (all) {
            s.done_tasks += n;
            if (value == "critical") s.done_critical += n;
            if (value == "critical" || value == "important") s.done_important_or_critical += n;
        }
        // Done tasks without a completion time count, but weigh nothing.
        if (st.is_null(0)) continue;
        std::string text = st.text(0);
        if (day != text) {
            day = text;
            day_sum = 0;
            if (days) days->insert(text);
        }
        // A group's TOTAL(score) times its value's multiplier. Three critical tasks scoring 10, 20
        // and 30 give 60 * 2.0 = 120.
        double weight = st.real(3) * multiplier(value);
        day_sum += weight;
        if (all) s.weighted_minutes += weight;
        // Consecutive groups with the same day text add into day_sum, which resets when the text
        // changes. The best is checked after each group, so the bounded pass can stop before a
        // day's remaining value groups are added.
        if (day_sum > s.best_day_minutes) s.best_day_minutes = day_sum;
        if (!all && s.best_day_minutes >= best_cap) break;
    }
}

int64_t count_rows(sqlite::Connection& conn, const char* sql) { return conn.query_int(sql); }

using Date = std::chrono::year_month_day;

// tm_year counts from 1900 and tm_mon from 0, hence the offsets.
Date today() {
    std::tm tm = core::local_tm(core::now());
    return Date{std::chrono::year{tm.tm_year + 1900}, std::chrono::month{static_cast<unsigned>(tm.tm_mon + 1)},
                std::chrono::day{static_cast<unsigned>(tm.tm_mday)}};
}

// Zero-padded year-month-day text, compared against substr(completed_at, 1, 10) and the collected
// day texts.
std::string day_text(Date d) {
    return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(d.year()), static_cast<unsigned>(d.month()),
                       static_cast<unsigned>(d.day()));
}

// Goes through sys_days, so the first of a month steps back to the last day of the previous month,
// and the same holds across years.
Date previous(Date d) { return Date{std::chrono::sys_days{d} - std::chrono::days{1}}; }

// One prepared statement is reset and rebound for each day; compute_streak makes at most cap + 1
// lookups.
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

// BestDayMinutes leaves the switch and reaches the final return, which also answers any value
// outside the enumerators.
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

// Trace: today has no work, while yesterday and the day before do and the day before that does
// not. The start moves to yesterday and the count is 2. With no work today or yesterday, the
// result is 0.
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
    // If any one of these six caps is exact, the full scan fills all six task figures exactly,
    // including those whose caps are finite or zero.
    bool all = exact(cap(Metric::DoneTasks)) || exact(cap(Metric::DoneCritical)) ||
               exact(cap(Metric::DoneImportantOrCritical)) || exact(cap(Metric::WeightedMinutes)) ||
               exact(cap(Metric::BestDayMinutes)) || exact(cap(Metric::StreakDays));
    if (all) {
        std::set<std::string> days;
        scan_days(conn, true, kExact, s, &days);
        // The streak is taken from the collected day set with no further queries, and with no cap.
        s.streak_days = compute_streak([&](const std::string& d) { return days.count(d) != 0; });
    } else {
        // A zero cap skips the query and leaves the field at 0.
        if (double c = cap(Metric::DoneTasks); c > 0) s.done_tasks = count_done(conn, "", c);
        if (double c = cap(Metric::DoneCritical); c > 0)
            s.done_critical = count_done(conn, " AND value = 'critical'", c);
        if (double c = cap(Metric::DoneImportantOrCritical); c > 0)
            s.done_important_or_critical = count_done(conn, " AND value IN ('important','critical')", c);
        if (double c = cap(Metric::WeightedMinutes); c > 0) s.weighted_minutes = weighted_minutes_up_to(conn, c);
        if (double c = cap(Metric::BestDayMinutes); c > 0) scan_days(conn, false, c, s, nullptr);
        // The cap is rounded up, so a cap of 6.2 counts at most 7 days.
        if (double c = cap(Metric::StreakDays); c > 0) s.streak_days = streak_in_db(conn, as_limit(c));
    }
    // These counts have no bounded form: any positive cap reads the exact count.
    if (cap(Metric::LiveProjects) > 0)
        s.live_projects = count_rows(conn, "SELECT COUNT(*) FROM projects WHERE status = 'live'");
    if (cap(Metric::CoreProjects) > 0)
        s.core_projects = count_rows(conn, "SELECT COUNT(*) FROM projects WHERE is_core = 1");
    if (cap(Metric::ReviewCount) > 0) s.review_count = count_rows(conn, "SELECT COUNT(*) FROM analysis_reports");
    return s;
}

// An infinite cap on every metric always takes the full-scan branch.
Stats collect_stats(sqlite::Connection& conn) {
    Caps all;
    all.fill(kExact);
    return collect_stats(conn, all);
}

}  // namespace achievements
