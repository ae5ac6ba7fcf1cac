/*
 * Pins the four embedded prompt texts by exact byte length, SHA-256 digest and the absence of a
 * trailing newline, so any edit to their bytes fails this test.
 */
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <string>
#include <string_view>

#include "ai/prompts.hpp"

namespace {

// Uses OpenSSL's one-shot EVP_Digest and writes each digest byte as two lowercase hex digits, high
// nibble first. A 32-byte SHA-256 gives 64 characters, and byte 0x4f becomes "4f".
std::string sha256_hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_sha256(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

// The prompt texts are part of the program's behaviour; their digests were
// taken once from the reviewed texts. A changed byte fails here.
TEST(Prompts, EmbeddedTextsAreExact) {
    struct Case {
        const char* name;
        std::string_view text;
        size_t bytes;
        const char* sha256;
    };
    const Case cases[] = {
        {"period_en", ai::prompts::period_en, 2118, "12526c3133e41b0811f18cb80fbf96e35288dbc5bb9b34bf659512bede314419"},
        {"period_zh", ai::prompts::period_zh, 1950, "5b3be44377daeeeb304d52c8454c468e6e469cc996847b61625117a721cafc03"},
        {"project_en", ai::prompts::project_en, 1047, "da992cf6697bc4e5f083729a6c1663e65f39dbb4b69a57149251ad4f8f76c0af"},
        {"project_zh", ai::prompts::project_zh, 917, "bb31cf16b1f5a601eb72caf8d1e4c71cf4a9e3ae9621a0b4f5546caa68cf26ba"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The size check gives a readable failure before the digest mismatch that any change also
        // causes.
        EXPECT_EQ(c.text.size(), c.bytes);
        EXPECT_EQ(sha256_hex(c.text), c.sha256);
        EXPECT_NE(c.text.back(), '\n');
    }
}

}  // namespace
