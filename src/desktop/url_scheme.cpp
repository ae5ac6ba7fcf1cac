/*
 * Makes the program the desktop's handler for a URL scheme. user_folders finds the data and config
 * homes from the environment. register_url_scheme then writes a .desktop entry, whose Exec line
 * comes from exec_quote, and merges the default-handler line into mimeapps.list with
 * with_default_handler. The entry is written first, so a failure there returns before
 * mimeapps.list is touched.
 */
#include "desktop/url_scheme.hpp"

#include <cstdlib>
#include <fmt/format.h>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/atomic_file.hpp"

namespace desktop {

namespace {

using core::Err;

// The variable's value is used only when it is an absolute path. An unset, empty or relative value
// falls back to home joined with home_relative, e.g. unset XDG_CONFIG_HOME with HOME=/home/u gives
// /home/u/.config.
std::filesystem::path env_dir(const char* var, const char* home_relative, const char* home) {
    const char* v = std::getenv(var);
    // Relative values are invalid by the base-directory rules and ignored.
    if (v && *v == '/') return v;
    return std::filesystem::path(home) / home_relative;
}

std::string read_all(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

core::Result<Folders, std::string> user_folders() {
    const char* home = std::getenv("HOME");
    // An empty HOME is treated like an unset one, since either would give relative folders.
    if (!home || !*home) return Err(std::string("HOME is not set"));
    return Folders{env_dir("XDG_DATA_HOME", ".local/share", home), env_dir("XDG_CONFIG_HOME", ".config", home)};
}

std::string exec_quote(std::string_view path) {
    std::string out = "\"";
    for (char c : path) {
        // These characters get a backslash inside the quoted argument, and the file's string
        // escaping doubles it. The two backslashes go before the character itself, so the path a"b
        // is written as "a\\"b".
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += "\\\\";
        // A literal percent is doubled so that it is not read as a field code like the %u that
        // register_url_scheme appends.
        if (c == '%') {
            out += "%%";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

std::string with_default_handler(std::string_view existing, std::string_view mime, std::string_view desktop_id) {
    std::vector<std::string> lines;
    std::istringstream in{std::string(existing)};
    for (std::string line; std::getline(in, line);) lines.push_back(line);

    const std::string entry = fmt::format("{}={}", mime, desktop_id);
    const std::string key = std::string(mime) + "=";
    bool in_section = false, done = false;
    size_t section_end = std::string::npos;
    // Stops at the first mime= line inside a [Default Applications] section and replaces only that
    // line. section_end records where that section stops: at the next header, or at the end of the
    // lines when no header follows.
    for (size_t i = 0; i < lines.size() && !done; ++i) {
        const std::string& l = lines[i];
        if (!l.empty() && l[0] == '[') {
            if (in_section) section_end = i;
            in_section = l == "[Default Applications]";
            if (in_section) section_end = lines.size();
            continue;
        }
        if (in_section && l.rfind(key, 0) == 0) {
            lines[i] = entry;
            done = true;
        }
    }
    if (!done) {
        if (section_end == std::string::npos) {
            // A blank line separates the new section from the existing text, unless the text is
            // empty or already ends in a blank line.
            if (!lines.empty() && !lines.back().empty()) lines.emplace_back();
            lines.emplace_back("[Default Applications]");
            lines.push_back(entry);
        } else {
            // Before the blank lines that close the section.
            size_t at = section_end;
            while (at > 0 && lines[at - 1].empty()) --at;
            // For the lines [Default Applications], a=b, an empty line and [Added Associations],
            // section_end is 3 and the walk back gives 2. The entry therefore lands right after
            // a=b.
            lines.insert(lines.begin() + long(at), entry);
        }
    }
    std::string out;
    // Every line, the last included, gets a newline, so the output always ends in one even when
    // the input did not.
    for (const auto& l : lines) out += l + "\n";
    return out;
}

core::Status<std::string> register_url_scheme(const Folders& f, std::string_view scheme, std::string_view app_name,
                                              const std::string& exec_path) {
    const std::string desktop_id = fmt::format("{}-handler.desktop", scheme);
    const std::string mime = fmt::format("x-scheme-handler/{}", scheme);
    std::error_code ec;
    auto apps = f.data_home / "applications";
    std::filesystem::create_directories(apps, ec);
    if (ec) return Err(fmt::format("cannot create {}: {}", apps.string(), ec.message()));
    std::string entry = fmt::format(
        "[Desktop Entry]\nType=Application\nName={}\nExec={} %u\nTerminal=false\nNoDisplay=true\nMimeType={};\n",
        app_name, exec_quote(exec_path), mime);
    if (auto r = core::replace_file(apps / desktop_id, entry, 0644); !r)
        return Err(fmt::format("cannot write {}: {}", (apps / desktop_id).string(), r.error()));

    std::filesystem::create_directories(f.config_home, ec);
    if (ec) return Err(fmt::format("cannot create {}: {}", f.config_home.string(), ec.message()));
    auto list = f.config_home / "mimeapps.list";
    std::string before = std::filesystem::exists(list) ? read_all(list) : std::string();
    std::string after = with_default_handler(before, mime, desktop_id);
    // When the same line is already present, the file is not rewritten.
    if (after == before) return core::Unit{};
    if (auto r = core::replace_file(list, after, 0644); !r)
        return Err(fmt::format("cannot write {}: {}", list.string(), r.error()));
    return core::Unit{};
}

}  // namespace desktop
