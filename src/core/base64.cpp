#include "core/base64.hpp"

#include <openssl/evp.h>

namespace core {

std::string base64_encode(std::string_view bytes) {
    std::string out;
    // Chunks keep the int length of EVP_EncodeBlock in range; 3-byte
    // multiples so no padding appears mid-text.
    constexpr size_t kChunk = 3 * (1 << 20);
    for (size_t pos = 0; pos < bytes.size(); pos += kChunk) {
        size_t n = std::min(kChunk, bytes.size() - pos);
        size_t at = out.size();
        out.resize(at + 4 * ((n + 2) / 3) + 1);
        int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + at),
                                      reinterpret_cast<const unsigned char*>(bytes.data() + pos), static_cast<int>(n));
        out.resize(at + static_cast<size_t>(written));
    }
    return out;
}

}  // namespace core
