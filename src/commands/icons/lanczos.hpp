#pragma once
// Separable Lanczos3 resampling of interleaved 8- or 16-bit samples, in both
// directions (enlarging too). Each channel is filtered on its own.
#include <cstdint>
#include <vector>

namespace commands::icons {

template <class Sample>
struct Pixels {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bands = 0;
    std::vector<Sample> data;  // row-major, bands interleaved
};

// Samples owned elsewhere, laid out as in Pixels.
template <class Sample>
struct PixelView {
    const Sample* data = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bands = 0;
};

Pixels<uint8_t> resize_lanczos3(PixelView<uint8_t> in, uint32_t width, uint32_t height);
Pixels<uint16_t> resize_lanczos3(PixelView<uint16_t> in, uint32_t width, uint32_t height);

}  // namespace commands::icons
