/*
 * Checks Unicode-aware trimming and counting, local-offset timestamps and the UUID format.
 */
#include <gtest/gtest.h>

#include "core/clock.hpp"
#include "core/text.hpp"
#include "core/uuid.hpp"
#include "support/clock.hpp"

// Trim strips Unicode white space such as U+3000, no-break space and em space. char_count counts
// code points, so the eight bytes of 中文ab count as 4.
TEST(Text, TrimUsesUnicodeWhiteSpace) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"  a b  ", "a b"},
        {"\u3000任务\u3000", "任务"},
        {"\t\n\u00a0x\u2003", "x"},
        {"\u200b", "\u200b"},  // zero-width space is not white space
        {"   ", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(core::trim(c.in), c.out) << c.in;
    EXPECT_TRUE(core::is_blank("\u3000 \n"));
    EXPECT_EQ(core::char_count("中文ab"), 4u);
}

TEST(Clock, TimeStampsUseTheLocalOffset) {
    struct Case {
        const char* zone;
        const char* expected;
    } cases[] = {
        {"Asia/Shanghai", "2025-03-01T09:15:02+08:00"},
        {"UTC", "2025-03-01T01:15:02+00:00"},
        {"America/St_Johns", "2025-02-28T21:45:02-03:30"},
    };
    // 2025-03-01T01:15:02Z
    auto t = std::chrono::system_clock::from_time_t(1740791702);
    // ZoneGuard sets the zone for one case only. The half-hour offset of St_Johns moves the same
    // instant back to the previous day.
    for (const auto& c : cases) {
        testing_support::ZoneGuard zone(c.zone);
        EXPECT_EQ(core::format_iso(t), c.expected);
    }
}

TEST(Uuid, IsLowerCaseVersionFour) {
    std::string id = core::new_uuid();
    ASSERT_EQ(id.size(), 36u);
    // Index 14 holds the version digit in the 8-4-4-4-12 layout.
    EXPECT_EQ(id[14], '4');
    EXPECT_NE(id, core::new_uuid());
    for (char c : id) EXPECT_FALSE(c >= 'A' && c <= 'Z');
}
