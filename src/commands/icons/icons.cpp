/*
 * Chooses, previews and crops image files into PNG data URLs for project icons. The file dialog's
 * answer is turned into a local path, and a URL for any other host or scheme is refused. The
 * preview scales the picture so its longer side becomes kPreviewSide. The crop is checked first,
 * fitted into the picture by clamp_crop, and rendered at kIconSide square. Failures come back as
 * IconError, carrying the codec's text for image errors.
 */
#include "commands/icons/icons.hpp"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "commands/icons/image.hpp"
#include "core/base64.hpp"
#include "core/text.hpp"

namespace commands::icons {

// An invalid crop has no detail to show. Every other error shows its detail after the fixed
// prefix.
std::string IconError::display() const {
    if (kind == Kind::InvalidCrop) return "裁剪区域无效";
    return "读取图片失败: " + detail;
}

json::Json to_json(const IconPreview& p) {
    json::Json j;
    j["dataUrl"] = p.data_url;
    j["width"] = p.width;
    j["height"] = p.height;
    j["previewWidth"] = p.preview_width;
    j["previewHeight"] = p.preview_height;
    return j;
}

namespace {

// Truncation toward zero, saturated into the u32 range (NaN gives 0).
uint32_t to_u32(double v) {
    // The negated test also catches NaN. Examples: -3.7 gives 0, 5.9 gives 5, and 1e10 gives
    // UINT32_MAX.
    if (!(v > 0)) return 0;
    if (v >= 4294967295.0) return UINT32_MAX;
    return static_cast<uint32_t>(v);
}

uint32_t scaled_side(uint32_t side, double scale) {
    // A very thin side never drops to 0. For a 10000 × 5 picture the scale is 0.0512, and 5 ×
    // 0.0512 rounds to 0, which becomes 1.
    return std::max<uint32_t>(to_u32(std::round(side * scale)), 1);
}

core::Result<std::string, IconError> png_data_url(const SourceImage& img, Region region, uint32_t w, uint32_t h) {
    auto png = img.to_png(region, w, h);
    if (!png) return core::Err{IconError::image(png.error())};
    return "data:image/png;base64," + core::base64_encode(*png);
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percent_decode(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // A '%' needs two hex digits after it. "%20" becomes a space, while "%zz" and a '%' near
        // the end stay literal.
        if (s[i] == '%' && i + 2 < s.size() && hex_value(s[i + 1]) >= 0 && hex_value(s[i + 2]) >= 0) {
            out += static_cast<char>(hex_value(s[i + 1]) * 16 + hex_value(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

bool is_local_host(std::string_view host) {
    if (host.empty() || host == "localhost") return true;
    // The zeroed buffer, one byte larger than the limit, keeps the name NUL-terminated. If
    // gethostname fails, the host counts as not local.
    char name[HOST_NAME_MAX + 1] = {};
    return ::gethostname(name, sizeof name) == 0 && host == name;
}

}  // namespace

std::optional<std::string> dialog_answer_to_path(const std::string& answer) {
    size_t scheme_end = answer.find("://");
    // An empty answer, an absolute path, or an answer without "://" is returned unchanged.
    if (answer.empty() || answer.front() == '/' || scheme_end == std::string::npos) return answer;
    // The scheme must be exactly "file"; the comparison is case-sensitive.
    if (answer.compare(0, scheme_end, "file") != 0) return std::nullopt;
    std::string_view rest = std::string_view(answer).substr(scheme_end + 3);
    size_t slash = rest.find('/');
    if (slash == std::string_view::npos || !is_local_host(rest.substr(0, slash))) return std::nullopt;
    // The decoded path keeps its leading '/'.
    return percent_decode(rest.substr(slash));
}

std::optional<std::string> pick_project_icon(app::App& app) {
    auto answer = app.platform.pick_file({app::FileFilter{"图片", {"png", "jpg", "jpeg"}}});
    if (!answer) return std::nullopt;
    auto path = dialog_answer_to_path(*answer);
    if (!path) return std::nullopt;
    return core::sanitize_utf8(*path);
}

core::Result<IconPreview, IconError> load_project_icon_preview(const std::string& path) {
    auto img = SourceImage::open(path);
    if (!img) return core::Err{IconError::image(img.error())};
    const uint32_t w = img->width(), h = img->height();
    // Applied to small pictures too: the longer side always becomes 512.
    const double scale = double(kPreviewSide) / std::max(w, h);
    IconPreview p;
    p.width = w;
    p.height = h;
    // Example: 2000 × 1000 gives scale 0.256 and a 512 × 256 preview. 100 × 50 gives scale 5.12
    // and the same 512 × 256 preview.
    p.preview_width = scaled_side(w, scale);
    p.preview_height = scaled_side(h, scale);
    auto url = png_data_url(*img, Region{0, 0, w, h}, p.preview_width, p.preview_height);
    if (!url) return core::Err{url.error()};
    p.data_url = std::move(*url);
    return p;
}

core::Result<std::string, IconError> crop_project_icon(const std::string& path, const CropInput& input) {
    // Checked before the file is touched. NaN sizes count as invalid too.
    if (!(input.sw > 0) || !(input.sh > 0)) return core::Err{IconError{IconError::Kind::InvalidCrop, {}}};
    // Only a crop with positive width and height gets this far.
    auto img = SourceImage::open(path);
    if (!img) return core::Err{IconError::image(img.error())};
    return png_data_url(*img, clamp_crop(input, img->width(), img->height()), kIconSide, kIconSide);
}

Region clamp_crop(const CropInput& input, uint32_t width, uint32_t height) {
    const double w = width, h = height;
    // Origin clamped first, then the size limited to the room left of it.
    Region r;
    // Example: in a 100 × 80 picture, sx -5, sy 70.5, sw 200, sh 30 give x 0, y 70, width 100 and
    // height 10.
    r.x = to_u32(std::clamp(input.sx, 0.0, std::max(w - 1, 0.0)));
    r.y = to_u32(std::clamp(input.sy, 0.0, std::max(h - 1, 0.0)));
    // The max keeps the size at least one pixel, so sw 0.3 gives width 1. In a zero-width picture
    // the origin is 0 and the width is 1.
    r.width = to_u32(std::max(std::min(input.sw, w - r.x), 1.0));
    r.height = to_u32(std::max(std::min(input.sh, h - r.y), 1.0));
    return r;
}

}  // namespace commands::icons
