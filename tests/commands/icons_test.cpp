/*
 * Tests project icon loading, preview and crop on pictures made with libvips in a temporary
 * folder, along with the router commands and the file picker. Previews and crops come back as PNG
 * data URLs, which decode_data_url turns back into images so size, bands, format and colour can be
 * checked. png_claiming rewrites the header of a real PNG, so the size limits can be tested
 * without large files. A separate suite checks resize_lanczos3 on raw pixel buffers.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <vips/vips8>

#include <fstream>

#include "commands/icons/icons.hpp"
#include "commands/icons/lanczos.hpp"
#include "support/core_app.hpp"
#include "support/temp_dir.hpp"

namespace {

using commands::icons::CropInput;
using commands::icons::Region;
using testing_support::TempDir;
using vips::VImage;

class Icons : public ::testing::Test {
protected:
    // libvips is started once for the whole suite.
    static void SetUpTestSuite() { ASSERT_EQ(VIPS_INIT("tally-tests"), 0); }

    std::string path(const std::string& name) const { return (dir_.path() / name).string(); }

    // A solid picture of `color.size()` bands written as PNG or JPEG by the
    // file name's extension.
    std::string solid(const std::string& name, int w, int h, std::vector<double> color) const {
        // black gives a one-band zero image, and new_from_image makes a constant image of the same
        // size with one band per colour value.
        VImage img = VImage::black(w, h).new_from_image(color).cast(VIPS_FORMAT_UCHAR);
        img.write_to_file(path(name).c_str());
        return path(name);
    }
    std::string write_bytes(const std::string& name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }
    static std::string read_bytes(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TempDir dir_;
};

// Decodes a data URL's PNG; fails the test when it is not one.
VImage decode_data_url(const std::string& url) {
    const std::string prefix = "data:image/png;base64,";
    // rfind at position 0 works as a starts-with test.
    EXPECT_EQ(url.rfind(prefix, 0), 0u);
    std::string b64 = url.substr(prefix.size());
    // EVP_DecodeBlock writes 3 bytes per 4 characters and counts padding as zero bytes, so the "="
    // count is trimmed off afterwards.
    std::string bytes(b64.size() / 4 * 3, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                            reinterpret_cast<const unsigned char*>(b64.data()), int(b64.size()));
    EXPECT_GE(n, 0);
    size_t pad = b64.size() >= 2 ? (b64.end()[-1] == '=') + (b64.end()[-2] == '=') : 0;
    bytes.resize(size_t(n) - pad);
    VImage img = VImage::new_from_buffer(bytes, "");
    EXPECT_EQ(std::string(img.get_string("vips-loader")), "pngload_buffer");
    // The loader reads lazily from `bytes`, which ends here.
    return img.copy_memory();
}

uint32_t crc32(const std::string& data) {
    // The reflected CRC-32 that PNG chunks use. 0u - (crc & 1) is all ones when the low bit is
    // set, so the polynomial is XORed in only then.
    uint32_t crc = 0xFFFFFFFF;
    for (unsigned char c : data) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// A PNG whose header claims w × h pixels while its data holds one pixel.
std::string png_claiming(std::string png, uint32_t w, uint32_t h) {
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) png[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
    };
    // After the 8-byte signature and the IHDR length and type, the width sits at 16 and the height
    // at 20. The CRC at 29 follows the 13 data bytes and covers the type plus the data, which is
    // 17 bytes from offset 12.
    put32(16, w);
    put32(20, h);
    put32(29, crc32(png.substr(12, 17)));  // chunk type and IHDR data
    return png;
}

TEST_F(Icons, PreviewLongestSideBecomes512) {
    struct Case {
        int w, h;
        uint32_t pw, ph;
    };
    // The longest side scales to 512 both up and down: 100×50 becomes 512×256, 1×2000 becomes
    // 1×512 with the short side kept at 1, and 3×2 becomes 512×341 from 341.3.
    const Case cases[] = {{1024, 256, 512, 128}, {100, 50, 512, 256}, {1, 2000, 1, 512}, {512, 512, 512, 512},
                          {3, 2, 512, 341}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        auto p = commands::icons::load_project_icon_preview(solid("p.png", c.w, c.h, {10, 200, 30}));
        ASSERT_TRUE(p) << p.error().display();
        // The reported size is the original picture's, not the preview's.
        EXPECT_EQ(p->width, uint32_t(c.w));
        EXPECT_EQ(p->height, uint32_t(c.h));
        EXPECT_EQ(p->preview_width, c.pw);
        EXPECT_EQ(p->preview_height, c.ph);
        VImage img = decode_data_url(p->data_url);
        EXPECT_EQ(img.width(), int(c.pw));
        EXPECT_EQ(img.height(), int(c.ph));
        // A solid colour stays that colour through the filter.
        EXPECT_EQ(img.getpoint(img.width() / 2, img.height() / 2), (std::vector<double>{10, 200, 30}));
    }
}

TEST_F(Icons, PreviewThroughTheRouterKeepsKeyOrder) {
    testing_support::CoreApp a;
    // A .jpg name, so the picture is written and read as JPEG.
    auto out = a.call("load_project_icon_preview", {{"path", solid("r.jpg", 100, 50, {1, 2, 3})}});
    ASSERT_TRUE(out.ok) << out.error;
    std::vector<std::string> keys;
    for (auto it = out.value.begin(); it != out.value.end(); ++it) keys.push_back(it.key());
    // The router keeps the response's key order.
    EXPECT_EQ(keys, (std::vector<std::string>{"dataUrl", "width", "height", "previewWidth", "previewHeight"}));
    EXPECT_EQ(out.value["previewWidth"], 512);
}

TEST_F(Icons, CropRegionIsClampedIntoThePicture) {
    struct Case {
        CropInput in;
        Region out;
    };
    // On a 200 × 100 picture.
    const Case cases[] = {
        {{10, 20, 50, 40}, {10, 20, 50, 40}},
        {{-20, -5, 50, 40}, {0, 0, 50, 40}},
        {{500, 10, 50, 40}, {199, 10, 1, 40}},
        {{150, 90, 100, 100}, {150, 90, 50, 10}},
        {{10.7, 0, 99.9, 30}, {10, 0, 99, 30}},
        {{0, 0, 0.5, 0.2}, {0, 0, 1, 1}},
        {{0, 0, 1e12, 1e12}, {0, 0, 200, 100}},
    };
    // On the 200×100 picture, negative starts move to 0, and a start past the edge moves to the
    // last column (199) with width 1. A region crossing the edge is cut, so 150+100 becomes 50
    // wide. Fractions are cut down (10.7 to 10, 99.9 to 99), sub-pixel sizes become 1, and huge
    // sizes become the whole picture.
    for (const auto& c : cases) {
        Region r = commands::icons::clamp_crop(c.in, 200, 100);
        EXPECT_EQ((std::vector<uint32_t>{r.x, r.y, r.width, r.height}),
                  (std::vector<uint32_t>{c.out.x, c.out.y, c.out.width, c.out.height}))
            << c.in.sx << "," << c.in.sy << "," << c.in.sw << "," << c.in.sh;
    }
}

TEST_F(Icons, CropGivesA256SquareOfTheChosenRegion) {
    // A red left half and a blue right half make a 200×100 picture.
    VImage left = VImage::black(100, 100).new_from_image({255, 0, 0}).cast(VIPS_FORMAT_UCHAR);
    VImage right = VImage::black(100, 100).new_from_image({0, 0, 255}).cast(VIPS_FORMAT_UCHAR);
    left.join(right, VIPS_DIRECTION_HORIZONTAL).write_to_file(path("two.png").c_str());

    // The span from x 120 to 180 lies wholly in the blue half, so the centre of the 256-pixel
    // square is blue.
    auto url = commands::icons::crop_project_icon(path("two.png"), {120, 10, 60, 30});
    ASSERT_TRUE(url) << url.error().display();
    VImage img = decode_data_url(*url);
    EXPECT_EQ(img.width(), 256);
    EXPECT_EQ(img.height(), 256);
    EXPECT_EQ(img.bands(), 3);
    EXPECT_EQ(img.getpoint(128, 128), (std::vector<double>{0, 0, 255}));
}

TEST_F(Icons, OutputKeepsTheDecodedColourType) {
    // RGBA with half alpha, four bands.
    VImage::black(40, 30).new_from_image({10, 20, 30, 128}).cast(VIPS_FORMAT_UCHAR).write_to_file(path("a.png").c_str());
    // Greyscale, one band.
    VImage::black(40, 30).new_from_image({90}).cast(VIPS_FORMAT_UCHAR).write_to_file(path("g.png").c_str());
    // 16-bit RGB, tagged as such, so the PNG keeps 16-bit depth.
    VImage::black(40, 30)
        .new_from_image({1000, 20000, 60000})
        .cast(VIPS_FORMAT_USHORT)
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16))
        .write_to_file(path("w.png").c_str());
    struct Case {
        const char* name;
        int bands;
        VipsBandFormat format;
    };
    for (const Case& c : {Case{"a.png", 4, VIPS_FORMAT_UCHAR}, Case{"g.png", 1, VIPS_FORMAT_UCHAR},
                          Case{"w.png", 3, VIPS_FORMAT_USHORT}}) {
        // The output keeps the band count and the 16-bit depth rather than converting to 8-bit
        // RGB.
        auto url = commands::icons::crop_project_icon(path(c.name), {0, 0, 30, 30});
        ASSERT_TRUE(url) << c.name << ": " << url.error().display();
        VImage img = decode_data_url(*url);
        EXPECT_EQ(img.bands(), c.bands) << c.name;
        EXPECT_EQ(img.format(), c.format) << c.name;
    }
}

TEST_F(Icons, InvalidCropIsRefusedBeforeTheFileIsRead) {
    // Zero or negative sizes are refused before the file is opened, so the missing file does not
    // change the error.
    for (CropInput in : {CropInput{0, 0, 0, 10}, CropInput{0, 0, 10, -1}, CropInput{0, 0, -5, -5}}) {
        auto r = commands::icons::crop_project_icon("/no/such/file.png", in);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().display(), "裁剪区域无效");
    }
    testing_support::CoreApp a;
    // The router checks the argument shape first and names the missing field.
    auto out = a.call("crop_project_icon", {{"path", "/nope"}, {"input", {{"sx", 0}, {"sy", 0}, {"sw", 1}}}});
    EXPECT_EQ(out.error, "invalid args `input` for command `crop_project_icon`: missing field `sh`");
}

TEST_F(Icons, OnlyReadablePngAndJpegFilesAreRead) {
    const std::string png = read_bytes(solid("ok.png", 8, 8, {1, 2, 3}));
    solid("upper.PNG", 8, 8, {1, 2, 3});
    solid("photo.jpeg", 8, 8, {1, 2, 3});
    struct Case {
        std::string file;
        const char* expected;  // nullptr: reads; else the start of the error
    };
    // The case of the extension does not matter, and .jpeg counts. The extension decides the
    // decoder, so PNG bytes named .gif, with no extension, or named .jpg all fail, as do junk
    // bytes and a cut-off PNG.
    const Case cases[] = {
        {path("upper.PNG"), nullptr},
        {path("photo.jpeg"), nullptr},
        {path("missing.png"), "读取图片失败: No such file or directory (os error 2)"},
        {write_bytes("pic.gif", png), "读取图片失败: The file extension `.gif` was not recognized as an image format"},
        {write_bytes("noext", png), "读取图片失败: The image format could not be determined"},
        {write_bytes("wrong.jpg", png), "读取图片失败: "},
        {write_bytes("junk.png", "not a picture at all"), "读取图片失败: "},
        {write_bytes("cut.png", png.substr(0, png.size() / 2)), "读取图片失败: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto r = commands::icons::load_project_icon_preview(c.file);
        if (!c.expected) {
            EXPECT_TRUE(r) << r.error().display();
            continue;
        }
        ASSERT_FALSE(r);
        // A starts-with check, since the decoder's own detail follows the prefix.
        EXPECT_EQ(r.error().display().rfind(c.expected, 0), 0u) << r.error().display();
        // Some detail must follow the prefix.
        EXPECT_GT(r.error().display().size(), std::string("读取图片失败: ").size());
    }
}

TEST_F(Icons, OversizedPicturesAreRefusedFromTheirHeader) {
    const std::string png = read_bytes(solid("one.png", 1, 1, {0, 0, 0}));
    // 100000 × 100000 is 10^10 pixels, over the 40 million limit, and the limit is checked from
    // the header alone.
    auto huge = commands::icons::load_project_icon_preview(write_bytes("huge.png", png_claiming(png, 100000, 100000)));
    ASSERT_FALSE(huge);
    EXPECT_EQ(huge.error().display(), "读取图片失败: image too large: 100000x100000 pixels (at most 40 million)");
    // Cropping refuses the same oversized header.
    auto crop = commands::icons::crop_project_icon(path("huge.png"), {0, 0, 10, 10});
    ASSERT_FALSE(crop);
    EXPECT_NE(crop.error().display().find("too large"), std::string::npos);

    // Exactly 40 megapixels passes the size check and fails on the missing data.
    auto edge = commands::icons::load_project_icon_preview(write_bytes("edge.png", png_claiming(png, 8000, 5000)));
    ASSERT_FALSE(edge);
    EXPECT_EQ(edge.error().display().find("too large"), std::string::npos) << edge.error().display();
}

TEST_F(Icons, PickerAnswersBecomePaths) {
    testing_support::CoreApp a;
    struct Case {
        std::optional<std::string> answer;
        json::Json expected;
    };
    // Plain paths pass through unchanged. File URLs are percent-decoded and accepted with no host
    // or with localhost. Other hosts, other schemes and a cancelled picker give null, and a byte
    // that is not UTF-8 becomes U+FFFD.
    const Case cases[] = {
        {"/home/me/a.png", "/home/me/a.png"},
        {"file:///home/me/a%20b.png", "/home/me/a b.png"},
        {"file://localhost/tmp/x.jpg", "/tmp/x.jpg"},
        {"file://elsewhere.example/tmp/x.jpg", nullptr},
        {"https://example.com/x.png", nullptr},
        {std::nullopt, nullptr},
        {"/tmp/\xff.png", "/tmp/\xef\xbf\xbd.png"},
    };
    for (const auto& c : cases) {
        // Sets the picker's next answer, where nullopt is a cancelled dialog.
        a.platform.answers.push_back(c.answer);
        auto out = a.call("pick_project_icon");
        ASSERT_TRUE(out.ok) << out.error;
        EXPECT_EQ(out.value, c.expected) << c.answer.value_or("(cancel)");
    }
    // After seven picks a single filter is recorded, for PNG and JPEG names.
    ASSERT_EQ(a.platform.last_filters.size(), 1u);
    EXPECT_EQ(a.platform.last_filters[0].name, "图片");
    EXPECT_EQ(a.platform.last_filters[0].extensions, (std::vector<std::string>{"png", "jpg", "jpeg"}));
}

}  // namespace

namespace {

// Checks the resampler directly on raw buffers, without libvips.
TEST(Lanczos3, SameSizeIsIdentityAndFineDetailAveragesOut) {
    using commands::icons::PixelView;
    std::vector<uint8_t> checker(16 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) checker[y * 16 + x] = (x + y) % 2 ? 250 : 10;
    PixelView<uint8_t> in{checker.data(), 16, 16, 1};
    // At the same size the output is the input, exactly.
    EXPECT_EQ(commands::icons::resize_lanczos3(in, 16, 16).data, checker);

    auto small = commands::icons::resize_lanczos3(in, 4, 4);
    ASSERT_EQ(small.data.size(), 16u);
    // Shrinking 16×16 to 4×4 blurs the checkerboard to within 3 of its mean.
    for (uint8_t v : small.data) EXPECT_NEAR(v, 130, 3);

    std::vector<uint16_t> ramp = {0, 65535};
    auto wide = commands::icons::resize_lanczos3(PixelView<uint16_t>{ramp.data(), 2, 1, 1}, 8, 1);
    EXPECT_EQ(wide.data.front(), 0);  // ringing below zero is clamped
    EXPECT_EQ(wide.data.back(), 65535);
    // Upscaling a two-pixel ramp stays non-decreasing from end to end.
    EXPECT_TRUE(std::is_sorted(wide.data.begin(), wide.data.end()));
}

}  // namespace
