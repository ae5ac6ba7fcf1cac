/*
 * Reads PNG and JPEG files through libvips and turns a region of one into a resized PNG. open
 * checks that the path opens and is not a directory, then picks the loader from the extension. It
 * refuses pictures with too many pixels from the header alone, and converts CMYK and other sample
 * formats before storing the image in a shared Impl. to_png crops, decodes, resizes with
 * resize_lanczos3 at 8 or 16 bits and re-encodes. libvips errors come back as one-line text.
 */
#include "commands/icons/image.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vips/vips8>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fmt/format.h>
#include <mutex>
#include <optional>

#include "commands/icons/lanczos.hpp"
#include "core/text.hpp"

namespace commands::icons {

struct SourceImage::Impl {
    vips::VImage image;
};

namespace {

// Starts libvips once, however many threads call this. A failed start only clears the error
// buffer, so the later operation reports its own error.
void init_vips() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (VIPS_INIT("tallyloom") != 0) vips_error_clear();
        // The operation cache would hand back a stale picture when a file
        // changes under the same name.
        vips_cache_set_max(0);
    });
}

std::string vips_text(const vips::VError& e) {
    std::string text = core::trim(e.what());
    for (char& c : text)
        if (c == '\n') c = ' ';
    // Some loaders only warn and leave the error buffer empty.
    return text.empty() ? "unsupported or corrupt image data" : text;
}

// Takes the text after the last dot and lowers ASCII capitals only: "Icon.PNG" gives "png",
// "x.tar.gz" gives "gz", and a name without an extension gives an empty string.
std::string lower_extension(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    if (!ext.empty()) ext.erase(0, 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

// Opening first gives the system's text for a missing or unreadable file.
std::optional<std::string> check_readable(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // errno is saved before any later call can change it; the text reads like "No such file or
        // directory (os error 2)".
        int err = errno;
        return fmt::format("{} (os error {})", std::strerror(err), err);
    }
    struct stat st {};
    // A directory opens read-only without error, so fstat catches it and reports it with the
    // EISDIR text. If fstat fails, the path counts as readable.
    bool dir = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    ::close(fd);
    if (dir) return fmt::format("{} (os error {})", std::strerror(EISDIR), EISDIR);
    return std::nullopt;
}

template <class Sample>
std::string encode_png(const Pixels<Sample>& px) {
    constexpr bool kWide = sizeof(Sample) == 2;
    VipsInterpretation interp = px.bands < 3 ? (kWide ? VIPS_INTERPRETATION_GREY16 : VIPS_INTERPRETATION_B_W)
                                             : (kWide ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_sRGB);
    // new_from_memory takes a non-const pointer, hence the const_cast, and px's buffer must stay
    // alive until pngsave_buffer returns. The copy sets the interpretation so the saver writes
    // grey or colour: one or two bands become grey, three or more RGB, and two-byte samples become
    // 16-bit.
    vips::VImage img = vips::VImage::new_from_memory(const_cast<Sample*>(px.data.data()),
                                                     px.data.size() * sizeof(Sample), int(px.width),
                                                     int(px.height), int(px.bands),
                                                     kWide ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR)
                             .copy(vips::VImage::option()->set("interpretation", interp));
    VipsBlob* blob = img.pngsave_buffer(vips::VImage::option()->set("bitdepth", kWide ? 16 : 8));
    std::string out(static_cast<const char*>(VIPS_AREA(blob)->data), VIPS_AREA(blob)->length);
    vips_area_unref(VIPS_AREA(blob));
    return out;
}

struct GFree {
    void operator()(void* p) const { g_free(p); }
};

// Decodes the region into memory once and filters it from there.
template <class Sample>
std::string resize_to_png(const vips::VImage& region, uint32_t w, uint32_t h) {
    size_t size = 0;
    std::unique_ptr<void, GFree> mem(region.write_to_memory(&size));
    PixelView<Sample> view{static_cast<const Sample*>(mem.get()), static_cast<uint32_t>(region.width()),
                           static_cast<uint32_t>(region.height()), static_cast<uint32_t>(region.bands())};
    return encode_png(resize_lanczos3(view, w, h));
}

}  // namespace

// The readability check runs first, so a missing file gets the system's text rather than an
// extension message. The extension alone then picks the loader, so JPEG data named .png goes to
// pngload and fails there.
core::Result<SourceImage, std::string> SourceImage::open(const std::string& path) {
    init_vips();
    if (auto err = check_readable(path)) return core::Err{std::move(*err)};
    std::string ext = lower_extension(path);
    if (ext != "png" && ext != "jpg" && ext != "jpeg") {
        if (ext.empty()) return core::Err{std::string("The image format could not be determined")};
        return core::Err{fmt::format("The file extension `.{}` was not recognized as an image format", ext)};
    }
    try {
        // Reads the header only; pixels are decoded when first used.
        auto options = vips::VImage::option()->set("fail_on", VIPS_FAIL_ON_ERROR);
        vips::VImage img = ext == "png" ? vips::VImage::pngload(path.c_str(), options)
                                        : vips::VImage::jpegload(path.c_str(), options);
        // Multiplied in 64 bits so large dimensions cannot overflow. For example, 8000x6000 is
        // 48,000,000 and is refused as "at most 40 million".
        uint64_t pixels = uint64_t(img.width()) * uint64_t(img.height());
        if (pixels > kMaxPixels)
            return core::Err{fmt::format("image too large: {}x{} pixels (at most {} million)", img.width(),
                                         img.height(), kMaxPixels / 1'000'000)};
        if (img.interpretation() == VIPS_INTERPRETATION_CMYK) img = img.colourspace(VIPS_INTERPRETATION_sRGB);
        // Only 8- and 16-bit unsigned samples go on to resizing; any other format is cast to 8
        // bits.
        if (img.format() != VIPS_FORMAT_UCHAR && img.format() != VIPS_FORMAT_USHORT) img = img.cast(VIPS_FORMAT_UCHAR);
        return SourceImage(std::make_shared<Impl>(Impl{img}));
    } catch (const vips::VError& e) {
        return core::Err{vips_text(e)};
    }
}

uint32_t SourceImage::width() const { return static_cast<uint32_t>(impl_->image.width()); }
uint32_t SourceImage::height() const { return static_cast<uint32_t>(impl_->image.height()); }

core::Result<std::string, std::string> SourceImage::to_png(Region r, uint32_t out_width, uint32_t out_height) const {
    try {
        vips::VImage region = impl_->image;
        // A region equal to the whole image skips extract_area. Any other region must lie inside
        // the image, or libvips raises a VError that is returned as text.
        if (r.x != 0 || r.y != 0 || r.width != width() || r.height != height())
            region = region.extract_area(int(r.x), int(r.y), int(r.width), int(r.height));
        if (region.format() == VIPS_FORMAT_USHORT) return resize_to_png<uint16_t>(region, out_width, out_height);
        return resize_to_png<uint8_t>(region, out_width, out_height);
    } catch (const vips::VError& e) {
        return core::Err{vips_text(e)};
    }
}

}  // namespace commands::icons
