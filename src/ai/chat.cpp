/*
 * Sends one chat turn either to a Messages endpoint, for "anthropic", or to an OpenAI-compatible
 * chat completions endpoint, and turns the reply into its first answer text or an AiError. chat
 * builds the URL, headers and body for the provider and sends them through net::perform. It then
 * sorts the reply by status: 401 and 402 get their own kinds, and any other non-2xx status becomes
 * a request error quoting the start of the body. A 2xx body is parsed and read either by
 * anthropic_answer or by decoding into the ChatResponse structs.
 */
#include "ai/chat.hpp"

#include <cmath>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/text.hpp"
#include "json/decode.hpp"
#include "net/http.hpp"

namespace ai {
namespace {

// Reply of the OpenAI-compatible format; unknown keys are skipped.
struct ChatMessageResp {
    static constexpr const char* kJsonName = "ChatMessageResp";
    std::optional<std::string> content;
    void fields(json::Fields& f) { f.opt("content", content); }
};
struct ChatChoice {
    static constexpr const char* kJsonName = "ChatChoice";
    ChatMessageResp message;
    void fields(json::Fields& f) { f.req("message", message); }
};
// choices and message are required, so a reply missing either throws json::Error and is reported
// as a request error. Absent content decodes to nullopt and ends as InvalidResponse.
struct ChatResponse {
    static constexpr const char* kJsonName = "ChatResponse";
    std::vector<ChatChoice> choices;
    void fields(json::Fields& f) { f.req("choices", choices); }
};

std::string openai_body(std::string_view model, std::string_view system, std::string_view user,
                        double temperature) {
    json::Json body;  // declared key order
    body["model"] = model;
    body["messages"] = json::Json::array({
        json::Json{{"role", "system"}, {"content", system}},
        json::Json{{"role", "user"}, {"content", user}},
    });
    // Asks for the whole reply as one JSON document rather than a stream.
    body["stream"] = false;
    body["temperature"] = temperature;
    return json::dump(body);
}

std::string anthropic_body(std::string_view model, std::string_view system, std::string_view user,
                           double temperature) {
    // Built as a sorted map: keys go out in alphabetical order. A NaN
    // temperature becomes 1.0, as the minimum against 1.0 gives.
    double t = std::isnan(temperature) ? 1.0 : std::min(temperature, 1.0);
    nlohmann::json body;
    // The Messages API requires max_tokens; it caps the reply at 4096 tokens.
    body["max_tokens"] = 4096;
    body["messages"] = nlohmann::json::array({nlohmann::json{{"content", user}, {"role", "user"}}});
    body["model"] = model;
    body["system"] = system;
    body["temperature"] = t;
    // The replace handler substitutes invalid UTF-8 in the texts instead of throwing while
    // dumping.
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Reads only content[0].text. Any other shape gives nullopt, which chat reports as
// InvalidResponse, even if a later content block holds text.
std::optional<std::string> anthropic_answer(const json::Node& reply) {
    if (reply.type != json::Node::Type::Object) return std::nullopt;
    const json::Node* content = reply.find("content");
    if (!content || content->type != json::Node::Type::Array || content->array.empty()) return std::nullopt;
    const json::Node* text = content->array.front().find("text");
    if (!text || text->type != json::Node::Type::String) return std::nullopt;
    return text->string;
}

// Takes n steps of core::next_code_point, stopping early at the end of s, and returns the prefix
// up to where it stopped.
std::string first_chars(std::string_view s, size_t n) {
    size_t i = 0;
    for (size_t k = 0; k < n && i < s.size(); ++k) core::next_code_point(s, i);
    return std::string(s.substr(0, i));
}

}  // namespace

core::Result<std::string, AiError> chat(std::string_view provider, std::string_view base_url,
                                        std::string_view api_key, std::string_view model,
                                        std::string_view system, std::string_view user, double temperature) {
    std::string_view base = base_url;
    while (!base.empty() && base.back() == '/') base.remove_suffix(1);
    const bool anthropic = provider == "anthropic";

    net::Request req;
    req.method = "POST";
    req.timeout = kChatTimeout;
    req.headers.emplace_back("Content-Type", "application/json");
    if (anthropic) {
        req.url = fmt::format("{}/messages", base);
        // The key goes in x-api-key here and as the bearer token on the OpenAI-compatible path.
        req.headers.emplace_back("x-api-key", std::string(api_key));
        req.headers.emplace_back("anthropic-version", "2023-06-01");
        req.body = anthropic_body(model, system, user, temperature);
    } else {
        req.url = fmt::format("{}/chat/completions", base);
        req.bearer = std::string(api_key);
        req.body = openai_body(model, system, user, temperature);
    }

    auto sent = net::perform(req);
    // No response at all: the transport's error text becomes the request error.
    if (!sent) return core::Err{AiError::request(sent.error().text)};
    const net::Response& resp = *sent;
    // These two statuses are decided before the body is read and carry no detail.
    if (resp.status == 401) return core::Err{AiError{AiError::Kind::Unauthorized, {}}};
    if (resp.status == 402) return core::Err{AiError{AiError::Kind::InsufficientBalance, {}}};
    std::string text = core::sanitize_utf8(resp.body);
    // Any other non-2xx status gives "HTTP " plus the status text, then the first 200 steps of the
    // sanitized body.
    if (resp.status < 200 || resp.status > 299)
        return core::Err{
            AiError::request(fmt::format("HTTP {}: {}", net::status_text(resp.status), first_chars(text, 200)))};

    std::optional<std::string> answer;
    try {
        json::Node reply = json::parse(text);
        if (anthropic) {
            answer = anthropic_answer(reply);
        } else {
            auto parsed = json::decode<ChatResponse>(reply);
            // Only the first choice is used; further choices are ignored.
            if (!parsed.choices.empty()) answer = std::move(parsed.choices.front().message.content);
        }
    } catch (const json::Error& e) {
        // Parse and decode failures both become request errors: a fixed prefix followed by the
        // parser's message.
        return core::Err{AiError::request(fmt::format("解析响应失败: {}", e.what()))};
    }
    // A missing answer, or one that core::is_blank accepts, becomes InvalidResponse; any other
    // answer is returned unchanged.
    if (!answer || core::is_blank(*answer)) return core::Err{AiError{AiError::Kind::InvalidResponse, {}}};
    return std::move(*answer);
}

}  // namespace ai
