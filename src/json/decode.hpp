#pragma once
// Strict decoding of JSON nodes into typed values. Errors carry the texts the
// interface and the backup reader show ("missing field `x`", "invalid type:
// string \"a\", expected i64", "duplicate field `x`", …), with the position
// when the node was read from text.
//
// A record type declares its fields once:
//   struct Foo {
//       static constexpr const char* kJsonName = "Foo";
//       std::string id; std::optional<std::string> note;
//       void fields(json::Fields& f) { f.req("id", id); f.opt("note", note); }
//   };
// and decodes from an object (unknown keys skipped) or from an array of its
// fields in declaration order.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "json/node.hpp"

namespace json {

std::string describe(const Node& n);  // serde's "unexpected" text
[[noreturn]] void invalid_type(const Node& n, std::string_view expected);
[[noreturn]] void invalid_value(const Node& n, std::string_view expected);
[[noreturn]] void fail_at(std::string_view message, Pos pos);

template <class T, class = void>
struct Decode;

template <class T>
T decode(const Node& n) {
    return Decode<T>::get(n);
}

class Fields {
public:
    template <class T>
    void req(std::string_view key, T& out) {
        entries_.push_back({key, true, [&out](const Node& n) { out = decode<T>(n); }});
    }
    // Missing or null: nullopt.
    template <class T>
    void opt(std::string_view key, std::optional<T>& out) {
        entries_.push_back({key, false, [&out](const Node& n) {
                                if (n.is_null()) out.reset();
                                else out = decode<T>(n);
                            }});
    }
    // Missing: keeps the value the record was built with.
    template <class T>
    void def(std::string_view key, T& out) {
        entries_.push_back({key, false, [&out](const Node& n) { out = decode<T>(n); }});
    }

    void read(const Node& n, std::string_view struct_name);

private:
    struct Entry {
        std::string_view key;
        bool required;
        std::function<void(const Node&)> read;
    };
    std::vector<Entry> entries_;
};

template <class T>
struct Decode<T, std::void_t<decltype(T::kJsonName)>> {
    static T get(const Node& n) {
        T out{};
        Fields f;
        out.fields(f);
        f.read(n, T::kJsonName);
        return out;
    }
};

template <>
struct Decode<std::string> {
    static std::string get(const Node& n);
};
template <>
struct Decode<bool> {
    static bool get(const Node& n);
};
template <>
struct Decode<int64_t> {
    static int64_t get(const Node& n);
};
template <>
struct Decode<int32_t> {
    static int32_t get(const Node& n);
};
template <>
struct Decode<uint32_t> {
    static uint32_t get(const Node& n);
};
template <>
struct Decode<uint64_t> {
    static uint64_t get(const Node& n);
};
template <>
struct Decode<double> {
    static double get(const Node& n);
};
// Any JSON value, taken as it is.
template <>
struct Decode<Json> {
    static Json get(const Node& n) { return to_json(n); }
};
template <class T>
struct Decode<std::optional<T>> {
    static std::optional<T> get(const Node& n) {
        if (n.is_null()) return std::nullopt;
        return decode<T>(n);
    }
};
template <class T>
struct Decode<std::vector<T>> {
    static std::vector<T> get(const Node& n) {
        if (n.type != Node::Type::Array) invalid_type(n, "a sequence");
        std::vector<T> out;
        out.reserve(n.array.size());
        for (const auto& e : n.array) out.push_back(decode<T>(e));
        return out;
    }
};
template <class T>
struct Decode<std::map<std::string, T>> {
    static std::map<std::string, T> get(const Node& n) {
        if (n.type != Node::Type::Object) invalid_type(n, "a map");
        std::map<std::string, T> out;
        for (const auto& m : n.object) out[m.key] = decode<T>(m.value);
        return out;
    }
};

// A string enumeration: `names` lists the variants' texts in order; the
// result is the index of the match.
size_t decode_variant(const Node& n, const std::vector<std::string_view>& names);

// Parses a whole text and decodes it.
template <class T>
T from_text(std::string_view text) {
    return decode<T>(parse(text));
}

// Strips the positions from a parsed tree (values handed over as values,
// such as command arguments, report errors without them).
void drop_positions(Node& n);

}  // namespace json
