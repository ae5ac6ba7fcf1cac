#pragma once
// Shared by both AI reviews: the chat route (the account service's AI proxy
// or the user's own provider) and the review language.
#include <string_view>

#include "ai/account_link.hpp"
#include "ai/error.hpp"
#include "app/app.hpp"
#include "commands/settings/settings.hpp"
#include "core/result.hpp"

namespace commands::ai {

using ::ai::AiError;
using ::ai::PersonalizationPrompt;
using ::ai::ProxyError;

// The settings a review reads under its first hold of the Db lock.
struct ReviewSettings {
    settings::DeepSeekConfig provider;
    bool use_official = false;  // ai_use_official is exactly "1"
    bool zh = false;
};

// Reads provider settings, the proxy flag and the language under a short
// hold of the Db lock; released on return.
core::Result<ReviewSettings, AiError> load_review_settings(db::Db& db);

// Through the proxy when `use_official` (falling back silently to the own
// provider when a key is stored), else the own provider; blocks the calling
// thread for the request.
core::Result<std::string, AiError> run_chat(app::App& app, const ReviewSettings& s, double temperature,
                                            std::string_view system, std::string_view user);

// "zh-CN" and "en" decide; anything else follows the system locale.
bool is_zh(sqlite::Connection& conn);

}  // namespace commands::ai
