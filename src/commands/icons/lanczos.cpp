/*
 * Resizes interleaved pixels with a separable Lanczos3 filter. For each output row or column,
 * taps_for gives a first source index and normalised weights. resize applies the row taps into a
 * float buffer of source width, then the column taps into the output, clamping and rounding to the
 * sample type. The two public overloads just instantiate resize.
 */
#include "commands/icons/lanczos.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace commands::icons {
namespace {

constexpr double kSupport = 3.0;

// sinc(0) is its limit 1, which avoids dividing zero by zero.
double sinc(double t) {
    if (t == 0.0) return 1.0;
    double a = t * std::numbers::pi;
    return std::sin(a) / a;
}

double lanczos3(double x) { return std::abs(x) < kSupport ? sinc(x) * sinc(x / kSupport) : 0.0; }

// The source samples and normalised weights behind each output position.
struct Taps {
    uint32_t first = 0;
    std::vector<double> weights;
};

std::vector<Taps> taps_for(uint32_t from, uint32_t to) {
    double ratio = static_cast<double>(from) / to;
    // Shrinking widens the filter so every source sample contributes.
    double scale = std::max(ratio, 1.0);
    double support = kSupport * scale;
    std::vector<Taps> out(to);
    for (uint32_t o = 0; o < to; ++o) {
        // This is the window of output o around its centre (o+0.5)*ratio, clamped to [0, from)
        // with at least one sample. For example, 100 to 25 gives ratio 4 and support 12, and o=0
        // has centre 2, left 0 (clamped from -10) and right 14.
        double centre = (o + 0.5) * ratio;
        int64_t left = std::clamp<int64_t>(static_cast<int64_t>(std::floor(centre - support)), 0, int64_t(from) - 1);
        int64_t right =
            std::clamp<int64_t>(static_cast<int64_t>(std::ceil(centre + support)), left + 1, int64_t(from));
        // Sample i covers [i, i+1), so distances are measured from the centre minus half a sample.
        centre -= 0.5;
        Taps& t = out[o];
        t.first = static_cast<uint32_t>(left);
        double sum = 0;
        for (int64_t i = left; i < right; ++i) {
            double w = lanczos3((i - centre) / scale);
            t.weights.push_back(w);
            sum += w;
        }
        // Normalising keeps a flat area at its level even where the image edge cuts the window. A
        // zero sum leaves the weights as they are.
        if (sum != 0)
            for (double& w : t.weights) w /= sum;
    }
    return out;
}

template <class Sample>
Pixels<Sample> resize(PixelView<Sample> in, uint32_t width, uint32_t height) {
    const uint32_t bands = in.bands;
    // Rows first into a float buffer of the source width.
    auto rows = taps_for(in.height, height);
    // mid starts at zero, which the += below relies on.
    std::vector<float> mid(size_t(in.width) * height * bands);
    const size_t in_stride = size_t(in.width) * bands;
    for (uint32_t y = 0; y < height; ++y) {
        float* dst = &mid[y * in_stride];
        const Taps& t = rows[y];
        for (size_t k = 0; k < t.weights.size(); ++k) {
            const Sample* src = &in.data[(t.first + k) * in_stride];
            float w = static_cast<float>(t.weights[k]);
            for (size_t i = 0; i < in_stride; ++i) dst[i] += w * src[i];
        }
    }
    // Then columns, clamped and rounded back to the sample type.
    auto cols = taps_for(in.width, width);
    Pixels<Sample> out{width, height, bands, std::vector<Sample>(size_t(width) * height * bands)};
    // Lanczos lobes overshoot, so sums are clamped to 0..255 or 0..65535 before rounding.
    constexpr double kMax = std::numeric_limits<Sample>::max();
    std::vector<double> acc(bands);
    for (uint32_t y = 0; y < height; ++y) {
        const float* row = &mid[y * in_stride];
        Sample* dst = &out.data[size_t(y) * width * bands];
        for (uint32_t x = 0; x < width; ++x) {
            const Taps& t = cols[x];
            std::fill(acc.begin(), acc.end(), 0.0);
            for (size_t k = 0; k < t.weights.size(); ++k) {
                const float* px = &row[(t.first + k) * bands];
                for (uint32_t b = 0; b < bands; ++b) acc[b] += t.weights[k] * px[b];
            }
            for (uint32_t b = 0; b < bands; ++b)
                dst[size_t(x) * bands + b] = static_cast<Sample>(std::round(std::clamp(acc[b], 0.0, kMax)));
        }
    }
    return out;
}

}  // namespace

Pixels<uint8_t> resize_lanczos3(PixelView<uint8_t> in, uint32_t width, uint32_t height) {
    return resize(in, width, height);
}
Pixels<uint16_t> resize_lanczos3(PixelView<uint16_t> in, uint32_t width, uint32_t height) {
    return resize(in, width, height);
}

}  // namespace commands::icons
