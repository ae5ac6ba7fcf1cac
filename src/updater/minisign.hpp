#pragma once
// Minisign signature checks with OpenSSL: Ed25519 over the BLAKE2b-512
// digest of the file (algorithm "ED"; the legacy "Ed" signs the file
// itself), the signer's key id, and the global signature that binds the
// trusted comment to the file signature.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace updater {

struct PublicKey {
    std::array<uint8_t, 8> key_id{};
    std::array<uint8_t, 32> key{};
};

// Strict standard Base64 (padding required when the length asks for it).
core::Result<std::string, std::string> base64_decode(std::string_view text);

// Reads the key from the Base64 of a minisign public-key file.
core::Result<PublicKey, std::string> parse_public_key(std::string_view file_base64);

// Checks `data` against the Base64 of a minisign signature file. Returns the
// trusted comment on success, the reason of the refusal otherwise.
core::Result<std::string, std::string> verify(const PublicKey& key, std::string_view data,
                                              std::string_view signature_base64);

}  // namespace updater
