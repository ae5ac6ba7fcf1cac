/*
 * Tests the desktop URL-scheme registration. with_default_handler rewrites a mime-list text,
 * exec_quote quotes a program path for an Exec line, and register_url_scheme writes the desktop
 * entry and the mime list under a Folders pair of data and config homes. The last test turns the
 * data home into a plain file so that folder creation fails, then checks the error text.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "desktop/url_scheme.hpp"
#include "support/temp_dir.hpp"

namespace {

// Reads the whole file into one string through the stream buffer.
std::string read_all(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(UrlScheme, SetsTheDefaultHandlerAndKeepsTheRest) {
    const std::string line = "x-scheme-handler/tallyloom=tallyloom-handler.desktop";
    struct Case {
        const char* before;
        std::string after;
    };
    // The cases in order: empty input gets a new section. Input without [Default Applications]
    // gets that section appended after a blank line. An existing section gets the line at its end,
    // before the blank line that precedes the next section. An old value for the same key is
    // replaced in place. A matching key in another section is left alone, and the line goes into
    // the Default section.
    const Case cases[] = {
        {"", "[Default Applications]\n" + line + "\n"},
        {"[Added Associations]\ntext/plain=a.desktop\n",
         "[Added Associations]\ntext/plain=a.desktop\n\n[Default Applications]\n" + line + "\n"},
        {"[Default Applications]\ntext/html=b.desktop\n\n[Added Associations]\nx=y\n",
         "[Default Applications]\ntext/html=b.desktop\n" + line + "\n\n[Added Associations]\nx=y\n"},
        {"[Default Applications]\nx-scheme-handler/tallyloom=old.desktop\ntext/html=b.desktop\n",
         "[Default Applications]\n" + line + "\ntext/html=b.desktop\n"},
        {"[Added Associations]\nx-scheme-handler/tallyloom=keep.desktop\n[Default Applications]\n",
         "[Added Associations]\nx-scheme-handler/tallyloom=keep.desktop\n[Default Applications]\n" + line + "\n"},
    };
    for (const auto& c : cases) {
        // The input text is streamed on failure so the failing case can be told apart.
        EXPECT_EQ(desktop::with_default_handler(c.before, "x-scheme-handler/tallyloom", "tallyloom-handler.desktop"),
                  c.after)
            << c.before;
    }
}

TEST(UrlScheme, QuotesTheProgramPath) {
    EXPECT_EQ(desktop::exec_quote("/opt/Tally Loom/app"), "\"/opt/Tally Loom/app\"");
    // The expected text shows the rules: the whole path is wrapped in double quotes, `$` and `"`
    // are each preceded by two backslashes, and `%` is doubled to `%%`.
    EXPECT_EQ(desktop::exec_quote("/a/$b\"c%d"), "\"/a/\\\\$b\\\\\"c%%d\"");
}

TEST(UrlScheme, WritesEntryAndMimeList) {
    testing_support::TempDir tmp;
    // Folders takes the data home first and the config home second, as the paths read below show.
    desktop::Folders f{tmp.path() / "data", tmp.path() / "config"};
    std::filesystem::create_directories(f.config_home);
    // A mime list with another default already in place, to check that existing lines survive the
    // rewrite.
    std::ofstream(f.config_home / "mimeapps.list") << "[Default Applications]\ntext/html=b.desktop\n";
    auto r = desktop::register_url_scheme(f, "tallyloom", "TallyLoom Vel", "/usr/bin/tallyloom");
    ASSERT_TRUE(r) << r.error();
    // The entry file name is the scheme followed by "-handler.desktop".
    std::string entry = read_all(f.data_home / "applications" / "tallyloom-handler.desktop");
    // The Exec line carries the quoted program path followed by the %u URL placeholder.
    EXPECT_NE(entry.find("Exec=\"/usr/bin/tallyloom\" %u\n"), std::string::npos);
    EXPECT_NE(entry.find("MimeType=x-scheme-handler/tallyloom;\n"), std::string::npos);
    EXPECT_EQ(read_all(f.config_home / "mimeapps.list"),
              "[Default Applications]\ntext/html=b.desktop\nx-scheme-handler/tallyloom=tallyloom-handler.desktop\n");
}

TEST(UrlScheme, ReportsAnUnwritableFolder) {
    testing_support::TempDir tmp;
    std::ofstream(tmp.path() / "file") << "x";
    // A regular file sits where the data home should be, so creating folders beneath it fails.
    desktop::Folders f{tmp.path() / "file", tmp.path() / "config"};
    auto r = desktop::register_url_scheme(f, "tallyloom", "TallyLoom Vel", "/usr/bin/tallyloom");
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("cannot create"), std::string::npos);
}
