/*
 * Decodes and encodes UTF-8 one code point at a time, and builds trimming, counting and repair on
 * that decoder. next_code_point is the single decoding path. Malformed, truncated, overlong,
 * surrogate or out-of-range sequences yield U+FFFD and advance one byte, so callers always make
 * progress and each bad byte counts separately. trim and is_blank test decoded points against the
 * White_Space list in is_white_space. char_count counts decoder steps, and sanitize_utf8
 * re-encodes decoded points with append_utf8 once its first scan finds a bad byte.
 */
#include "core/text.hpp"

namespace core {
namespace {

bool is_white_space(char32_t c) {
    switch (c) {
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
        case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
        case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

}  // namespace

// Precondition: i < s.size(), since the lead byte is read without a bounds check.
char32_t next_code_point(std::string_view s, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b = byte(i);
    int len;
    char32_t cp;
    char32_t min;
    if (b < 0x80) { ++i; return b; }
    // The lead byte fixes the sequence length, its payload bits, and min, the smallest code point
    // that needs this many bytes.
    if ((b & 0xE0) == 0xC0) { len = 2; cp = b & 0x1F; min = 0x80; }
    else if ((b & 0xF0) == 0xE0) { len = 3; cp = b & 0x0F; min = 0x800; }
    else if ((b & 0xF8) == 0xF0) { len = 4; cp = b & 0x07; min = 0x10000; }
    else { ++i; return 0xFFFD; }
    // A sequence cut off by the end of the text fails here. For example, a trailing E4 B8 yields
    // two U+FFFD, one per byte.
    if (i + len > s.size()) { ++i; return 0xFFFD; }
    for (int k = 1; k < len; ++k) {
        unsigned char c = byte(i + k);
        // Every continuation byte must have the form 10xxxxxx.
        if ((c & 0xC0) != 0x80) { ++i; return 0xFFFD; }
        cp = (cp << 6) | (c & 0x3F);
    }
    // Example rejections: C0 80 decodes to 0, below min 0x80 (overlong); ED A0 80 decodes to the
    // surrogate D800; F4 90 80 80 decodes to 0x110000.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) { ++i; return 0xFFFD; }
    i += len;
    return cp;
}

// Expects a scalar value such as next_code_point returns. For example, U+4E2D takes the three-byte
// branch and gives E4 B8 AD.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Offsets index the original bytes, so invalid bytes, which decode to the non-space U+FFFD, are
// kept as content, unrepaired.
std::string trim(std::string_view s) {
    size_t start = 0, end = 0, i = 0;
    bool seen = false;
    while (i < s.size()) {
        size_t at = i;
        char32_t c = next_code_point(s, i);
        if (!is_white_space(c)) {
            if (!seen) { start = at; seen = true; }
            end = i;
        }
    }
    return seen ? std::string(s.substr(start, end - start)) : std::string();
}

bool is_blank(std::string_view s) { return trim(s).empty(); }

size_t char_count(std::string_view s) {
    size_t n = 0;
    // Each invalid byte counts as one code point.
    for (size_t i = 0; i < s.size(); ++n) next_code_point(s, i);
    return n;
}

std::string sanitize_utf8(std::string_view s) {
    // Nearly every text is valid: check it first and copy it whole.
    bool valid = true;
    for (size_t i = 0; i < s.size() && valid;) {
        // ASCII bytes cannot start a bad sequence, so they skip the decoder.
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        size_t at = i;
        // An invalid sequence gives U+FFFD and advances one byte; a real U+FFFD advances three.
        valid = !(next_code_point(s, i) == 0xFFFD && i - at == 1);
    }
    if (valid) return std::string(s);
    std::string out;
    out.reserve(s.size());
    // Each bad byte becomes the three bytes EF BF BD, so the output can grow past the reserved
    // size.
    for (size_t i = 0; i < s.size();) append_utf8(out, next_code_point(s, i));
    return out;
}

}  // namespace core
