#pragma once
// A JSON document read strictly, with the positions the error texts need.
// Objects keep every member in document order (duplicates included) so the
// decoder can report them.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace json {

// Output type: records keep their declared key order.
using Json = nlohmann::ordered_json;

struct Pos {
    int line = 0;  // 0: no position (values not read from text)
    int column = 0;
};

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Member;

struct Node {
    enum class Type { Null, Bool, Int, UInt, Float, String, Array, Object };
    Type type = Type::Null;
    bool boolean = false;
    int64_t int_value = 0;     // Int: negative integers
    uint64_t uint_value = 0;   // UInt: non-negative integers
    double float_value = 0;
    std::string string;
    std::vector<Node> array;
    std::vector<Member> object;
    Pos before;  // last character before the value
    Pos end;     // last character of the value

    bool is_null() const { return type == Type::Null; }
    const Node* find(std::string_view key) const;
};

struct Member {
    std::string key;
    Pos key_end;
    Node value;
};

inline constexpr int kMaxDepth = 128;

// Parses one JSON text; trailing non-white-space is an error. Error texts
// end in " at line L column C".
Node parse(std::string_view text);

// Formats "{message} at line L column C" (or the bare message without a position).
std::string at(std::string_view message, Pos pos);

// Converts a parsed node to the output type (duplicate keys: last one wins).
Json to_json(const Node& node);

// Dumps compact text; invalid UTF-8 is replaced.
std::string dump(const Json& value);

}  // namespace json
