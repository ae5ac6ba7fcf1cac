/*
 * Parses JSON text into a Node tree that records where each value starts and ends, and converts
 * such trees to nlohmann Json values and on to text. Parser walks the text once, keeping a byte
 * index and a line/column position, and descends recursively through objects and arrays up to
 * kMaxDepth. Each error is thrown as json::Error with the position formatted by at(). Numbers
 * become signed, unsigned or floating nodes, and strings are unescaped and then checked for valid
 * UTF-8.
 */
#include "json/node.hpp"

#include <cmath>
#include <cstdlib>
#include <fmt/format.h>

#include "core/text.hpp"

namespace json {

// Scans every member without stopping, so when a key occurs more than once the last one is
// returned; the result is null when the key is absent.
const Node* Node::find(std::string_view key) const {
    const Node* found = nullptr;
    for (const auto& m : object)
        if (m.key == key) found = &m.value;
    return found;
}

std::string at(std::string_view message, Pos pos) {
    // A position whose line is 0 stands for a value without a position, as after drop_positions,
    // and yields the bare message.
    if (pos.line == 0) return std::string(message);
    return fmt::format("{} at line {} column {}", message, pos.line, pos.column);
}

namespace {

class Parser {
public:
    explicit Parser(std::string_view text) : s_(text) {}

    Node document() {
        skip_ws();
        Node n = value(0);
        skip_ws();
        if (i_ < s_.size()) fail_peek("trailing characters");
        return n;
    }

private:
    std::string_view s_;
    size_t i_ = 0;
    // Column 0 means nothing has been consumed on the line yet, so the first byte of a line is
    // column 1.
    Pos pos_{1, 0};  // position of the last consumed byte

    [[noreturn]] void fail(std::string_view msg) { throw Error(at(msg, pos_)); }
    // Errors about the next, unconsumed byte point at that byte.
    [[noreturn]] void fail_peek(std::string_view msg) {
        Pos p = pos_;
        if (i_ < s_.size()) {
            if (s_[i_] == '\n') { ++p.line; p.column = 0; }
            else ++p.column;
        }
        throw Error(at(msg, p));
    }

    bool eof() const { return i_ >= s_.size(); }
    char peek() const { return s_[i_]; }
    char next() {
        char c = s_[i_++];
        if (c == '\n') { ++pos_.line; pos_.column = 0; }
        else ++pos_.column;
        return c;
    }
    void skip_ws() {
        while (!eof() && (peek() == ' ' || peek() == '\n' || peek() == '\t' || peek() == '\r')) next();
    }

    Node value(int depth) {
        if (eof()) fail("EOF while parsing a value");
        Node n;
        // before is the position of the last byte consumed ahead of the value, and end is the
        // position of the value's own last byte; decode errors use one or the other.
        n.before = pos_;
        char c = peek();
        switch (c) {
            case '{': object(n, depth); break;
            case '[': array(n, depth); break;
            case '"': n.type = Node::Type::String; next(); n.string = string_body(); break;
            case 't': ident("true"); n.type = Node::Type::Bool; n.boolean = true; break;
            case 'f': ident("false"); n.type = Node::Type::Bool; break;
            case 'n': ident("null"); break;
            default:
                if (c == '-' || (c >= '0' && c <= '9')) number(n);
                else fail_peek("expected value");
        }
        n.end = pos_;
        return n;
    }

    void ident(std::string_view word) {
        for (char w : word) {
            if (eof()) fail("EOF while parsing a value");
            // Literals are matched byte by byte, so trux fails at the x and a text ending in tru
            // fails with EOF.
            if (peek() != w) fail_peek("expected ident");
            next();
        }
    }

    void object(Node& n, int depth) {
        // The top-level container counts as depth 1, so at most kMaxDepth containers can nest
        // before this error.
        if (depth + 1 > kMaxDepth) fail_peek("recursion limit exceeded");
        n.type = Node::Type::Object;
        next();
        skip_ws();
        // Empty objects return here. Inside the loop, a } right after a comma is reported as a
        // trailing comma.
        if (!eof() && peek() == '}') { next(); return; }
        while (true) {
            skip_ws();
            if (eof()) fail("EOF while parsing an object");
            if (peek() == '}') fail_peek("trailing comma");
            if (peek() != '"') fail_peek("key must be a string");
            next();
            Member m;
            m.key = string_body();
            // key_end is the key's closing quote, where duplicate-field errors point.
            m.key_end = pos_;
            skip_ws();
            if (eof()) fail("EOF while parsing an object");
            if (peek() != ':') fail_peek("expected `:`");
            next();
            skip_ws();
            m.value = value(depth + 1);
            // Members are kept in text order, duplicates included. Fields::read rejects
            // duplicates, while find and to_json let the last one win.
            n.object.push_back(std::move(m));
            skip_ws();
            if (eof()) fail("EOF while parsing an object");
            char c = peek();
            if (c == ',') { next(); continue; }
            if (c == '}') { next(); return; }
            fail_peek("expected `,` or `}`");
        }
    }

    void array(Node& n, int depth) {
        if (depth + 1 > kMaxDepth) fail_peek("recursion limit exceeded");
        n.type = Node::Type::Array;
        next();
        skip_ws();
        if (!eof() && peek() == ']') { next(); return; }
        while (true) {
            skip_ws();
            if (eof()) fail("EOF while parsing a list");
            if (peek() == ']') fail_peek("trailing comma");
            n.array.push_back(value(depth + 1));
            skip_ws();
            if (eof()) fail("EOF while parsing a list");
            char c = peek();
            if (c == ',') { next(); continue; }
            if (c == ']') { next(); return; }
            fail_peek("expected `,` or `]`");
        }
    }

    unsigned hex4() {
        unsigned v = 0;
        for (int k = 0; k < 4; ++k) {
            if (eof()) fail("EOF while parsing a string");
            char c = next();
            // Digits accumulate most significant first, in either case; an invalid digit is
            // reported at that digit.
            v <<= 4;
            if (c >= '0' && c <= '9') v |= c - '0';
            else if (c >= 'a' && c <= 'f') v |= c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') v |= c - 'A' + 10;
            else fail("invalid escape");
        }
        return v;
    }

    std::string string_body() {
        std::string out;
        while (true) {
            if (eof()) fail("EOF while parsing a string");
            // Runs after the opening quote. Raw bytes of 0x80 and above are copied here and
            // validated once the string ends.
            unsigned char c = static_cast<unsigned char>(next());
            if (c == '"') break;
            if (c < 0x20) fail("control character (\\u0000-\\u001F) found while parsing a string");
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (eof()) fail("EOF while parsing a string");
            char e = next();
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    char32_t cp = hex4();
                    if (cp >= 0xDC00 && cp <= 0xDFFF) fail("lone leading surrogate in hex escape");
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        if (eof() || peek() != '\\') fail("lone leading surrogate in hex escape");
                        next();
                        if (eof() || peek() != 'u') fail("lone leading surrogate in hex escape");
                        next();
                        char32_t lo = hex4();
                        if (lo < 0xDC00 || lo > 0xDFFF) fail("lone leading surrogate in hex escape");
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                    }
                    core::append_utf8(out, cp);
                    break;
                }
                default: fail("invalid escape");
            }
        }
        // Invalid UTF-8 inside a string is refused.
        for (size_t k = 0; k < out.size();) {
            size_t at_k = k;
            // A decoded U+FFFD counts as invalid only when the bytes there are not its own
            // three-byte encoding, so a literal replacement character passes. The error points at
            // the closing quote.
            if (core::next_code_point(out, k) == 0xFFFD &&
                out.compare(at_k, 3, "\xEF\xBF\xBD") != 0)
                fail("invalid unicode code point");
        }
        return out;
    }

    void number(Node& n) {
        size_t start = i_;
        bool neg = false;
        if (peek() == '-') { neg = true; next(); }
        if (eof()) fail("EOF while parsing a value");
        // A leading 0 may not be followed by more digits, so 01 fails at the 1, and a minus must
        // be followed by a digit.
        if (peek() == '0') {
            next();
            if (!eof() && peek() >= '0' && peek() <= '9') fail_peek("invalid number");
        } else if (peek() >= '1' && peek() <= '9') {
            while (!eof() && peek() >= '0' && peek() <= '9') next();
        } else {
            fail_peek("invalid number");
        }
        bool is_float = false;
        if (!eof() && peek() == '.') {
            is_float = true;
            next();
            if (eof() || !(peek() >= '0' && peek() <= '9')) fail_peek("invalid number");
            while (!eof() && peek() >= '0' && peek() <= '9') next();
        }
        if (!eof() && (peek() == 'e' || peek() == 'E')) {
            is_float = true;
            next();
            if (!eof() && (peek() == '+' || peek() == '-')) next();
            if (eof() || !(peek() >= '0' && peek() <= '9')) fail_peek("invalid number");
            while (!eof() && peek() >= '0' && peek() <= '9') next();
        }
        std::string text(s_.substr(start, i_ - start));
        // Integers without a fraction or exponent become Int when negative and UInt otherwise. An
        // overflow sets errno and falls through to strtod, so 18446744073709551616 becomes a
        // Float.
        if (!is_float) {
            errno = 0;
            if (neg) {
                long long v = std::strtoll(text.c_str(), nullptr, 10);
                if (errno == 0) { n.type = Node::Type::Int; n.int_value = v; return; }
            } else {
                unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
                if (errno == 0) { n.type = Node::Type::UInt; n.uint_value = v; return; }
            }
        }
        double d = std::strtod(text.c_str(), nullptr);
        // Numbers too large for a double, such as 1e400, are rejected rather than stored as
        // infinity.
        if (std::isinf(d)) fail("number out of range");
        n.type = Node::Type::Float;
        n.float_value = d;
    }
};

}  // namespace

Node parse(std::string_view text) { return Parser(text).document(); }

Json to_json(const Node& n) {
    switch (n.type) {
        case Node::Type::Null: return nullptr;
        case Node::Type::Bool: return n.boolean;
        case Node::Type::Int: return n.int_value;
        case Node::Type::UInt: return n.uint_value;
        case Node::Type::Float: return n.float_value;
        case Node::Type::String: return n.string;
        case Node::Type::Array: {
            Json a = Json::array();
            for (const auto& e : n.array) a.push_back(to_json(e));
            return a;
        }
        case Node::Type::Object: {
            Json o = Json::object();
            // With duplicate keys, the later member overwrites the earlier one.
            for (const auto& m : n.object) o[m.key] = to_json(m.value);
            return o;
        }
    }
    return nullptr;
}

std::string dump(const Json& value) {
    // Writes compact output with non-ASCII text kept as UTF-8. Invalid UTF-8 in strings is
    // replaced rather than making dump throw.
    return value.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
}

}  // namespace json
