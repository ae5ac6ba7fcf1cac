#pragma once
// Blocking HTTP requests over libcurl. One easy handle per request; nothing
// is shared between calls. Request headers and bodies are never logged.
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.hpp"

namespace net {

struct BasicAuth {
    std::string user;
    std::string password;
};

struct Request {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<std::string> body;
    std::optional<BasicAuth> basic;
    std::optional<std::string> bearer;
    // Whole request, connect to last byte; zero means no overall limit.
    std::chrono::milliseconds timeout{0};
    // Abort a transfer that stays below 1 KiB/s for 30 s (long transfers).
    bool abort_when_slow = false;
    // Followed only on requests without credentials (auth fields, or an
    // Authorization, x-api-key or Cookie header).
    bool follow_redirects = false;
    // Set from another thread to abort the transfer.
    const std::atomic<bool>* cancel = nullptr;
};

struct Response {
    long status = 0;
    std::string body;  // raw bytes
};

// A transport failure (resolution, connection, TLS, time limit, cancel).
struct HttpError {
    std::string text;
    std::string display() const { return text; }
};

inline constexpr std::chrono::seconds kConnectTimeout{15};

// Sends the request and reads the whole reply. Any status is a Response.
core::Result<Response, HttpError> perform(const Request& req);

// The standard reason phrase of a status, or nullopt when it has none.
std::optional<std::string_view> reason_phrase(long status);

// "500 Internal Server Error"; unknown codes: "599 <unknown status code>".
std::string status_text(long status);

}  // namespace net
