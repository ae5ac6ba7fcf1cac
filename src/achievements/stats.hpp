#pragma once
// Work statistics the achievements are measured by, computed afresh from
// the database on every call. The caller holds the Db lock; nothing is
// written. Failures throw sqlite::Error.
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "achievements/catalogue.hpp"
#include "db/sqlite.hpp"

namespace achievements {

struct Stats {
    int64_t done_tasks = 0;
    double weighted_minutes = 0;
    int64_t done_critical = 0;
    int64_t done_important_or_critical = 0;
    int64_t live_projects = 0;
    int64_t core_projects = 0;
    int64_t review_count = 0;
    int64_t streak_days = 0;
    double best_day_minutes = 0;
};

double metric_value(const Stats& s, Metric m);

// How far each statistic is counted, by Metric: 0 skips it (it stays 0), a
// finite cap counts until the value is known to reach the cap (the result is
// then exact below the cap and at least the cap otherwise), infinity counts
// exactly. Conditions "value >= t" with t <= cap read such a record right.
using Caps = std::array<double, kMetricCount>;
inline constexpr double kExact = std::numeric_limits<double>::infinity();

Stats collect_stats(sqlite::Connection& conn, const Caps& caps);
// Every statistic exactly.
Stats collect_stats(sqlite::Connection& conn);

// The run of consecutive days with completed work that ends today, or
// yesterday when today has none yet; counting stops at `cap` days.
int64_t compute_streak(const std::function<bool(const std::string& day)>& has_work,
                       int64_t cap = std::numeric_limits<int64_t>::max());

}  // namespace achievements
