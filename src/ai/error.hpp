#pragma once
// The one error of the AI chat client and of every AI command. The page
// receives its wire text, which the interface translates.
#include <string>

namespace ai {

struct AiError {
    enum class Kind {
        NoApiKey,
        EmptyPeriod,
        ProjectNotFound,
        LogNotFound,
        Request,  // transport, HTTP status and parse failures
        Custom,   // a code passed through unchanged
        Unauthorized,
        InsufficientBalance,
        InvalidResponse,
        Io,
        Sqlite,
    };
    Kind kind;
    std::string detail;  // Request, Custom, Io, Sqlite

    static AiError request(std::string text) { return {Kind::Request, std::move(text)}; }
    static AiError custom(std::string text) { return {Kind::Custom, std::move(text)}; }
    static AiError io(std::string text) { return {Kind::Io, std::move(text)}; }
    static AiError sqlite(std::string text) { return {Kind::Sqlite, std::move(text)}; }

    // "ai.request: HTTP 500 Internal Server Error: …", "ai.no_api_key", …
    std::string display() const;
};

}  // namespace ai
