/*
 * Serves the page's files from a compiled-in table of Brotli-compressed entries. serve normalises
 * the request path and looks it up through a fixed chain of fallbacks that ends at "/index.html".
 * It then decompresses the chosen entry into a buffer of its recorded raw size and pairs the bytes
 * with a MIME type picked from the key's extension. The lookup is a linear scan of the table, and
 * nothing is cached, so each request decompresses again.
 */
#include "assets/assets.hpp"

#include <brotli/decode.h>
#include <spdlog/spdlog.h>

namespace assets {

namespace {

// Value of one hex digit in either case, or -1 so the caller can leave a malformed escape as
// literal text.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes "%XX" escapes; a "%" without two hex digits after it, as in "100%" or "%zz", is copied
// unchanged.
std::string percent_decode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            int hi = hex_value(s[i + 1]), lo = hex_value(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += char(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

const Asset* find(std::span<const Asset> table, std::string_view key) {
    for (const auto& a : table)
        if (a.key == key) return &a;
    return nullptr;
}

bool ends_with(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

// The first entry whose extension ends the key wins. The match is case-sensitive, so "/logo.PNG"
// gets the octet-stream fallback.
std::string_view mime_for(std::string_view key) {
    struct Kind {
        std::string_view ext, mime;
    };
    static constexpr Kind kKinds[] = {
        {".html", "text/html"},      {".js", "text/javascript"},    {".mjs", "text/javascript"},
        {".css", "text/css"},        {".json", "application/json"}, {".svg", "image/svg+xml"},
        {".png", "image/png"},       {".jpg", "image/jpeg"},        {".jpeg", "image/jpeg"},
        {".ico", "image/x-icon"},    {".woff2", "font/woff2"},      {".woff", "font/woff"},
        {".ttf", "font/ttf"},        {".wasm", "application/wasm"}, {".txt", "text/plain"},
        {".webp", "image/webp"},
    };
    for (const auto& k : kKinds)
        if (ends_with(key, k.ext)) return k.mime;
    return "application/octet-stream";
}

// The output is sized to raw_size in advance. A stream that needs more room fails, and one that
// yields fewer bytes is rejected too, so a returned string always has exactly raw_size bytes.
core::Result<std::string, std::string> decompress(const Asset& a) {
    std::string out(a.raw_size, '\0');
    size_t out_size = out.size();
    auto rc = BrotliDecoderDecompress(a.size, a.data, &out_size, reinterpret_cast<uint8_t*>(out.data()));
    if (rc != BROTLI_DECODER_RESULT_SUCCESS || out_size != a.raw_size)
        return core::Err(std::string("asset does not decompress: ") + std::string(a.key));
    return out;
}

std::optional<Served> serve(std::span<const Asset> table, std::string_view request_path) {
    std::string path = percent_decode(request_path);
    // Example: "/docs/" becomes "docs" after these two steps, and the lookups then try "/docs",
    // "/docs.html", "/docs/index.html" and "/index.html". Only one slash is removed at each end.
    if (!path.empty() && path.back() == '/') path.pop_back();
    if (!path.empty() && path.front() == '/') path.erase(0, 1);
    if (path.empty()) path = "index.html";

    // Table keys carry a leading slash, so it is added back for every lookup.
    const Asset* a = find(table, "/" + path);
    if (!a) a = find(table, "/" + path + ".html");
    if (!a) a = find(table, "/" + path + "/index.html");
    if (!a) {
        spdlog::debug("Asset `{}` not found; fallback to index.html", path);
        a = find(table, "/index.html");
    }
    if (!a) return std::nullopt;
    auto bytes = decompress(*a);
    // A corrupt entry yields nullopt even when the index fallback exists; the error is only
    // logged.
    if (!bytes) {
        spdlog::error("{}", bytes.error());
        return std::nullopt;
    }
    return Served{std::string(a->key), std::move(bytes).value(), std::string(mime_for(a->key))};
}

}  // namespace assets
