/*
 * Checks minisign signatures with OpenSSL. parse_public_key and verify both take the Base64 of a
 * whole minisign file, decode it with base64_decode, split it with lines_of, and decode the Base64
 * line inside it again. verify checks the signer's key id first. It then checks the Ed25519
 * signature over the data, or over its BLAKE2b-512 digest. Last, it checks the global signature
 * over that signature plus the trusted comment. Every function works only on its arguments, with
 * no shared state.
 */
#include "updater/minisign.hpp"

#include <openssl/evp.h>

#include <cstring>
#include <fmt/format.h>
#include <memory>
#include <vector>

namespace updater {

namespace {

using core::Err;

// Value of c in the standard Base64 alphabet. Any other character gives -1, including '=', '-' and
// '_'.
int b64_value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// The lines of a minisign file, without line ends.
std::vector<std::string_view> lines_of(std::string_view text) {
    // A trailing newline adds no empty last line: "a\r\nb\n" gives "a" and "b". Empty text gives
    // no lines.
    std::vector<std::string_view> out;
    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out.push_back(line);
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return out;
}

// The 8 id bytes, printed from the last to the first as 16 upper-case hex digits.
std::string key_id_text(const uint8_t* id) {
    std::string s;
    for (int i = 7; i >= 0; --i) s += fmt::format("{:02X}", id[i]);
    return s;
}

struct PkeyFree {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
};

// OpenSSL's Ed25519 is one-shot, so no digest is given to the init and the whole message goes to
// EVP_DigestVerify. The signature is the 64 bytes at sig. Any OpenSSL failure also gives false.
bool ed25519_verify(const PublicKey& key, const uint8_t* sig, const uint8_t* msg, size_t len) {
    std::unique_ptr<EVP_PKEY, PkeyFree> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.key.data(), key.key.size()));
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (!pkey || !ctx) return false;
    if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
    return EVP_DigestVerify(ctx.get(), sig, 64, msg, len) == 1;
}

std::array<uint8_t, 64> blake2b512(std::string_view data) {
    std::array<uint8_t, 64> out{};
    unsigned int n = 0;
    EVP_Digest(data.data(), data.size(), out.data(), &n, EVP_blake2b512(), nullptr);
    return out;
}

}  // namespace

// Decodes each group of four characters into three bytes. '=' is taken only in the last group at
// positions 2 and 3, and after one '=' only '=' may follow. For "QQ==" the values 16, 16, 0, 0
// give n = 0x410000 and pad 2, so one byte, 0x41, is output. Empty text gives an empty string; a
// length that is not a multiple of 4 fails.
core::Result<std::string, std::string> base64_decode(std::string_view text) {
    if (text.size() % 4 != 0) return Err(std::string("invalid Base64 length"));
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            char c = text[i + k];
            if (c == '=' && i + 4 == text.size() && k >= 2) {
                v[k] = 0;
                ++pad;
                continue;
            }
            if (pad) return Err(std::string("invalid Base64 padding"));
            v[k] = b64_value(c);
            if (v[k] < 0) return Err(std::string("invalid Base64 character"));
        }
        uint32_t n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        out += char(n >> 16);
        if (pad < 2) out += char((n >> 8) & 0xff);
        if (pad < 1) out += char(n & 0xff);
    }
    return out;
}

core::Result<PublicKey, std::string> parse_public_key(std::string_view file_base64) {
    auto file = base64_decode(file_base64);
    if (!file) return Err("invalid public key: " + file.error());
    auto lines = lines_of(*file);
    // The key is on the second line; the first line is not read.
    if (lines.size() < 2) return Err(std::string("invalid public key: expected two lines"));
    auto raw = base64_decode(lines[1]);
    // 42 bytes: the two-byte algorithm "Ed", the 8-byte key id at offset 2 and the 32-byte public
    // key at offset 10.
    if (!raw || raw->size() != 42 || raw->compare(0, 2, "Ed") != 0)
        return Err(std::string("invalid public key: not a minisign Ed25519 key"));
    PublicKey key;
    std::memcpy(key.key_id.data(), raw->data() + 2, 8);
    std::memcpy(key.key.data(), raw->data() + 10, 32);
    return key;
}

core::Result<std::string, std::string> verify(const PublicKey& key, std::string_view data,
                                              std::string_view signature_base64) {
    auto file = base64_decode(signature_base64);
    if (!file) return Err("invalid signature: " + file.error());
    auto lines = lines_of(*file);
    constexpr std::string_view kTrusted = "trusted comment: ";
    if (lines.size() < 4 || lines[2].substr(0, kTrusted.size()) != kTrusted)
        return Err(std::string("invalid signature: expected four lines with a trusted comment"));
    auto sig = base64_decode(lines[1]);
    // 74 bytes: the two-byte algorithm, the 8-byte key id at offset 2 and the 64-byte signature at
    // offset 10.
    if (!sig || sig->size() != 74) return Err(std::string("invalid signature: malformed signature line"));
    auto global = base64_decode(lines[3]);
    if (!global || global->size() != 64) return Err(std::string("invalid signature: malformed global signature"));

    const auto* s = reinterpret_cast<const uint8_t*>(sig->data());
    bool prehashed = sig->compare(0, 2, "ED") == 0;
    if (!prehashed && sig->compare(0, 2, "Ed") != 0) return Err(std::string("invalid signature: unknown algorithm"));
    // A key-id mismatch is reported with both ids before any signature is checked, so a package
    // signed by another key gets a readable reason.
    if (std::memcmp(s + 2, key.key_id.data(), 8) != 0)
        return Err(fmt::format("the package was signed with key {} but the trusted key is {}", key_id_text(s + 2),
                               key_id_text(key.key_id.data())));

    bool ok;
    if (prehashed) {
        auto digest = blake2b512(data);
        ok = ed25519_verify(key, s + 10, digest.data(), digest.size());
    } else {
        ok = ed25519_verify(key, s + 10, reinterpret_cast<const uint8_t*>(data.data()), data.size());
    }
    if (!ok) return Err(std::string("signature verification failed"));

    // The global signature covers the 64 file-signature bytes followed by the comment, so changing
    // either the comment or the signature fails this check.
    std::string_view comment = lines[2].substr(kTrusted.size());
    std::string bound(reinterpret_cast<const char*>(s + 10), 64);
    bound += comment;
    if (!ed25519_verify(key, reinterpret_cast<const uint8_t*>(global->data()),
                        reinterpret_cast<const uint8_t*>(bound.data()), bound.size()))
        return Err(std::string("trusted comment verification failed"));
    return std::string(comment);
}

}  // namespace updater
