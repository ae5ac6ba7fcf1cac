#pragma once
// Semantic versions (MAJOR.MINOR.PATCH[-PRE][+BUILD]) with the precedence
// rules of semver 2.0: a pre-release sorts below its release, numeric
// identifiers compare as numbers and below alphanumeric ones, build metadata
// is ignored.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace updater {

struct Version {
    uint64_t major = 0, minor = 0, patch = 0;
    std::vector<std::string> pre;  // dot-separated identifiers
    std::string build;

    // A leading "v" is accepted. nullopt when the text is not a version.
    static std::optional<Version> parse(std::string_view text);
    std::string to_string() const;
};

std::strong_ordering operator<=>(const Version& a, const Version& b);
inline bool operator==(const Version& a, const Version& b) { return (a <=> b) == 0; }

}  // namespace updater
