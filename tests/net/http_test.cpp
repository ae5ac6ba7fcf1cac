/*
 * Tests the HTTP client net::perform, both directly and through ai::chat, against a LoopbackHttp
 * server. The cases are header injection and non-web schemes refused before anything is sent,
 * status reason phrases, basic auth with a binary body, redirects with and without a bearer token,
 * and cancellation.
 */
#include <gtest/gtest.h>

#include "ai/chat.hpp"
#include "net/http.hpp"
#include "support/loopback_http.hpp"

namespace {

using testing_support::LoopbackHttp;

TEST(Http, HeaderValuesCannotSplitLines) {
    LoopbackHttp server;
    // The key contains CR LF. The call fails as a Request error and the server records nothing, so
    // it is refused before sending.
    auto r = ai::chat("openai_compatible", server.base_url(), "k\r\nX-Evil: 1", "m", "s", "u", 0.7);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, ai::AiError::Kind::Request);
    EXPECT_TRUE(server.requests().empty());
}

TEST(Http, OnlyWebSchemesAreSpoken) {
    auto r = ai::chat("openai_compatible", "file:///tmp", "k", "m", "s", "u", 0.7);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, ai::AiError::Kind::Request);
}

TEST(Http, ReasonPhrases) {
    EXPECT_EQ(net::status_text(500), "500 Internal Server Error");
    EXPECT_EQ(net::status_text(404), "404 Not Found");
    // An unknown code keeps its number and gets a placeholder phrase.
    EXPECT_EQ(net::status_text(299), "299 <unknown status code>");
}

TEST(Http, BasicAuthAndRawBodies) {
    LoopbackHttp server;
    server.reply({201, "Created", ""});
    net::Request req;
    req.method = "PUT";
    req.url = server.base_url() + "/dav/file.bin";
    req.body = std::string("\0\x01\x02", 3);
    // User and password are joined by a colon, so "me:pa:ss" is what the Basic header
    // base64-encodes, colon in the password included.
    req.basic = net::BasicAuth{"me", "pa:ss"};
    auto r = net::perform(req);
    ASSERT_TRUE(r) << r.error().text;
    EXPECT_EQ(r->status, 201);
    auto got = server.requests().at(0);
    EXPECT_EQ(got.method, "PUT");
    EXPECT_EQ(got.target, "/dav/file.bin");
    EXPECT_EQ(got.body, std::string("\0\x01\x02", 3));
    EXPECT_EQ(got.header("Authorization"), "Basic bWU6cGE6c3M=");
    // No Content-Type header is sent when the request sets none.
    EXPECT_EQ(got.header("Content-Type"), std::nullopt);
}

TEST(Http, RedirectsAreNotFollowedWithCredentials) {
    LoopbackHttp server;
    // Two 302 replies are queued because each perform below starts at /start and meets one of
    // them.
    testing_support::ScriptedReply moved{302, "Found", "", "text/plain", {{"Location", "/next"}}};
    server.reply(moved);
    server.reply(moved);
    server.reply({200, "OK", "landed"});
    net::Request req;
    req.url = server.base_url() + "/start";
    req.follow_redirects = true;
    req.bearer = "secret";
    auto kept = net::perform(req);
    ASSERT_TRUE(kept);
    // With a bearer token set, the redirect is returned as-is and only one request reaches the
    // server.
    EXPECT_EQ(kept->status, 302);
    EXPECT_EQ(server.requests().size(), 1u);

    // Without credentials the redirect is followed. Request 1 is /start again and gets the second
    // 302, and request 2 is /next and gets the 200.
    req.bearer.reset();
    auto followed = net::perform(req);
    ASSERT_TRUE(followed);
    EXPECT_EQ(followed->status, 200);
    EXPECT_EQ(followed->body, "landed");
    EXPECT_EQ(server.requests().at(2).target, "/next");
}

TEST(Http, CancelAbortsTheTransfer) {
    LoopbackHttp server;
    // The flag is already set when perform starts, so the transfer aborts with the "request
    // cancelled" text.
    std::atomic<bool> cancel{true};
    net::Request req;
    req.url = server.base_url();
    req.cancel = &cancel;
    auto r = net::perform(req);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text, "request cancelled");
}

}  // namespace
