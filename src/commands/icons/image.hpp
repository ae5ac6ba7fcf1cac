#pragma once
// Pictures read with libvips: PNG and JPEG only, chosen by the file name's
// extension. Failures are the codec's (or the system's) text.
#include <cstdint>
#include <memory>
#include <string>

#include "core/result.hpp"

namespace commands::icons {

// Larger pictures are refused from their header, before any pixel is
// decoded, so a small file cannot expand into gigabytes.
inline constexpr uint64_t kMaxPixels = 40'000'000;

struct Region {
    uint32_t x = 0, y = 0, width = 0, height = 0;
};

class SourceImage {
public:
    static core::Result<SourceImage, std::string> open(const std::string& path);

    uint32_t width() const;
    uint32_t height() const;

    // Cuts `region` (inside the image) and resizes it exactly to
    // out_width × out_height with Lanczos3; returns the PNG bytes, which
    // keep the decoded colour type.
    core::Result<std::string, std::string> to_png(Region region, uint32_t out_width, uint32_t out_height) const;

private:
    struct Impl;
    explicit SourceImage(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
    std::shared_ptr<Impl> impl_;
};

}  // namespace commands::icons
