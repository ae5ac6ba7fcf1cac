/*
 * Turns a BackupData into indented JSON text and reads such text back. Writing runs twice through
 * DocWriter: first over Measure, which only counts characters, then over a string reserved to that
 * count, so both passes must append the same sequence. Reading tries the event-driven fast reader
 * first; when it declines, the text is counted with count_values and, if within the limit, parsed
 * into a tree and decoded. The tree decoder also takes an array form whose elements fill the
 * document's members by position, in the order each_member lists them.
 */
#include "commands/backup/document.hpp"

#include <cmath>
#include <fmt/format.h>
#include <type_traits>

namespace commands::backup {
namespace {

// Counts what a writer would append, so the text is allocated once.
struct Measure {
    size_t size = 0;
    void operator+=(char) { ++size; }
    void operator+=(std::string_view s) { size += s.size(); }
    void append(const char*, size_t n) { size += n; }
    void append(size_t n, char) { size += n; }
};

// Writes records through the same field lists the reader uses.
template <class Out>
class DocWriter {
public:
    explicit DocWriter(Out& out) : out_(out) {}

    template <class T>
    void req(std::string_view key, const T& v) {
        begin_member(key);
        value(v);
    }
    template <class T>
    void opt(std::string_view key, const std::optional<T>& v) {
        begin_member(key);
        // An empty optional is written as null, not left out, so every key is always present in
        // the text.
        if (v) value(*v);
        else out_ += std::string_view("null");
    }
    // A defaulted field is written exactly like a required one.
    template <class T>
    void def(std::string_view key, const T& v) {
        req(key, v);
    }

    // A record opens a brace, writes its members one level deeper and closes on its own line at
    // the outer depth; first_ is reset so the first member gets no leading comma.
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
        out_ += std::string_view(": ");
    }

    void value(const std::string& s) { string(s); }
    void value(int64_t v) { out_ += std::string_view(fmt::format_int(v).c_str()); }
    void value(int32_t v) { out_ += std::string_view(fmt::format_int(v).c_str()); }
    void value(double v) {
        if (!std::isfinite(v)) {
            out_ += std::string_view("null");  // JSON has no such number
            return;
        }
        std::string s = fmt::format("{}", v);
        // Keeps a whole double distinct from an integer: 3 formats as "3" and becomes "3.0", -4
        // becomes "-4.0", while 2.5 already has a '.' and stays.
        if (s.find_first_of(".e") == std::string::npos) s += ".0";
        out_ += std::string_view(s);
    }
    template <class T>
    void value(const std::vector<T>& list) {
        // An empty list stays on one line as [] instead of an opened and closed block.
        if (list.empty()) {
            out_ += std::string_view("[]");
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
        // Set after the list so the member that follows gets its comma, whatever the nested
        // records left in first_.
        first_ = false;
    }

    void string(std::string_view s) {
        out_ += '"';
        size_t plain = 0;  // start of the run not yet copied
        for (size_t i = 0; i < s.size(); ++i) {
            auto u = static_cast<unsigned char>(s[i]);
            // Ordinary bytes, every byte of a UTF-8 sequence (0x80 and up) among them, stay in the
            // current run and are copied with one append.
            if (u >= 0x20 && u != '"' && u != '\\') continue;
            out_.append(s.data() + plain, i - plain);
            plain = i + 1;
            switch (u) {
                case '"': out_ += std::string_view("\\\""); break;
                case '\\': out_ += std::string_view("\\\\"); break;
                case '\b': out_ += std::string_view("\\b"); break;
                case '\f': out_ += std::string_view("\\f"); break;
                case '\n': out_ += std::string_view("\\n"); break;
                case '\r': out_ += std::string_view("\\r"); break;
                case '\t': out_ += std::string_view("\\t"); break;
                default: out_ += std::string_view(fmt::format("\\u{:04x}", u));
            }
        }
        out_.append(s.data() + plain, s.size() - plain);
        out_ += '"';
    }

    Out& out_;
    int depth_ = 0;
    bool first_ = true;
};

// Calls f on each member of the document in key order.
template <class F>
void each_member(BackupData& d, F&& f) {
    // This order is the position order of the array form; reordering it changes which array
    // element fills which member.
    f(d.version); f(d.exported_at); f(d.projects); f(d.tasks); f(d.settings); f(d.analysis_reports);
    f(d.ai_logs); f(d.profile); f(d.soul_notes); f(d.soul_notes_config); f(d.system_achievements);
    f(d.ai_personalization); f(d.webdav_config); f(d.work_schedule);
}

}  // namespace

std::string write_document(const BackupData& doc) {
    Measure size;
    DocWriter<Measure>(size).record(doc);
    std::string out;
    // The reserve is exact only because Measure counts each append the string writer performs.
    out.reserve(size.size);
    DocWriter<std::string>(out).record(doc);
    return out;
}

BackupData read_document(std::string_view text, size_t max_tree_values) {
    // A document the fast reader takes is returned without building a tree, so the limit below
    // does not apply to it.
    if (auto doc = read_document_fast(text)) return std::move(*doc);
    if (count_values(text) > max_tree_values) throw json::Error(fmt::format("data.json 超过 {} 个值的上限", max_tree_values));
    return json::decode<BackupData>(json::parse(text));
}

size_t count_values(std::string_view text) {
    // Starts at one for the top value; each comma, '[' or '{' outside a string adds one. For
    // {"a":[1,2]} the count is 1 + '{' + '[' + ',' = 4.
    size_t n = 1;
    bool in_string = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (in_string) {
            // A backslash skips the next character, so an escaped quote does not end the string.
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
            // Members past the array's end keep their default-constructed value.
            if (i < n.array.size()) member = decode<std::decay_t<decltype(member)>>(n.array[i]);
            ++i;
        });
        return out;
    }
    // Otherwise the record's own field list drives the reading, with kJsonName handed to the
    // reader.
    Fields f;
    out.fields(f);
    f.read(n, BackupData::kJsonName);
    return out;
}

}  // namespace json
