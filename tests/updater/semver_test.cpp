/*
 * Checks updater::Version parsing and ordering: ordering follows semantic-version precedence, a
 * "v" prefix and build metadata are ignored, and malformed strings are refused.
 */
#include <gtest/gtest.h>

#include "updater/semver.hpp"

using updater::Version;

TEST(Semver, OrdersByPrecedence) {
    // Each version is lower than the next.
    const char* ordered[] = {"0.4.9",       "0.5.0-alpha", "0.5.0-alpha.1", "0.5.0-alpha.beta", "0.5.0-beta.2",
                             "0.5.0-beta.11", "0.5.0-rc.1", "0.5.0-vel.1",  "0.5.0-vel.2",      "0.5.0",
                             "0.5.1",       "0.10.0",      "1.0.0"};
    // Only neighbours are compared, both ways. The list shows that "beta.2" is lower than
    // "beta.11" because numeric identifiers compare as numbers, and that "alpha" is lower than
    // "alpha.1" because a shorter identifier list ranks lower.
    for (size_t i = 0; i + 1 < std::size(ordered); ++i) {
        auto a = Version::parse(ordered[i]), b = Version::parse(ordered[i + 1]);
        ASSERT_TRUE(a && b) << ordered[i];
        EXPECT_LT(*a, *b) << ordered[i] << " < " << ordered[i + 1];
        EXPECT_GT(*b, *a);
    }
}

TEST(Semver, BuildMetadataAndPrefixDoNotCount) {
    // The "v" prefix and "+abc" are ignored for equality, and to_string reproduces a pre-release
    // version exactly.
    EXPECT_EQ(*Version::parse("v1.2.3+abc"), *Version::parse("1.2.3"));
    EXPECT_EQ(Version::parse("0.5.0-vel.1")->to_string(), "0.5.0-vel.1");
}

TEST(Semver, RefusesMalformedVersions) {
    // Refused are too few or too many parts, leading zeros in numeric parts ("01", "-01"), empty
    // identifiers ("-", "..", a bare "+") and characters outside the identifier set ("x", "_").
    for (const char* bad : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "1.2.3-", "1.2.3-a..b", "1.2.3-01",
                            "1.2.3+", "1.2.3-a_b"}) {
        EXPECT_FALSE(Version::parse(bad)) << bad;
    }
}
