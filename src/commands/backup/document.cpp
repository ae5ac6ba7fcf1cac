#include "commands/backup/document.hpp"

#include <cmath>
#include <fmt/format.h>
#include <type_traits>

namespace commands::backup {
namespace {

// Writes records through the same field lists the reader uses.
class DocWriter {
public:
    explicit DocWriter(std::string& out) : out_(out) {}

    template <class T>
    void req(std::string_view key, const T& v) {
        begin_member(key);
        value(v);
    }
    template <class T>
    void opt(std::string_view key, const std::optional<T>& v) {
        begin_member(key);
        if (v) value(*v);
        else out_ += "null";
    }
    template <class T>
    void def(std::string_view key, const T& v) {
        req(key, v);
    }

    template <class T>
    void record(const T& rec) {
        out_ += '{';
        ++depth_;
        first_ = true;
        // fields() only hands out references; nothing is modified.
        const_cast<T&>(rec).fields(*this);
        --depth_;
        newline();
        out_ += '}';
    }

private:
    void newline() {
        out_ += '\n';
        out_.append(static_cast<size_t>(depth_) * 2, ' ');
    }
    void begin_member(std::string_view key) {
        if (!first_) out_ += ',';
        first_ = false;
        newline();
        string(key);
        out_ += ": ";
    }

    void value(const std::string& s) { string(s); }
    void value(int64_t v) { fmt::format_to(std::back_inserter(out_), "{}", v); }
    void value(int32_t v) { fmt::format_to(std::back_inserter(out_), "{}", v); }
    void value(double v) {
        if (!std::isfinite(v)) {
            out_ += "null";  // JSON has no such number
            return;
        }
        std::string s = fmt::format("{}", v);
        if (s.find_first_of(".e") == std::string::npos) s += ".0";
        out_ += s;
    }
    template <class T>
    void value(const std::vector<T>& list) {
        if (list.empty()) {
            out_ += "[]";
            return;
        }
        out_ += '[';
        ++depth_;
        for (size_t i = 0; i < list.size(); ++i) {
            if (i) out_ += ',';
            newline();
            record(list[i]);
        }
        --depth_;
        newline();
        out_ += ']';
        first_ = false;
    }

    void string(std::string_view s) {
        out_ += '"';
        for (char c : s) {
            auto u = static_cast<unsigned char>(c);
            if (c == '"') out_ += "\\\"";
            else if (c == '\\') out_ += "\\\\";
            else if (u >= 0x20) out_ += c;
            else if (c == '\b') out_ += "\\b";
            else if (c == '\f') out_ += "\\f";
            else if (c == '\n') out_ += "\\n";
            else if (c == '\r') out_ += "\\r";
            else if (c == '\t') out_ += "\\t";
            else fmt::format_to(std::back_inserter(out_), "\\u{:04x}", u);
        }
        out_ += '"';
    }

    std::string& out_;
    int depth_ = 0;
    bool first_ = true;
};

// Calls f on each member of the document in key order.
template <class F>
void each_member(BackupData& d, F&& f) {
    f(d.version); f(d.exported_at); f(d.projects); f(d.tasks); f(d.settings); f(d.analysis_reports);
    f(d.ai_logs); f(d.profile); f(d.soul_notes); f(d.soul_notes_config); f(d.system_achievements);
    f(d.ai_personalization); f(d.webdav_config); f(d.work_schedule);
}

}  // namespace

std::string write_document(const BackupData& doc) {
    std::string out;
    DocWriter(out).record(doc);
    return out;
}

BackupData read_document(std::string_view text) { return json::decode<BackupData>(json::parse(text)); }

size_t count_values(std::string_view text) {
    size_t n = 1;
    bool in_string = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (in_string) {
            if (c == '\\') ++i;
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == ',' || c == '[' || c == '{') {
            ++n;
        }
    }
    return n;
}

}  // namespace commands::backup

namespace json {

commands::backup::BackupData Decode<commands::backup::BackupData>::get(const Node& n) {
    using commands::backup::BackupData;
    BackupData out;
    // The array form may end anywhere after the required values; the rest
    // read as empty sections.
    if (n.type == Node::Type::Array && n.array.size() >= BackupData::kRequired &&
        n.array.size() < BackupData::kKeys) {
        size_t i = 0;
        commands::backup::each_member(out, [&](auto& member) {
            if (i < n.array.size()) member = decode<std::decay_t<decltype(member)>>(n.array[i]);
            ++i;
        });
        return out;
    }
    Fields f;
    out.fields(f);
    f.read(n, BackupData::kJsonName);
    return out;
}

}  // namespace json
