/*
 * Converts between task value classes and their stored texts, and turns scores and minute counts
 * into display text. parse_value and the JSON decoder both look values up in kValueTexts, whose
 * positions follow the TaskValue order. work_text splits a minute count into 480-minute days,
 * hours and minutes, and the Chinese and English formatters call it with their own unit patterns.
 * saturate clamps doubles into int64_t for both formatting paths.
 */
#include "core/scoring.hpp"

#include <cmath>
#include <cstdint>
#include <fmt/format.h>
#include <limits>
#include <vector>

namespace scoring {

std::optional<TaskValue> parse_value(std::string_view text) {
    // The position i is cast straight to the enum, so kValueTexts must stay in TaskValue order.
    for (int i = 0; i < 3; ++i)
        if (kValueTexts[i] == text) return static_cast<TaskValue>(i);
    return std::nullopt;
}

namespace {

// NaN maps to 0, and in-range values truncate toward zero: 3.9 gives 3, and -2^63 itself still
// fits.
int64_t saturate(double x) {
    // 2^63 is exactly representable; everything at or above it saturates.
    constexpr double kLimit = 9223372036854775808.0;
    if (std::isnan(x)) return 0;
    if (x >= kLimit) return std::numeric_limits<int64_t>::max();
    if (x < -kLimit) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(x);
}

struct Units {
    const char* day;
    const char* hour;
    const char* minute;
    const char* joiner;
};

// Example: 545 minutes leaves rest 65, so one day, one hour and 5 minutes, shown as 1天1小时5分 or 1d
// 1h 5min. An input of 480 gives only the day part.
std::string work_text(double x, const Units& u) {
    double r = std::round(x);  // halves away from zero
    int64_t m = (std::isnan(r) || r < 0) ? 0 : saturate(r);
    int64_t rest = m % 480;
    std::vector<std::string> parts;
    if (m >= 480) parts.push_back(fmt::format(fmt::runtime(u.day), m / 480));
    if (rest >= 60) parts.push_back(fmt::format(fmt::runtime(u.hour), rest / 60));
    if (m % 60 > 0) parts.push_back(fmt::format(fmt::runtime(u.minute), m % 60));
    // When every unit is zero, as for 0.4, which rounds to 0, the minute pattern shows 0.
    if (parts.empty()) return fmt::format(fmt::runtime(u.minute), 0);
    return fmt::format("{}", fmt::join(parts, u.joiner));
}

}  // namespace

std::string fmt_score(double x) {
    // Infinity and NaN make this difference NaN, so they take the one-decimal branch.
    if (x - std::trunc(x) == 0) return fmt::format("{}", saturate(x));
    return fmt::format("{:.1f}", x);
}

std::string fmt_work_hours(double minutes) { return work_text(minutes, {"{}天", "{}小时", "{}分", ""}); }

std::string fmt_work_hours_en(double minutes) { return work_text(minutes, {"{}d", "{}h", "{}min", " "}); }

}  // namespace scoring

namespace json {

scoring::TaskValue Decode<scoring::TaskValue>::get(const Node& n) {
    static const std::vector<std::string_view> names(std::begin(scoring::kValueTexts),
                                                     std::end(scoring::kValueTexts));
    if (n.type == Node::Type::Object) {
        if (n.object.size() != 1) invalid_value(n, "map with a single key");
        const Member& m = n.object.front();
        Node key;
        key.type = Node::Type::String;
        key.string = m.key;
        key.end = m.key_end;
        auto v = static_cast<scoring::TaskValue>(decode_variant(key, names));
        // The key is decoded first, so an unknown text is reported ahead of a non-null value.
        if (!m.value.is_null()) invalid_type(m.value, "unit variant");
        return v;
    }
    return static_cast<scoring::TaskValue>(decode_variant(n, names));
}

}  // namespace json
