/*
 * Defines the fixed table of achievement definitions, with lookups that find one by id and turn
 * its kind and category into names. Each definition pairs a metric with a threshold, and the table
 * order is the order in which all 27 are evaluated and listed.
 */
#include "achievements/catalogue.hpp"

namespace achievements {

namespace {
using K = Kind;
using C = Category;
using M = Metric;
}  // namespace

// Hours thresholds are in weighted minutes, 60 per hour: ten_hours is 600 and thousand_hours
// 60000. Binary entries unlock at 1, and Days entries count streak days.
const std::array<Def, kDefCount> kDefs{{
    {"first_task", "\U0001F680", M::DoneTasks, 1, K::Count, C::Start},
    {"ten_tasks", "\u2728", M::DoneTasks, 10, K::Count, C::Start},
    {"one_hour", "\U0001F550", M::WeightedMinutes, 60, K::Hours, C::Start},
    {"first_critical", "\U0001F3AF", M::DoneCritical, 1, K::Binary, C::Start},
    {"first_live", "\U0001F6EB", M::LiveProjects, 1, K::Binary, C::Start},
    {"first_review", "\U0001F50D", M::ReviewCount, 1, K::Binary, C::Start},
    {"streak_3", "\U0001F331", M::StreakDays, 3, K::Days, C::Start},
    {"fifty_tasks", "\U0001F4DA", M::DoneTasks, 50, K::Count, C::Milestone},
    {"hundred_tasks", "\U0001F4AF", M::DoneTasks, 100, K::Count, C::Milestone},
    {"ten_hours", "\U0001F559", M::WeightedMinutes, 600, K::Hours, C::Milestone},
    {"fifty_hours", "\u23F3", M::WeightedMinutes, 3000, K::Hours, C::Milestone},
    {"hundred_hours", "\U0001F570\uFE0F", M::WeightedMinutes, 6000, K::Hours, C::Milestone},
    {"ten_reviews", "\U0001F916", M::ReviewCount, 10, K::Reviews, C::Milestone},
    {"fifty_reviews", "\U0001F4C8", M::ReviewCount, 50, K::Reviews, C::Milestone},
    {"fifty_important", "\U0001F31F", M::DoneImportantOrCritical, 50, K::Count, C::Milestone},
    {"five_live", "\U0001F680", M::LiveProjects, 5, K::Count, C::Milestone},
    {"first_core", "\u2B50", M::CoreProjects, 1, K::Binary, C::Milestone},
    {"streak_5", "\U0001F525", M::StreakDays, 5, K::Days, C::Habit},
    {"day_480", "\u26A1", M::BestDayMinutes, 480, K::Score, C::Habit},
    {"day_576", "\U0001F30A", M::BestDayMinutes, 576, K::Score, C::Habit},
    {"day_720", "\u2600\uFE0F", M::BestDayMinutes, 720, K::Score, C::Habit},
    {"day_960", "\U0001F3C3", M::BestDayMinutes, 960, K::Score, C::Habit},
    {"five_hundred_tasks", "\U0001F3C5", M::DoneTasks, 500, K::Count, C::Depth},
    {"thousand_tasks", "\U0001F451", M::DoneTasks, 1000, K::Count, C::Depth},
    {"five_hundred_hours", "\U0001F5FB", M::WeightedMinutes, 30000, K::Hours, C::Depth},
    {"thousand_hours", "\U0001F3D4\uFE0F", M::WeightedMinutes, 60000, K::Hours, C::Depth},
    {"hundred_reviews", "\U0001F9E0", M::ReviewCount, 100, K::Reviews, C::Depth},
}};

// Every path returns a name: the last enumerator breaks out to the final return, which also
// catches any value outside the enumeration.
std::string_view kind_name(Kind k) {
    switch (k) {
        case Kind::Count: return "count";
        case Kind::Hours: return "hours";
        case Kind::Days: return "days";
        case Kind::Score: return "score";
        case Kind::Reviews: return "reviews";
        case Kind::Binary: break;
    }
    return "binary";
}

// As in kind_name, Depth and any unlisted value fall through to the final return.
std::string_view category_name(Category c) {
    switch (c) {
        case Category::Start: return "start";
        case Category::Milestone: return "milestone";
        case Category::Habit: return "habit";
        case Category::Depth: break;
    }
    return "depth";
}

// Linear search through the 27 entries. The ids are distinct, so the first match is the only one,
// and an unknown id gives nullptr.
const Def* find_def(std::string_view id) {
    for (const auto& d : kDefs)
        if (d.id == id) return &d;
    return nullptr;
}

}  // namespace achievements
