#pragma once
// Task value classes with their multipliers, and the texts of scores and
// work time (a weighted score counts as minutes; a working day is 480).
#include <optional>
#include <string>
#include <string_view>

#include "json/decode.hpp"

namespace scoring {

enum class TaskValue { Normal, Important, Critical };

inline constexpr std::string_view kValueTexts[] = {"normal", "important", "critical"};
inline constexpr double kMultipliers[] = {1.0, 1.5, 2.0};

inline std::string_view value_text(TaskValue v) { return kValueTexts[static_cast<int>(v)]; }
inline double multiplier(TaskValue v) { return kMultipliers[static_cast<int>(v)]; }

// Exact, case-sensitive match of the whole text; anything else is none.
std::optional<TaskValue> parse_value(std::string_view text);

// Integral values as integers ("3"), others with one decimal ("4.5").
std::string fmt_score(double x);

// Minutes as "1天1小时5分" / "1d 1h 5min".
std::string fmt_work_hours(double minutes);
std::string fmt_work_hours_en(double minutes);

}  // namespace scoring

namespace json {
// A value text as a string, or as an object with the text as its only key.
template <>
struct Decode<scoring::TaskValue> {
    static scoring::TaskValue get(const Node& n);
};
}  // namespace json
