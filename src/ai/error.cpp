/*
 * Turns an AiError into the text the page receives: a fixed "ai." key for each kind, with the
 * detail after ": " for Request, Io and Sqlite, and the bare detail for Custom.
 */
#include "ai/error.hpp"

namespace ai {

std::string AiError::display() const {
    switch (kind) {
        case Kind::NoApiKey: return "ai.no_api_key";
        case Kind::EmptyPeriod: return "ai.empty_period";
        case Kind::ProjectNotFound: return "ai.project_not_found";
        case Kind::LogNotFound: return "ai.log_not_found";
        case Kind::Request: return "ai.request: " + detail;
        case Kind::Custom: return detail;
        case Kind::Unauthorized: return "ai.unauthorized";
        case Kind::InsufficientBalance: return "ai.insufficient_balance";
        case Kind::InvalidResponse: return "ai.invalid_response";
        case Kind::Io: return "ai.io: " + detail;
        case Kind::Sqlite: return "ai.sqlite: " + detail;
    }
    // Reached only for a kind value outside the enumerators, which gets its bare detail.
    return detail;
}

}  // namespace ai
