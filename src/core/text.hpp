#pragma once
// Text helpers on UTF-8 strings.
#include <string>
#include <string_view>

namespace core {

// Strips leading and trailing Unicode White_Space (U+3000 included).
std::string trim(std::string_view s);

// True when the text is empty or only Unicode White_Space.
bool is_blank(std::string_view s);

// Number of code points (limits "in characters" count these).
size_t char_count(std::string_view s);

// Replaces invalid UTF-8 sequences with U+FFFD.
std::string sanitize_utf8(std::string_view s);

// Decodes one code point at s[i], advancing i; invalid bytes give U+FFFD.
char32_t next_code_point(std::string_view s, size_t& i);

void append_utf8(std::string& out, char32_t cp);

}  // namespace core
