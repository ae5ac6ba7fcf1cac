/*
 * Tests clear_all_data against a filled backup_test::Store. A successful clear empties the user
 * tables, deletes the log files the store recorded and reseeds one default project. It keeps
 * settings, and files it does not own. A clear that a trigger aborts changes neither the rows nor
 * the log files.
 */
#include <gtest/gtest.h>

#include "backup/store.hpp"

namespace {

using namespace commands::backup;
using backup_test::Store;
using backup_test::write_file;
namespace fs = std::filesystem;

TEST(BackupClear, EmptiesUserTablesKeepsSettingsAndReseeds) {
    Store s;
    s.fill();
    write_file(s.tmp("outside.md"), "not ours");
    write_file(s.data() / "vel-state.json", "{}");
    // These log rows point at a file outside the data folder, at a path climbing out with .., at a
    // missing file and at the logs folder itself; the assertions below show the clear leaves the
    // outside file and the folders in place.
    s.exec("INSERT INTO ai_logs (project_id, log_date, file_path, created_at) VALUES "
           "('p-core', 'x', '" + s.tmp("outside.md").string() + "', 'c'), ('p-core', 'y', 'logs/../outside.md', 'c'), "
           "('p-core', 'z', 'logs/p-core/deleted-by-hand.md', 'c'), ('p-core', 'w', 'logs', 'c')");
    std::string settings = s.rows("SELECT * FROM settings ORDER BY key");

    auto r = clear_all_data(s.db(), s.data());
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(s.rows("SELECT name, icon, status, is_default FROM projects"), "默认项目|📁|active|1\n");
    // The reseeded default project gets a new id rather than p-default.
    EXPECT_NE(s.text("SELECT id FROM projects"), "p-default");
    for (const char* table : {"tasks", "ai_logs", "analysis_reports", "profile", "soul_notes", "soul_notes_config",
                              "system_achievements", "ai_personalization", "webdav_config", "work_schedule"})
        EXPECT_EQ(s.count(std::string("SELECT COUNT(*) FROM ") + table), 0) << table;
    EXPECT_EQ(s.rows("SELECT * FROM settings ORDER BY key"), settings);
    EXPECT_FALSE(fs::exists(s.data() / "logs/p-core/2025-01-02.md"));
    EXPECT_FALSE(fs::exists(s.data() / "logs/p-old/2025-01-03.md"));
    // The log files go, but each project's folder stays.
    EXPECT_TRUE(fs::is_directory(s.data() / "logs/p-core"));
    EXPECT_TRUE(fs::exists(s.tmp("outside.md")));
    EXPECT_TRUE(fs::exists(s.data() / "vel-state.json"));

    ASSERT_TRUE(clear_all_data(s.db(), s.data()));  // an empty store clears too
    EXPECT_EQ(s.count("SELECT COUNT(*) FROM projects"), 1);
}

TEST(BackupClear, FailedClearKeepsRowsAndLogs) {
    Store s;
    s.fill();
    // The trigger aborts the DELETE on work_schedule partway through the clear; the unchanged
    // snapshot shows every delete is rolled back, and the surviving log file shows files are not
    // removed when the database step fails.
    s.exec("CREATE TRIGGER refuse BEFORE DELETE ON work_schedule BEGIN SELECT RAISE(ABORT, 'refused'); END");
    std::string before = s.snapshot();
    auto r = clear_all_data(s.db(), s.data());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), "数据库错误: refused");
    EXPECT_EQ(s.snapshot(), before);
    EXPECT_TRUE(fs::exists(s.data() / "logs/p-core/2025-01-02.md"));
}

}  // namespace
