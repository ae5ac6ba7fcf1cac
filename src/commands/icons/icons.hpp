#pragma once
// Project icons (and the profile avatar) from image files: choose a file,
// preview it, crop a region to a 256 × 256 PNG data URL. Stores nothing.
#include <cstdint>
#include <optional>
#include <string>

#include "app/app.hpp"
#include "commands/icons/image.hpp"
#include "core/result.hpp"
#include "json/decode.hpp"

namespace commands::icons {

struct IconError {
    enum class Kind { InvalidCrop, Image };
    Kind kind;
    std::string detail;  // the codec's text for Image

    static IconError image(std::string text) { return {Kind::Image, std::move(text)}; }
    // "裁剪区域无效" or "读取图片失败: …"
    std::string display() const;
};

struct IconPreview {
    std::string data_url;
    uint32_t width = 0, height = 0;                 // source
    uint32_t preview_width = 0, preview_height = 0;  // scaled
};
json::Json to_json(const IconPreview& p);

// A region in source pixels.
struct CropInput {
    static constexpr const char* kJsonName = "CropInput";
    double sx = 0, sy = 0, sw = 0, sh = 0;
    void fields(json::Fields& f) {
        f.req("sx", sx);
        f.req("sy", sy);
        f.req("sw", sw);
        f.req("sh", sh);
    }
};

inline constexpr uint32_t kPreviewSide = 512;
inline constexpr uint32_t kIconSide = 256;

// The open-file dialog with the "图片" filter; null when cancelled or when
// the answer is a URL that is not a local file.
std::optional<std::string> pick_project_icon(app::App& app);

core::Result<IconPreview, IconError> load_project_icon_preview(const std::string& path);
core::Result<std::string, IconError> crop_project_icon(const std::string& path, const CropInput& input);

// The crop region fitted into a width × height picture: at least one pixel,
// fractions truncated.
Region clamp_crop(const CropInput& input, uint32_t width, uint32_t height);

// A file URL (empty or local host) as a path; nullopt for any other URL.
// Anything without a scheme is taken as a path already.
std::optional<std::string> dialog_answer_to_path(const std::string& answer);

}  // namespace commands::icons
