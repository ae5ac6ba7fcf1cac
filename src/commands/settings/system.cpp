/*
 * Small commands that read only the process environment or the platform. They report whether
 * updates come through an AppImage, open a URL after checking its scheme, and turn the POSIX
 * locale variables into a language tag. Helpers in the anonymous namespace do the UTF-8 check, the
 * case-insensitive prefix match and the locale-to-tag conversion.
 */
#include "commands/settings/system.hpp"

#include <cstdlib>
#include <string_view>

#include "core/text.hpp"

namespace commands::settings {
namespace {

// The text counts as valid when sanitising it changes nothing.
bool valid_utf8(std::string_view s) { return core::sanitize_utf8(s) == s; }

bool starts_with_ascii_ci(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

std::string posix_to_tag(std::string_view posix) {
    // Cuts at the first '.' or '@'; when neither appears, npos keeps the whole string. Example:
    // "zh_CN.UTF-8" becomes "zh_CN", then "zh-CN", and "de_DE@euro" gives "de-DE".
    std::string_view name = posix.substr(0, posix.find_first_of(".@"));
    std::string tag(name);
    for (char& c : tag)
        if (c == '_') c = '-';
    return tag;
}

}  // namespace

std::string get_update_capability() {
    const char* v = std::getenv("APPIMAGE");
    // An empty or non-UTF-8 $APPIMAGE counts the same as an unset one.
    return v && *v && valid_utf8(v) ? "full" : "website";
}

core::Status<std::string> open_url(app::App& app, const std::string& url) {
    // Other schemes (file:, custom handlers) could start local programs.
    if (!starts_with_ascii_ci(url, "http://") && !starts_with_ascii_ci(url, "https://") &&
        !starts_with_ascii_ci(url, "mailto:"))
        return core::Err{std::string("只能打开 http、https 或 mailto 链接")};
    // The platform returns failure text only when opening fails, and that text becomes the
    // command's error.
    if (auto failure = app.platform.open_url(url)) return core::Err{std::move(*failure)};
    return core::Unit{};
}

std::string get_system_locale() {
    if (const char* language = std::getenv("LANGUAGE")) {
        std::string_view first(language);
        // Only the first entry of a colon list counts: "fr:en" gives "fr". An empty first entry
        // falls through to the variables below.
        first = first.substr(0, first.find(':'));
        if (!first.empty()) return posix_to_tag(first);
    }
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        // Empty variables are skipped; a value like "C" has no '.' or '@' and comes back as the
        // tag "C".
        if (v && *v) return posix_to_tag(v);
    }
    return "en";
}

}  // namespace commands::settings
