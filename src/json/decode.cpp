/*
 * Holds the non-template half of the JSON decoder: the error texts and their positions, the field
 * table that record types fill through Fields, the scalar Decode specializations and string
 * enumerations. Every failure goes through fail_at, which throws json::Error with at()'s text, so
 * a decode stops at its first error.
 */
#include "json/decode.hpp"

#include <cmath>
#include <fmt/format.h>
#include <limits>

namespace json {
namespace {

// Escapes only quotes, backslashes, newline, carriage return and tab for error messages; other
// bytes are copied as they are.
std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: out += c;
        }
    }
    return out + "\"";
}

std::string float_text(double d) {
    // Whole numbers keep one decimal so they read as floats, e.g. 3 becomes 3.0. Fractions, huge
    // values, infinities and NaN use fmt's shortest form, e.g. 0.5 or 1e+20.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e16) return fmt::format("{:.1f}", d);
    return fmt::format("{}", d);
}

// Containers are reported before they are read; scalars after.
Pos report_pos(const Node& n) {
    return (n.type == Node::Type::Array || n.type == Node::Type::Object) ? n.before : n.end;
}

}  // namespace

std::string describe(const Node& n) {
    switch (n.type) {
        case Node::Type::Null: return "null";
        case Node::Type::Bool: return fmt::format("boolean `{}`", n.boolean ? "true" : "false");
        case Node::Type::Int: return fmt::format("integer `{}`", n.int_value);
        case Node::Type::UInt: return fmt::format("integer `{}`", n.uint_value);
        case Node::Type::Float: return fmt::format("floating point `{}`", float_text(n.float_value));
        case Node::Type::String: return "string " + quoted(n.string);
        case Node::Type::Array: return "sequence";
        case Node::Type::Object: return "map";
    }
    return "value";
}

void fail_at(std::string_view message, Pos pos) { throw Error(at(message, pos)); }

void invalid_type(const Node& n, std::string_view expected) {
    fail_at(fmt::format("invalid type: {}, expected {}", describe(n), expected), report_pos(n));
}

void invalid_value(const Node& n, std::string_view expected) {
    fail_at(fmt::format("invalid value: {}, expected {}", describe(n), expected), report_pos(n));
}

void Fields::read(const Node& n, std::string_view struct_name) {
    if (n.type == Node::Type::Object) {
        // Members are matched to entries by key with a linear scan. Keys that no entry names are
        // skipped, and a second occurrence of a named key fails at that key.
        std::vector<bool> seen(entries_.size(), false);
        for (const auto& m : n.object) {
            for (size_t k = 0; k < entries_.size(); ++k) {
                if (entries_[k].key != m.key) continue;
                if (seen[k]) fail_at(fmt::format("duplicate field `{}`", m.key), m.key_end);
                entries_[k].read(m.value);
                seen[k] = true;
                break;
            }
        }
        // Only req entries are required; a missing one is reported at the object's end position.
        for (size_t k = 0; k < entries_.size(); ++k)
            if (entries_[k].required && !seen[k])
                fail_at(fmt::format("missing field `{}`", entries_[k].key), n.end);
        return;
    }
    if (n.type == Node::Type::Array) {
        for (size_t k = 0; k < entries_.size(); ++k) {
            // An array fills entries in declaration order. With two entries, [1] fails as "invalid
            // length 1, expected struct Foo with 2 elements", and [1,2,3] fails as trailing
            // characters at the third element.
            if (k >= n.array.size())
                fail_at(fmt::format("invalid length {}, expected struct {} with {} element{}", n.array.size(),
                                    struct_name, entries_.size(), entries_.size() == 1 ? "" : "s"),
                        n.end);
            entries_[k].read(n.array[k]);
        }
        if (n.array.size() > entries_.size()) fail_at("trailing characters", n.array[entries_.size()].before);
        return;
    }
    invalid_type(n, fmt::format("struct {}", struct_name));
}

std::string Decode<std::string>::get(const Node& n) {
    if (n.type != Node::Type::String) invalid_type(n, "a string");
    return n.string;
}

bool Decode<bool>::get(const Node& n) {
    if (n.type != Node::Type::Bool) invalid_type(n, "a boolean");
    return n.boolean;
}

namespace {
// The parser makes Int nodes only for numbers written with a minus sign, so an unsigned target
// rejects each of them as an invalid value, even -0. UInt nodes are checked against T's maximum,
// e.g. 3000000000 fails for i32 but passes for u32.
template <class T>
T integer(const Node& n, std::string_view name) {
    if (n.type == Node::Type::Int) {
        if constexpr (std::is_signed_v<T>) {
            if (n.int_value >= std::numeric_limits<T>::min()) return static_cast<T>(n.int_value);
        }
        invalid_value(n, name);
    }
    if (n.type == Node::Type::UInt) {
        if (n.uint_value <= static_cast<uint64_t>(std::numeric_limits<T>::max())) return static_cast<T>(n.uint_value);
        invalid_value(n, name);
    }
    invalid_type(n, name);
}
}  // namespace

int64_t Decode<int64_t>::get(const Node& n) { return integer<int64_t>(n, "i64"); }
int32_t Decode<int32_t>::get(const Node& n) { return integer<int32_t>(n, "i32"); }
uint32_t Decode<uint32_t>::get(const Node& n) { return integer<uint32_t>(n, "u32"); }
uint64_t Decode<uint64_t>::get(const Node& n) { return integer<uint64_t>(n, "u64"); }

double Decode<double>::get(const Node& n) {
    switch (n.type) {
        case Node::Type::Float: return n.float_value;
        // Integers are accepted and converted, which can round values beyond 2^53.
        case Node::Type::Int: return static_cast<double>(n.int_value);
        case Node::Type::UInt: return static_cast<double>(n.uint_value);
        default: invalid_type(n, "f64");
    }
}

size_t decode_variant(const Node& n, const std::vector<std::string_view>& names) {
    // Only string nodes are matched here, though the message also names map.
    if (n.type != Node::Type::String) invalid_type(n, "string or map");
    for (size_t k = 0; k < names.size(); ++k)
        if (names[k] == n.string) return k;
    std::string list;
    for (size_t k = 0; k < names.size(); ++k) list += fmt::format("{}`{}`", k ? ", " : "", names[k]);
    // A single name is shown alone. With the names low and high, the text mid gives "unknown
    // variant `mid`, expected one of `low`, `high`".
    std::string expected = names.size() == 1 ? fmt::format("`{}`", names[0]) : "one of " + list;
    fail_at(fmt::format("unknown variant `{}`, expected {}", n.string, expected), n.end);
}

void drop_positions(Node& n) {
    // Resets each position, including the key ends of members, so later errors on this tree carry
    // no line and column.
    n.before = {};
    n.end = {};
    for (auto& e : n.array) drop_positions(e);
    for (auto& m : n.object) {
        m.key_end = {};
        drop_positions(m.value);
    }
}

}  // namespace json
