/*
 * Tests log_rel_path and write_log_file on their own in a temporary folder. It checks the relative
 * path shape, whole-file replacement, owner-only modes on the file and both folders, and what is
 * left behind when a write fails or a file stands where the logs folder should be.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "commands/ai/review_logs.hpp"
#include "commands/ai_review_fixture.hpp"
#include "support/temp_dir.hpp"

using namespace commands::ai;
using testing_support::FileSizeLimit;
using testing_support::slurp;
namespace fs = std::filesystem;

namespace {

// Keeps the permission bits, including setuid, setgid and sticky, and drops the file type bits.
// The stat result is not checked, so a failed call yields 0.
mode_t mode_of(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

TEST(ReviewLogFiles, WrittenPrivatelyAndReplacedWhole) {
    testing_support::TempDir dir;
    const std::string rel = log_rel_path("p1", "2026-03-05");
    EXPECT_EQ(rel, "logs/p1/2026-03-05.md");
    // The longer first text must leave no tail behind the shorter second one.
    ASSERT_TRUE(write_log_file(dir.path(), rel, "a longer first review").ok());
    ASSERT_TRUE(write_log_file(dir.path(), rel, "second").ok());
    EXPECT_EQ(slurp(dir.path() / rel), "second");
    EXPECT_EQ(mode_of(dir.path() / rel), 0600u);
    EXPECT_EQ(mode_of(dir.path() / "logs"), 0700u);
    EXPECT_EQ(mode_of(dir.path() / "logs" / "p1"), 0700u);
    // Exactly one entry shows that replacing the file left no temporary file beside the log.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "logs" / "p1"), fs::directory_iterator()), 1);
}

TEST(ReviewLogFiles, FailedWriteKeepsTheEarlierReview) {
    testing_support::TempDir dir;
    const std::string rel = log_rel_path("p1", "2026-03-05");
    ASSERT_TRUE(write_log_file(dir.path(), rel, "first").ok());
    // Starts as success, so the assertion below depends only on the write made under the limit.
    core::Status<std::string> failed = core::Unit{};
    {
        // A 16-byte limit is far below the 4096 bytes written, so the temporary file write fails.
        FileSizeLimit limit(16);
        failed = write_log_file(dir.path(), rel, std::string(4096, 'x'));
    }
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), "cannot write the temporary file: File too large");
    EXPECT_EQ(slurp(dir.path() / rel), "first");
    // The temporary file is gone too.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "logs" / "p1"), fs::directory_iterator()), 1);
}

TEST(ReviewLogFiles, FolderInTheWayIsAnError) {
    testing_support::TempDir dir;
    // A plain file named logs blocks creation of the folder.
    std::ofstream(dir.path() / "logs") << "not a folder";
    auto r = write_log_file(dir.path(), log_rel_path("p1", "2026-03-05"), "x");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "Not a directory (os error 20)");
}

}  // namespace
