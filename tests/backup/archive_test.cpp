/*
 * Tests the backup archive. It covers the log-path filter, build_backup_zip writing data.json and
 * then each readable log file once with one timestamp, parse_backup's error texts, and the read
 * limits that stop oversized or over-large documents.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "backup/store.hpp"
#include "support/clock.hpp"

namespace {

using namespace commands::backup;
using backup_test::central_directory;
using backup_test::make_zip;
using backup_test::write_file;

// A path passes only if it is relative and its first component is exactly "logs", case sensitive.
// Any ".." is refused, even inside a name like a..b.md. Doubled slashes and "." components are
// allowed, and the result is the input unchanged.
TEST(BackupArchive, SafeLogRelAcceptsOnlyRelativePathsUnderLogs) {
    const std::pair<const char*, bool> cases[] = {
        {"logs/p1/d.md", true},     {"logs//p1/d.md", true},  {"logs", true},
        {"logs/./p/d.md", true},    {"/home/u/logs/d.md", false}, {"logs/../d.md", false},
        {"logs/a..b.md", false},    {"./logs/d.md", false},   {"Logs/d.md", false},
        {"other/d.md", false},      {"", false},              {"logsx/d.md", false},
    };
    for (auto [path, ok] : cases) {
        SCOPED_TRACE(path);
        auto r = safe_log_rel(path);
        EXPECT_EQ(r.has_value(), ok);
        if (r) {
            EXPECT_EQ(*r, path);
        }
    }
}

// The clock reads 01:02:07 UTC. DOS time keeps seconds halved, so 7 becomes 3: (1<<11)|(2<<5)|3.
// The date packs years since 1980 above bit 9, the month in bits 5 to 8 and the day below.
TEST(BackupArchive, DataJsonFirstThenEachReadableLogOnceWithOneUtcTime) {
    testing_support::FixedClock clock(std::chrono::sys_days{std::chrono::year{2025} / 3 / 1} + std::chrono::hours{1} +
                                      std::chrono::minutes{2} + std::chrono::seconds{7});
    backup_test::Store s;
    s.fill();
    // A repeated path, a deleted file, and paths that must never be read.
    write_file(s.tmp("outside.md"), "secret");
    s.exec(R"(INSERT INTO ai_logs (project_id, log_date, file_path, created_at) VALUES
      ('p-core', '2025-01-05', 'logs/p-core/2025-01-02.md', 'c'),
      ('p-core', '2025-01-06', 'logs/p-core/gone.md', 'c'),
      ('p-core', '2025-01-07', ')" + s.tmp("outside.md").string() + R"(', 'c'),
      ('p-core', '2025-01-08', 'logs/../../outside.md', 'c'),
      ('p-core', '2025-01-09', 'logs', 'c'))");

    // Only regular, readable files under logs are packed, each path once. All seven ai_logs rows
    // stay in data.json, including those whose files are skipped.
    auto bytes = build_backup_zip(s.db(), s.data());
    ASSERT_TRUE(bytes) << bytes.error().display();
    auto entries = central_directory(*bytes);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "data.json");
    EXPECT_EQ(entries[1].name, "logs/p-core/2025-01-02.md");
    EXPECT_EQ(entries[2].name, "logs/p-old/2025-01-03.md");
    for (const auto& e : entries) {
        EXPECT_EQ(e.method, 8);  // Deflate
        EXPECT_EQ(e.time, (1 << 11) | (2 << 5) | 3);
        EXPECT_EQ(e.date, ((2025 - 1980) << 9) | (3 << 5) | 1);
    }
    // The lock was released.
    EXPECT_EQ(s.count("SELECT COUNT(*) FROM projects"), 3);

    write_file(s.tmp("b.zip"), *bytes);
    auto doc = parse_backup(s.tmp("b.zip").string());
    ASSERT_TRUE(doc) << doc.error().display();
    EXPECT_EQ(doc->ai_logs.size(), 7u);
    // exportedAt is the fixed clock's time in ISO form, the same instant used for the entry
    // timestamps.
    EXPECT_EQ(doc->exported_at, core::format_iso(core::now()));
    auto reader = zipio::Reader::open(s.tmp("b.zip"));
    EXPECT_EQ(reader.open_member(*reader.locate("logs/p-core/2025-01-02.md"))->read_all(1000),
              "# Review\n核心项目\n");
}

// Without fill() the store still holds one project, so data.json is the only member and lists that
// project.
TEST(BackupArchive, EmptyStoreGivesOnlyDataJson) {
    backup_test::Store s;
    auto bytes = build_backup_zip(s.db(), s.data());
    ASSERT_TRUE(bytes);
    auto entries = central_directory(*bytes);
    ASSERT_EQ(entries.size(), 1u);
    write_file(s.tmp("b.zip"), *bytes);
    auto doc = parse_backup(s.tmp("b.zip").string());
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->projects.size(), 1u);
    EXPECT_TRUE(doc->tasks.empty() && doc->ai_logs.empty());
}

// Errors fall into I/O, zip, invalid-backup and unsupported-version texts. Member lookup is case
// sensitive, so Data.json counts as missing. Invalid UTF-8 is an I/O error. The nesting limit
// stops the deep document at column 129, the 129th bracket.
TEST(BackupArchive, ParseBackupErrors) {
    testing_support::TempDir dir;
    auto path = [&](const std::string& name) { return (dir.path() / name).string(); };
    write_file(path("text.zip"), "this is not a zip archive at all, just text");
    write_file(path("nodata.zip"), make_zip({{"other.json", "{}"}}));
    write_file(path("v2.zip"), make_zip({{"data.json", R"({"version":2,"exportedAt":"x","projects":[],)"
                                                       R"("tasks":[],"settings":[],"analysisReports":[],"aiLogs":[]})"}}));
    write_file(path("bad.zip"), make_zip({{"data.json", "{\n  \"version\": 1,\n  oops"}}));
    write_file(path("missing.zip"), make_zip({{"data.json", R"({"version":1,"exportedAt":"x"})"}}));
    write_file(path("latin1.zip"), make_zip({{"data.json", "{\"version\":1,\"exportedAt\":\"\xE9\"}"}}));
    write_file(path("case.zip"), make_zip({{"Data.json", "{}"}}));
    write_file(path("deep.zip"), make_zip({{"data.json", std::string(100000, '[') + std::string(100000, ']')}}));

    const std::pair<std::string, std::string> cases[] = {
        {path("absent.zip"), "文件读写失败: No such file or directory (os error 2)"},
        {path("text.zip"), "打包/解包失败: Not a zip archive"},
        {path("nodata.zip"), "不是有效的备份文件: 缺少 data.json"},
        {path("case.zip"), "不是有效的备份文件: 缺少 data.json"},
        {path("v2.zip"), "备份文件版本不受支持"},
        {path("bad.zip"), "不是有效的备份文件: key must be a string at line 3 column 3"},
        {path("missing.zip"), "不是有效的备份文件: missing field `projects` at line 1 column 30"},
        {path("latin1.zip"), "文件读写失败: stream did not contain valid UTF-8"},
        {path("deep.zip"), "不是有效的备份文件: recursion limit exceeded at line 1 column 129"},
    };
    for (const auto& [file, text] : cases) {
        SCOPED_TRACE(file);
        auto r = parse_backup(file);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().display(), text);
    }
}

// Sizes claimed in the headers are never trusted: reading stops at the limit.
TEST(BackupArchive, HostileDocumentsAreRefusedWithinTheLimits) {
    testing_support::TempDir dir;
    std::string big = backup_test::doc_text(backup_test::empty_doc());
    // Inserts an unknown "pad" field of 300000 bytes just before the closing brace, so the
    // document stays well formed.
    big.insert(big.size() - 1, ",\"pad\":\"" + std::string(300000, 'x') + "\"");
    std::string bomb = make_zip({{"data.json", big}});
    // Headers falsely claim 100 bytes, yet the 64 KiB limit still stops the read on the bytes
    // actually inflated.
    backup_test::claim_size(bomb, "data.json", 100);
    write_file(dir.path() / "bomb.zip", bomb);
    ReadLimits small;
    small.document_bytes = 64 * 1024;
    auto r = parse_backup((dir.path() / "bomb.zip").string(), small);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), "不是有效的备份文件: data.json 超过 65536 字节的上限");

    // A well-formed document of many values is read without a tree; a broken
    // one is refused before its tree is built.
    std::string many = R"({"version":1,"exportedAt":"x","projects":[],"tasks":[],"settings":[],)"
                       R"("analysisReports":[],"aiLogs":[],"pad":[0)";
    // 10001 values in one array exceed the 5000 limit, yet the valid document passes while the
    // same text with a trailing "x" is refused.
    for (int i = 0; i < 10000; ++i) many += ",0";
    many += "]}";
    ReadLimits few;
    few.document_values = 5000;
    write_file(dir.path() / "many.zip", make_zip({{"data.json", many}}));
    r = parse_backup((dir.path() / "many.zip").string(), few);
    EXPECT_TRUE(r) << r.error().display();
    write_file(dir.path() / "many-broken.zip", make_zip({{"data.json", many + "x"}}));
    r = parse_backup((dir.path() / "many-broken.zip").string(), few);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), "不是有效的备份文件: data.json 超过 5000 个值的上限");
    // Under the default limits the broken document reaches the parser, which reports the trailing
    // "x" at column many.size() + 1.
    r = parse_backup((dir.path() / "many-broken.zip").string());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(),
              "不是有效的备份文件: trailing characters at line 1 column " + std::to_string(many.size() + 1));
}

}  // namespace
