#pragma once
// One blocking request to a chat-completion service: the OpenAI-compatible
// chat completions or the Anthropic Messages API.
#include <chrono>
#include <string>
#include <string_view>

#include "ai/error.hpp"
#include "core/result.hpp"

namespace ai {

inline constexpr std::chrono::seconds kChatTimeout{90};

// Sends the system and user texts to `base_url` (trailing "/" dropped) in
// the format of `provider` ("anthropic" exactly, else OpenAI-compatible) and
// returns the first answer exactly as received. Makes one request, never
// retries; blocks the calling thread for at most kChatTimeout.
core::Result<std::string, AiError> chat(std::string_view provider, std::string_view base_url,
                                        std::string_view api_key, std::string_view model,
                                        std::string_view system, std::string_view user, double temperature);

}  // namespace ai
