#pragma once
// The page's files compiled into the program: a table of Brotli-compressed
// files keyed by request path, and how a request path finds its file.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace assets {

struct Asset {
    std::string_view key;  // request path, e.g. "/index.html"
    const unsigned char* data;
    size_t size;      // compressed bytes
    size_t raw_size;  // bytes once decompressed
};

struct Served {
    std::string key;
    std::string bytes;
    std::string mime;
};

// Finds the file for a request path: percent-decoded, one trailing "/"
// dropped, empty meaning "index.html"; then the path + ".html", the path +
// "/index.html" and finally "/index.html". nullopt when not even that exists
// or the file does not decompress.
std::optional<Served> serve(std::span<const Asset> table, std::string_view request_path);

std::string_view mime_for(std::string_view key);

core::Result<std::string, std::string> decompress(const Asset& a);

}  // namespace assets
