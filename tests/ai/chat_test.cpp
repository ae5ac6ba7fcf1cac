/*
 * Runs the AI chat client against a loopback HTTP server and checks both sides of each exchange.
 * Each test scripts one reply on the server, runs the connection test through a CoreApp or calls
 * ai::chat directly, then checks the request the server recorded and the answer or error text
 * returned. The Protocol table pairs each provider name with its endpoint path, its exact expected
 * request body and a builder for its reply shape, so most tests run once per protocol. Errors are
 * compared by their display() text: a short code, optionally followed by ": " and a detail.
 */
#include <gtest/gtest.h>

#include "ai/chat.hpp"
#include "commands/settings/settings.hpp"
#include "support/core_app.hpp"
#include "support/loopback_http.hpp"

namespace {

using testing_support::CoreApp;
using testing_support::LoopbackHttp;
using testing_support::ScriptedReply;

// Bodies are compared byte for byte, so key order, the stream flag, max_tokens and the number
// formatting all matter. The OpenAI-style body puts the system prompt inside messages; the
// Anthropic body has a top-level system field and its keys in sorted order.
constexpr const char* kOpenAiBody =
    R"({"model":"m1","messages":[{"role":"system","content":"你是一个连通性测试助手。"},)"
    R"({"role":"user","content":"请只回复两个字：正常"}],"stream":false,"temperature":0.7})";
constexpr const char* kAnthropicBody =
    R"({"max_tokens":4096,"messages":[{"content":"请只回复两个字：正常","role":"user"}],"model":"m1",)"
    R"("system":"你是一个连通性测试助手。","temperature":0.7})";

// Splices already-encoded JSON in as the assistant content of a one-choice response, so tests can
// also pass null or a number to build malformed replies; openai_reply(R"("a")") ends in
// ..."content":"a"}}]}.
std::string openai_reply(const std::string& content_json) {
    return R"({"id":"x","choices":[{"index":0,"message":{"role":"assistant","content":)" + content_json + "}}]}";
}
// Builds the Anthropic shape: the given JSON value becomes the text of a single content block of
// type text.
std::string anthropic_reply(const std::string& text_json) {
    return R"({"type":"message","content":[{"type":"text","text":)" + text_json + "}]}";
}

// reply is a plain function pointer, so the table can be a constant aggregate array.
struct Protocol {
    const char* provider;
    const char* path;
    const char* body;
    std::string (*reply)(const std::string&);
};
const Protocol kProtocols[] = {
    {"openai_compatible", "/v1/chat/completions", kOpenAiBody, &openai_reply},
    {"anthropic", "/v1/messages", kAnthropicBody, &anthropic_reply},
};

// Sets provider settings through the same command the app exposes. ASSERT inside a void helper
// only returns from the helper, so the calling test keeps running after a failure here.
void configure(CoreApp& a, const std::string& base, const char* provider) {
    auto input = json::Json{{"baseUrl", base}, {"model", "m1"}, {"apiKey", "sk-test"}, {"provider", provider}};
    ASSERT_TRUE(a.call("set_deepseek_config", {{"input", input}}).ok);
}

TEST(ConnectionTest, SendsTheExactRequestOfEachProtocol) {
    for (const auto& p : kProtocols) {
        SCOPED_TRACE(p.provider);
        LoopbackHttp server;
        server.reply({200, "OK", p.reply(R"("正常")"), "application/json"});
        CoreApp a;
        // The base URL ends in "/v1///", yet the expected target is "/v1/chat/completions", so
        // trailing slashes are dropped before the endpoint path is appended.
        configure(a, server.base_url() + "/v1///", p.provider);
        auto out = a.call("test_deepseek_connection");
        ASSERT_TRUE(out.ok) << out.error;
        EXPECT_EQ(out.value, "连接成功，API 可用");

        auto reqs = server.requests();
        ASSERT_EQ(reqs.size(), 1u);
        const auto& r = reqs[0];
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.target, p.path);
        EXPECT_EQ(r.body, p.body);
        EXPECT_EQ(r.header("Content-Type"), "application/json");
        EXPECT_EQ(r.header("Expect"), std::nullopt);
        // Each protocol uses its own auth header and must not also send the other one.
        if (std::string(p.provider) == "anthropic") {
            EXPECT_EQ(r.header("x-api-key"), "sk-test");
            EXPECT_EQ(r.header("anthropic-version"), "2023-06-01");
            EXPECT_EQ(r.header("Authorization"), std::nullopt);
        } else {
            EXPECT_EQ(r.header("Authorization"), "Bearer sk-test");
            EXPECT_EQ(r.header("x-api-key"), std::nullopt);
        }
    }
}

TEST(ConnectionTest, FailuresGiveTheirCodes) {
    // 300 copies of a multi-byte character against an expected 200: the error detail is cut to 200
    // characters, not 200 bytes, so no character is split.
    std::string chinese;
    for (int i = 0; i < 300; ++i) chinese += "错";
    std::string first200;
    for (int i = 0; i < 200; ++i) first200 += "错";
    struct Case {
        const char* name;
        ScriptedReply reply;  // body "{ANSWER}" is replaced by the protocol's reply
        std::string expected;
        // Set for parser failures whose detail text is not pinned; only the code prefix is then
        // checked.
        bool prefix_only = false;
    };
    // The reason phrase the server sends is ignored. "Oops" becomes the standard "Internal Server
    // Error", and code 599 gets a placeholder, because the text comes from the status code alone.
    const Case cases[] = {
        {"401", {401, "Unauthorized", R"({"error":"bad key"})"}, "ai.unauthorized"},
        {"402", {402, "Payment Required", "broke"}, "ai.insufficient_balance"},
        {"500 cut to 200 characters", {500, "Oops", chinese}, "ai.request: HTTP 500 Internal Server Error: " + first200},
        {"404 empty", {404, "Nope", ""}, "ai.request: HTTP 404 Not Found: "},
        {"unknown status", {599, "Weird", "x"}, "ai.request: HTTP 599 <unknown status code>: x"},
        {"blank reply", {200, "OK", "{BLANK}"}, "ai.invalid_response"},
        {"empty body", {200, "OK", ""}, "ai.request: 解析响应失败: ", true},
        {"not JSON", {200, "OK", "<html>"}, "ai.request: 解析响应失败: ", true},
        {"trailing data", {200, "OK", "{} {}"}, "ai.request: 解析响应失败: ", true},
    };
    for (const auto& p : kProtocols) {
        LoopbackHttp server;
        CoreApp a;
        configure(a, server.base_url(), p.provider);
        // One server and app serve every case of a protocol, so sent counts the calls. It shows
        // that each failing call makes exactly one request and nothing is retried.
        size_t sent = 0;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(p.provider) + ": " + c.name);
            ScriptedReply reply = c.reply;
            // A reply whose text is only spaces, a newline and a tab counts as blank and gives
            // ai.invalid_response, not an empty answer.
            if (reply.body == "{BLANK}") reply.body = p.reply(R"(" \n\t ")");
            server.reply(reply);
            auto out = a.call("test_deepseek_connection");
            ASSERT_FALSE(out.ok);
            if (c.prefix_only) EXPECT_EQ(out.error.rfind(c.expected, 0), 0u) << out.error;
            else EXPECT_EQ(out.error, c.expected);
            EXPECT_EQ(server.requests().size(), ++sent);
        }
    }
}

TEST(ConnectionTest, RefusedConnectionIsARequestError) {
    for (const auto& p : kProtocols) {
        CoreApp a;
        // closed_port gives a port with no listener. The transport failure becomes an ai.request
        // error whose detail names the host.
        configure(a, "http://127.0.0.1:" + std::to_string(testing_support::closed_port()), p.provider);
        auto out = a.call("test_deepseek_connection");
        ASSERT_FALSE(out.ok);
        EXPECT_EQ(out.error.rfind("ai.request: ", 0), 0u) << out.error;
        EXPECT_NE(out.error.find("127.0.0.1"), std::string::npos) << out.error;
    }
}

// Calls ai::chat with fixed key, model and prompts. The base URL has no /v1, so the expected
// targets are plain /messages and /chat/completions.
core::Result<std::string, ai::AiError> chat_with(LoopbackHttp& server, const char* provider, double temperature) {
    return ai::chat(provider, server.base_url(), "k", "m", "s", "u", temperature);
}

// Answers come back unchanged, including leading newlines and a trailing space. An empty list,
// null or missing content, or any unexpected Anthropic shape (even a top-level array) gives
// ai.invalid_response. Wrong types, duplicate keys and a missing choices field are parse errors
// that carry the parser's line and column. Provider matching is case sensitive: "Anthropic" takes
// the OpenAI path.
TEST(Chat, ReplyShapes) {
    struct Case {
        const char* provider;
        std::string body;
        std::string expected;  // answer, or the error's wire text
    };
    const Case cases[] = {
        {"openai_compatible", openai_reply(R"("\n\nhello ")"), "\n\nhello "},
        {"openai_compatible", R"({"choices":[]})", "ai.invalid_response"},
        {"openai_compatible", openai_reply("null"), "ai.invalid_response"},
        {"openai_compatible", R"({"choices":[{"message":{}}]})", "ai.invalid_response"},
        {"openai_compatible", openai_reply("5"),
         "ai.request: 解析响应失败: invalid type: integer `5`, expected a string at line 1 column 73"},
        {"openai_compatible", R"({"choices":[{"message":{"content":"a","content":"b"}}]})",
         "ai.request: 解析响应失败: duplicate field `content` at line 1 column 47"},
        {"openai_compatible", R"({"data":1})", "ai.request: 解析响应失败: missing field `choices` at line 1 column 10"},
        {"anthropic", anthropic_reply(R"("hi")"), "hi"},
        {"anthropic", R"({"content":[]})", "ai.invalid_response"},
        {"anthropic", R"({"content":[{"type":"tool_use"}]})", "ai.invalid_response"},
        {"anthropic", R"({"content":"text"})", "ai.invalid_response"},
        {"anthropic", R"([1,2])", "ai.invalid_response"},
        {"Anthropic", openai_reply(R"("openai path")"), "openai path"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        LoopbackHttp server;
        server.reply({200, "OK", c.body});
        auto r = chat_with(server, c.provider, 0.3);
        // r converts to true on success; otherwise the error's display text is compared, so one
        // expected column covers both outcomes.
        EXPECT_EQ(r ? r.value() : r.error().display(), c.expected);
        auto reqs = server.requests();
        ASSERT_EQ(reqs.size(), 1u);
        EXPECT_EQ(reqs[0].target, std::string(c.provider) == "anthropic" ? "/messages" : "/chat/completions");
    }
}

// Only the upper bound is applied, and only for Anthropic. 1.5 is sent as 1.0 while -2.0 passes
// through. Capped and uncapped values keep a decimal point.
TEST(Chat, TemperatureIsCappedOnlyForAnthropic) {
    struct Case {
        const char* provider;
        double temperature;
        const char* sent;
    };
    const Case cases[] = {
        {"openai_compatible", 1.5, "\"temperature\":1.5}"},
        {"anthropic", 1.5, "\"temperature\":1.0}"},
        {"openai_compatible", 0.3, "\"temperature\":0.3}"},
        {"anthropic", 0.3, "\"temperature\":0.3}"},
        {"anthropic", -2.0, "\"temperature\":-2.0}"},
    };
    for (const auto& c : cases) {
        LoopbackHttp server;
        server.reply({200, "OK", c.provider == std::string("anthropic") ? anthropic_reply("\"a\"") : openai_reply("\"a\"")});
        ASSERT_TRUE(chat_with(server, c.provider, c.temperature));
        const std::string body = server.requests().at(0).body;
        // The searched text includes the closing brace, so temperature must also be the last key
        // written in the body.
        EXPECT_NE(body.find(c.sent), std::string::npos) << body;
    }
}

// Each kind maps to a fixed code. request, io and sqlite append ": " and their detail; custom uses
// its string as the whole text.
TEST(Chat, ErrorWireTexts) {
    using K = ai::AiError::Kind;
    EXPECT_EQ((ai::AiError{K::NoApiKey, {}}).display(), "ai.no_api_key");
    EXPECT_EQ((ai::AiError{K::EmptyPeriod, {}}).display(), "ai.empty_period");
    EXPECT_EQ((ai::AiError{K::ProjectNotFound, {}}).display(), "ai.project_not_found");
    EXPECT_EQ((ai::AiError{K::LogNotFound, {}}).display(), "ai.log_not_found");
    EXPECT_EQ(ai::AiError::request("x").display(), "ai.request: x");
    EXPECT_EQ(ai::AiError::custom("ai.ai_disabled").display(), "ai.ai_disabled");
    EXPECT_EQ((ai::AiError{K::Unauthorized, {}}).display(), "ai.unauthorized");
    EXPECT_EQ((ai::AiError{K::InsufficientBalance, {}}).display(), "ai.insufficient_balance");
    EXPECT_EQ((ai::AiError{K::InvalidResponse, {}}).display(), "ai.invalid_response");
    EXPECT_EQ(ai::AiError::io("gone").display(), "ai.io: gone");
    EXPECT_EQ(ai::AiError::sqlite("busy").display(), "ai.sqlite: busy");
}

}  // namespace
