/*
 * Checks that valid UTF-8 passes through unchanged and that invalid bytes become U+FFFD.
 */
#include <gtest/gtest.h>

#include "core/text.hpp"

namespace {

TEST(SanitizeUtf8, KeepsValidTextAndReplacesBadBytes) {
    // Each offending byte gets its own replacement: a cut-off sequence leaves two, the surrogate
    // three and the overlong form two.
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"任务 ✓ 🚀", "任务 ✓ 🚀"},
        {"keep \xEF\xBF\xBD as is", "keep \xEF\xBF\xBD as is"},
        {"a\xFFz", "a\xEF\xBF\xBDz"},
        {"cut \xE4\xBB", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // an encoded surrogate
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong
        {"", ""},
    };
    for (const auto& [in, want] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(core::sanitize_utf8(in), want);
    }
}

}  // namespace
