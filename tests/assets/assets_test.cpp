/*
 * Tests assets::serve over a table of Brotli-compressed entries. It checks path normalisation,
 * fallback to /index.html for unknown paths, MIME types from the key's extension, and refusal of
 * data that does not decompress.
 */
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "assets/assets.hpp"

namespace {

// A table built the way the build embeds files.
class Table {
public:
    void add(std::string key, const std::string& raw) {
        // The buffer is sized to the encoder's worst case plus slack. The call rewrites size to
        // the bytes actually written, and resize then trims the buffer to it.
        size_t size = BrotliEncoderMaxCompressedSize(raw.size()) + 16;
        std::string& out = packed_.emplace_back(size, '\0');
        BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, raw.size(),
                              reinterpret_cast<const uint8_t*>(raw.data()), &size, reinterpret_cast<uint8_t*>(out.data()));
        out.resize(size);
        keys_.push_back(std::move(key));
        // Each entry holds the key, the compressed bytes and their length, and the uncompressed
        // size.
        assets_.push_back({keys_.back(), reinterpret_cast<const unsigned char*>(out.data()), out.size(), raw.size()});
    }
    std::span<const assets::Asset> span() const { return assets_; }

private:
    // Deques keep element addresses stable as more are appended, so each Asset can point into
    // packed_ and keys_ after later adds; a vector could reallocate and leave those pointers
    // dangling.
    std::deque<std::string> packed_, keys_;
    std::vector<assets::Asset> assets_;
};

}  // namespace

TEST(Assets, ServesKeysAndFallsBackToTheIndex) {
    Table t;
    const std::string big(300000, 'x');
    t.add("/index.html", "<html>index</html>");
    t.add("/assets/index-abc.js", big);
    t.add("/about.html", "about");
    t.add("/docs/index.html", "docs");
    struct Case {
        const char* path;
        const char* key;
    };
    // Empty and "/" map to the index, percent escapes are decoded, and a trailing slash is
    // dropped. A name without an extension tries ".html" and then "/index.html"; anything else
    // falls back to the index.
    const Case cases[] = {
        {"/", "/index.html"},           {"", "/index.html"},
        {"/index.html", "/index.html"}, {"/tasks", "/index.html"},
        {"/projects/12", "/index.html"}, {"/assets/index-abc.js", "/assets/index-abc.js"},
        {"/assets/index-abc.js/", "/assets/index-abc.js"}, {"/%61ssets/index%2Dabc.js", "/assets/index-abc.js"},
        {"/about", "/about.html"},      {"/docs", "/docs/index.html"},
        {"/docs/", "/docs/index.html"}, {"/missing.js", "/index.html"},
    };
    for (const auto& c : cases) {
        auto s = assets::serve(t.span(), c.path);
        ASSERT_TRUE(s) << c.path;
        EXPECT_EQ(s->key, c.key) << c.path;
    }
    auto js = assets::serve(t.span(), "/assets/index-abc.js");
    // The 300000-byte file checks that the whole entry is decompressed, not a first block.
    EXPECT_EQ(js->bytes, big);
    EXPECT_EQ(js->mime, "text/javascript");
    EXPECT_EQ(assets::serve(t.span(), "/")->mime, "text/html");
}

// Without an /index.html entry unknown paths give nothing, but exact keys are still served.
TEST(Assets, NothingWithoutAnIndex) {
    Table t;
    t.add("/style.css", "body{}");
    EXPECT_FALSE(assets::serve(t.span(), "/tasks"));
    EXPECT_EQ(assets::serve(t.span(), "/style.css")->mime, "text/css");
}

// Five junk bytes that claim 10 uncompressed bytes fail to decode, and the result is empty rather
// than a fallback to another entry.
TEST(Assets, CorruptDataIsNotServed) {
    static const unsigned char junk[] = {1, 2, 3, 4, 5};
    assets::Asset a{"/index.html", junk, sizeof junk, 10};
    EXPECT_FALSE(assets::serve(std::span<const assets::Asset>(&a, 1), "/"));
}
