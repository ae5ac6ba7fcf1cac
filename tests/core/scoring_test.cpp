/*
 * Checks value parsing and multipliers, score formatting, work-time text in Chinese and English,
 * and JSON decoding of task values together with its error messages.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/scoring.hpp"

namespace {

using scoring::TaskValue;

TEST(Scoring, ParseValueIsExact) {
    EXPECT_EQ(scoring::parse_value("normal"), TaskValue::Normal);
    EXPECT_EQ(scoring::parse_value("important"), TaskValue::Important);
    EXPECT_EQ(scoring::parse_value("critical"), TaskValue::Critical);
    for (const char* bad : {"Normal", " normal", "normal ", "", "CRITICAL"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(scoring::parse_value(bad));
    }
    // These fix the multipliers: important is 1.5 and critical is 2.
    EXPECT_EQ(3 * scoring::multiplier(TaskValue::Important), 4.5);
    EXPECT_EQ(2 * scoring::multiplier(TaskValue::Critical), 4.0);
}

TEST(Scoring, FmtScore) {
    // Whole values print without a decimal and others with one digit. -0 prints as 0, and values
    // beyond the 64-bit integer range are clamped to its limits. 0.35 gives 0.3 because its double
    // lies just below 0.35, and 7.96 rounds to 8.0 but keeps the decimal.
    const std::pair<double, const char*> cases[] = {
        {3.0, "3"},   {-2.0, "-2"}, {4.5, "4.5"}, {-0.0, "0"},  {1e20, "9223372036854775807"},
        {-1e20, "-9223372036854775808"}, {0.35, "0.3"}, {7.96, "8.0"}, {0, "0"},
    };
    for (auto [x, want] : cases) {
        SCOPED_TRACE(x);
        EXPECT_EQ(scoring::fmt_score(x), want);
    }
}

TEST(Scoring, WorkHoursInBothLanguages) {
    struct Case {
        double minutes;
        const char* zh;
        const char* en;
    };
    // Minutes are first rounded to the nearest whole minute, so 59.5 becomes one hour. A day is
    // 480 minutes, and zero parts are left out, as in 500 = 1 day 20 minutes. Negative or NaN
    // input gives zero.
    const Case cases[] = {
        {0, "0分", "0min"},
        {45, "45分", "45min"},
        {59.49, "59分", "59min"},
        {59.5, "1小时", "1h"},
        {61, "1小时1分", "1h 1min"},
        {479, "7小时59分", "7h 59min"},
        {480, "1天", "1d"},
        {500, "1天20分", "1d 20min"},
        {540, "1天1小时", "1d 1h"},
        {545, "1天1小时5分", "1d 1h 5min"},
        {960, "2天", "2d"},
        {1000, "2天40分", "2d 40min"},
        {-30, "0分", "0min"},
        {-0.4, "0分", "0min"},
        {NAN, "0分", "0min"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minutes);
        EXPECT_EQ(scoring::fmt_work_hours(c.minutes), c.zh);
        EXPECT_EQ(scoring::fmt_work_hours_en(c.minutes), c.en);
    }
}

TEST(Scoring, ValueDecodesFromStringOrSingleKeyObject) {
    EXPECT_EQ(json::from_text<TaskValue>(R"("critical")"), TaskValue::Critical);
    EXPECT_EQ(json::from_text<TaskValue>(R"({"important":null})"), TaskValue::Important);
    // Decoding accepts a plain string or a map with one key whose value is null; each error text
    // must match exactly.
    const std::pair<const char*, const char*> errors[] = {
        {R"("urgent")", "unknown variant `urgent`, expected one of `normal`, `important`, `critical`"},
        {R"({"normal":1})", "invalid type: integer `1`, expected unit variant"},
        {R"({})", "invalid value: map, expected map with a single key"},
        {R"(3)", "invalid type: integer `3`, expected string or map"},
    };
    for (auto [text, want] : errors) {
        SCOPED_TRACE(text);
        try {
            json::Node n = json::parse(text);
            json::drop_positions(n);
            json::decode<TaskValue>(n);
            ADD_FAILURE() << "decoded";
        } catch (const json::Error& e) {
            EXPECT_EQ(e.what(), std::string(want));
        }
    }
}

}  // namespace
