#pragma once
// The 27 built-in achievements: what each measures, where it unlocks, and
// how it is shown. Definition order is evaluation, event and list order.
#include <array>
#include <cstdint>
#include <string_view>

namespace achievements {

enum class Kind : uint8_t { Count, Hours, Days, Score, Reviews, Binary };
enum class Category : uint8_t { Start, Milestone, Habit, Depth };

// The statistic an achievement compares with its threshold.
enum class Metric : uint8_t {
    DoneTasks,
    WeightedMinutes,
    DoneCritical,
    DoneImportantOrCritical,
    LiveProjects,
    CoreProjects,
    ReviewCount,
    StreakDays,
    BestDayMinutes,
};
inline constexpr size_t kMetricCount = 9;

struct Def {
    std::string_view id;
    std::string_view icon;
    Metric metric;
    // Unlocks when the metric is >= threshold ("> 0" on counts is ">= 1").
    double threshold;
    Kind kind;
    Category category;
};

inline constexpr size_t kDefCount = 27;
extern const std::array<Def, kDefCount> kDefs;

std::string_view kind_name(Kind k);
std::string_view category_name(Category c);
const Def* find_def(std::string_view id);

}  // namespace achievements
