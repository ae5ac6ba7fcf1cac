// A fast reader for well-formed backup documents: it decodes straight from
// parse events, without building a tree. It gives up (nullopt) on anything
// unusual (an error, the array forms, deep nesting); the exact reader then
// decides, so both accept the same documents and refuse with the same texts.
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

#include "commands/backup/document.hpp"

namespace commands::backup {
namespace {

// One parse event's value; only the member matching kind is meaningful, and s points at the
// parser's own string, which set may move from.
struct Scalar {
    enum class Kind { Null, Bool, Int, UInt, Float, String } kind;
    int64_t i = 0;
    uint64_t u = 0;
    double f = 0;
    std::string* s = nullptr;
};

// Each set overload accepts only the kinds it can store and returns false otherwise, which makes
// the whole fast read give up.
bool set(std::string& out, Scalar& v) {
    if (v.kind != Scalar::Kind::String) return false;
    out = std::move(*v.s);
    return true;
}
bool set(int64_t& out, Scalar& v) {
    if (v.kind == Scalar::Kind::Int) out = v.i;
    else if (v.kind == Scalar::Kind::UInt && v.u <= static_cast<uint64_t>(INT64_MAX)) out = static_cast<int64_t>(v.u);
    else return false;
    return true;
}
bool set(int32_t& out, Scalar& v) {
    int64_t wide = 0;
    // The value passes the 64-bit check first and must then fit 32 bits: 3000000000 passes the
    // first and fails the second.
    if (!set(wide, v) || wide < INT32_MIN || wide > INT32_MAX) return false;
    out = static_cast<int32_t>(wide);
    return true;
}
bool set(double& out, Scalar& v) {
    switch (v.kind) {
        case Scalar::Kind::Int: out = static_cast<double>(v.i); return true;
        case Scalar::Kind::UInt: out = static_cast<double>(v.u); return true;
        case Scalar::Kind::Float: out = v.f; return true;
        default: return false;
    }
}
template <class T>
bool set(std::optional<T>& out, Scalar& v) {
    // A null clears an optional field; any other kind must suit the inner type.
    if (v.kind == Scalar::Kind::Null) {
        out.reset();
        return true;
    }
    T value{};
    if (!set(value, v)) return false;
    out = std::move(value);
    return true;
}

// The keys of one object and where their values go.
struct Slot {
    std::string_view key;
    bool required;
    std::function<bool(Scalar&)> set;  // null: a section (an array of records)
    // For a section slot, the index into the reader's sections; -1 for a value slot.
    int section = -1;
};

// One section: the record being read (the slots point into it) and the list.
class SectionBase {
public:
    virtual ~SectionBase() = default;
    std::vector<Slot> slots;
    virtual void finish_record() = 0;
};

template <class T>
class Section : public SectionBase {
public:
    // The record's fields() registers one slot per field, each lambda holding a reference into
    // current_, so current_ must stay the same object.
    explicit Section(std::vector<T>& out) : out_(out) { current_.fields(*this); }
    template <class V>
    void req(std::string_view key, V& v) {
        slots.push_back({key, true, [&v](Scalar& s) { return set(v, s); }});
    }
    template <class V>
    void opt(std::string_view key, std::optional<V>& v) {
        slots.push_back({key, false, [&v](Scalar& s) { return set(v, s); }});
    }
    void finish_record() override {
        out_.push_back(std::move(current_));
        current_ = T{};  // same object: the slots stay valid
    }

private:
    std::vector<T>& out_;
    T current_;
};

class Reader : public nlohmann::json_sax<json::Json> {
public:
    // Sections are added in the same order as the keys below, so section key i maps to
    // sections_[i].
    explicit Reader(BackupData& doc) {
        add(doc.projects);
        add(doc.tasks);
        add(doc.settings);
        add(doc.analysis_reports);
        add(doc.ai_logs);
        add(doc.profile);
        add(doc.soul_notes);
        add(doc.soul_notes_config);
        add(doc.system_achievements);
        add(doc.ai_personalization);
        add(doc.webdav_config);
        add(doc.work_schedule);
        const char* keys[] = {"projects", "tasks", "settings", "analysisReports", "aiLogs", "profile", "soulNotes",
                              "soulNotesConfig", "systemAchievements", "aiPersonalization", "webdavConfig",
                              "workSchedule"};
        top_.push_back({"version", true, [&doc](Scalar& s) { return set(doc.version, s); }});
        top_.push_back({"exportedAt", true, [&doc](Scalar& s) { return set(doc.exported_at, s); }});
        // The twelve section keys; only the first five, projects through aiLogs, are required.
        for (int i = 0; i < 12; ++i) top_.push_back({keys[i], i < 5, nullptr, i});
    }

    bool null() override { return scalar({Scalar::Kind::Null}); }
    // No field stores a boolean, so a boolean given to a key fails the read; inside a skipped
    // value it is ignored.
    bool boolean(bool) override { return scalar({Scalar::Kind::Bool}); }
    bool number_integer(number_integer_t v) override { return scalar({Scalar::Kind::Int, v}); }
    bool number_unsigned(number_unsigned_t v) override { return scalar({Scalar::Kind::UInt, 0, v}); }
    bool number_float(number_float_t v, const string_t&) override {
        // A non-finite float is refused.
        if (!std::isfinite(v)) return false;
        return scalar({Scalar::Kind::Float, 0, 0, v});
    }
    bool string(string_t& v) override { return scalar({Scalar::Kind::String, 0, 0, 0, &v}); }
    bool binary(binary_t&) override { return false; }

    bool start_object(std::size_t) override {
        // Depth counts every open container, skipped ones included.
        if (++depth_ > kDepth) return false;
        if (skip_) {
            // Inside an unknown key's value, a nested container only deepens the skip.
            ++skip_;
            return true;
        }
        switch (level_) {
            case Level::Start: return enter(Level::Top);
            case Level::Section: return enter(Level::Record);
            default: return false;  // a record or a value where a scalar belongs
        }
    }
    bool start_array(std::size_t) override {
        if (++depth_ > kDepth) return false;
        if (skip_) {
            ++skip_;
            return true;
        }
        // An array is accepted only as the value of a section key in the top object.
        if (level_ != Level::Top || pending_ < 0 || top_[pending_].section < 0) return false;
        section_ = sections_[top_[pending_].section].get();
        level_ = Level::Section;
        // The top object's seen keys are saved, because each record object reuses seen_.
        top_seen_ = seen_;
        return true;
    }
    bool key(string_t& k) override {
        if (skip_) return true;
        auto& slots = level_ == Level::Top ? top_ : section_->slots;
        pending_ = -1;
        // Keys are matched only against the current level's slots; seen_ holds one bit per slot
        // index.
        for (size_t i = 0; i < slots.size(); ++i) {
            if (slots[i].key != k) continue;
            if (seen_ & (1u << i)) return false;  // a duplicate
            seen_ |= 1u << i;
            pending_ = static_cast<int>(i);
            return true;
        }
        skip_ = 1;  // an unknown key: its value is skipped
        return true;
    }
    bool end_object() override {
        --depth_;
        if (skip_) return end_skipped();
        auto& slots = level_ == Level::Top ? top_ : section_->slots;
        // A record or top object missing a required key fails the read.
        for (size_t i = 0; i < slots.size(); ++i)
            if (slots[i].required && !(seen_ & (1u << i))) return false;
        if (level_ == Level::Top) {
            level_ = Level::Done;
            return true;
        }
        // The record is complete: it moves into its list and the slots are ready for the next
        // record.
        section_->finish_record();
        level_ = Level::Section;
        return true;
    }
    bool end_array() override {
        --depth_;
        if (skip_) return end_skipped();
        // Closing a section array returns to the top object and restores its seen keys.
        level_ = Level::Top;
        seen_ = top_seen_;
        pending_ = -1;
        return true;
    }
    // Any syntax error gives up here; the exact reader then reports it.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    // True only once the top object has closed with all its required keys.
    bool complete() const { return level_ == Level::Done; }

private:
    enum class Level { Start, Top, Section, Record, Done };
    // Below the exact reader's own limit, which then gives the error.
    static constexpr int kDepth = 100;

    template <class T>
    void add(std::vector<T>& out) {
        sections_.push_back(std::make_unique<Section<T>>(out));
    }
    bool enter(Level l) {
        level_ = l;
        seen_ = 0;
        pending_ = -1;
        return true;
    }
    bool scalar(Scalar v) {
        if (skip_) {
            // A scalar directly as a skipped key's value (skip_ of 1) ends the skip; deeper
            // scalars leave it running.
            if (skip_ == 1) skip_ = 0;
            return true;
        }
        // A scalar placed directly in a section array, or with no pending key, is refused.
        if (level_ == Level::Section || pending_ < 0) return false;
        auto& slots = level_ == Level::Top ? top_ : section_->slots;
        // A section key given a scalar has no set and is refused, as is a value set declines.
        if (!slots[pending_].set || !slots[pending_].set(v)) return false;
        // Clearing pending_ means a second value for the same key cannot land.
        pending_ = -1;
        return true;
    }
    // Closing a container inside a skip drops one level, and reaching 1 means the skipped value
    // itself has closed. For an unknown key with {"x":{}}, skip_ goes 1, 2, 3, then 2, then 0.
    bool end_skipped() {
        if (--skip_ == 1) skip_ = 0;
        return true;
    }

    std::vector<Slot> top_;
    std::vector<std::unique_ptr<SectionBase>> sections_;
    SectionBase* section_ = nullptr;
    Level level_ = Level::Start;
    // seen_: bits of the keys met in the current object; top_seen_: the top object's bits while a
    // section is being read.
    uint32_t seen_ = 0, top_seen_ = 0;
    // The slot the next value fills, or -1.
    int pending_ = -1;
    int skip_ = 0;  // 0: reading; n > 0: inside a skipped value, n - 1 levels deep
    int depth_ = 0;
};

}  // namespace

std::optional<BackupData> read_document_fast(std::string_view text) {
    // The exact reader refuses a byte-order mark, which this parser would skip.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") return std::nullopt;
    BackupData doc;
    Reader reader(doc);
    // A parse stopped by a handler returning false and one ending without the top object closed
    // both give nullopt.
    if (!json::Json::sax_parse(text, &reader) || !reader.complete()) return std::nullopt;
    return doc;
}

}  // namespace commands::backup
