/*
 * Tests preview_import and import_zip on backup files made by build_backup_zip, or by make_zip
 * from a hand-built BackupData. The preview counts the file's records and how many are new to the
 * target. An import in replace or merge mode reports created and updated counts, keeps local
 * settings and secrets, and writes log files only under logs/{project}/{date}.md. Database
 * failures leave an unchanged snapshot. Log-file failures come after the commit and are reported
 * once all other work has run.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "backup/store.hpp"

namespace {

using namespace commands::backup;
using backup_test::make_zip;
using backup_test::read_file;
using backup_test::Store;
using backup_test::write_file;

std::string export_file(Store& s, const std::string& name) {
    // Builds the archive in memory from the store's database and data folder; it is then written
    // to s.tmp(name).
    auto bytes = build_backup_zip(s.db(), s.data());
    EXPECT_TRUE(bytes) << bytes.error().display();
    write_file(s.tmp(name), *bytes);
    return s.tmp(name).string();
}

// A backup file holding `doc` and the given extra members.
std::string doc_file(Store& s, const BackupData& doc, std::vector<std::pair<std::string, std::string>> extra = {}) {
    // data.json goes first, ahead of any extra members.
    extra.insert(extra.begin(), {"data.json", write_document(doc)});
    // One counter serves all calls, so every file made in a test gets a new name and none
    // overwrites another.
    static int n = 0;
    auto path = s.tmp("doc" + std::to_string(++n) + ".zip");
    write_file(path, make_zip(extra));
    return path.string();
}

ProjectRow project(const std::string& id, int64_t core = 0) {
    ProjectRow p;
    // The id is reused as the name; core sets is_core, and the two-cores case shows at most one
    // project may hold 1.
    p.id = id, p.name = id, p.icon = "📁", p.priority = 50, p.status = "active", p.is_core = core;
    p.created_at = p.updated_at = "2025-01-01T00:00:00+08:00";
    return p;
}

LogRow log_row(const std::string& project, const std::string& date) {
    // file_path is built from project and date, in the same form the import writes.
    return {project, date, "logs/" + project + "/" + date + ".md", "2025-01-01T00:00:00+08:00"};
}

TEST(BackupImport, ReplaceIntoAnotherStoreReproducesEveryTableButSecrets) {
    Store a, b;
    a.fill();
    std::string file = export_file(a, "a.zip");
    // A local setting that must survive the import untouched.
    b.exec("INSERT INTO settings VALUES ('lang', 'en')");

    auto preview = preview_import(b.db(), file);
    ASSERT_TRUE(preview) << preview.error().display();
    EXPECT_EQ(to_json(*preview).dump(), R"({"projects":3,"tasks":3,"reports":2,"logs":2,)"
                                        R"("newProjects":3,"newTasks":3,"newReports":2,"newLogs":2})");

    auto sum = import_zip(b.db(), b.data(), file, "replace");
    ASSERT_TRUE(sum) << sum.error().display();
    EXPECT_EQ(to_json(*sum).dump(), R"({"projectsCreated":3,"projectsUpdated":0,"tasksCreated":3,"tasksUpdated":0,)"
                                    R"("reportsCreated":2,"reportsUpdated":0,"logsCreated":2,"logsUpdated":0})");

    // Settings never travel; the WebDAV password stays behind.
    EXPECT_EQ(b.rows("SELECT * FROM settings"), "lang|en\n");
    // With a's password blanked and both stores' settings dropped, only what an import carries is
    // left, and the two snapshots must match table for table.
    a.exec("UPDATE webdav_config SET password = ''");
    a.exec("DELETE FROM settings");
    b.exec("DELETE FROM settings");
    EXPECT_EQ(b.snapshot(), a.snapshot());
    EXPECT_EQ(read_file(b.data() / "logs/p-core/2025-01-02.md"), "# Review\n核心项目\n");
    EXPECT_EQ(read_file(b.data() / "logs/p-old/2025-01-03.md"), "old review\n");
    // Written log files are readable and writable by their owner only.
    EXPECT_EQ(std::filesystem::status(b.data() / "logs/p-old/2025-01-03.md").permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(BackupImport, MergeOfOwnExportUpdatesEverythingAndChangesNothing) {
    Store a;
    a.fill();
    std::string file = export_file(a, "a.zip");
    std::string before = a.snapshot();

    auto preview = preview_import(a.db(), file);
    ASSERT_TRUE(preview);
    // Importing a store's own export: nothing is new, so merge creates nothing and updates every
    // record, as the preview predicts.
    EXPECT_EQ(preview->new_projects + preview->new_tasks + preview->new_reports + preview->new_logs, 0);

    auto sum = import_zip(a.db(), a.data(), file, "merge");
    ASSERT_TRUE(sum) << sum.error().display();
    EXPECT_EQ(to_json(*sum).dump(), R"({"projectsCreated":0,"projectsUpdated":3,"tasksCreated":0,"tasksUpdated":3,)"
                                    R"("reportsCreated":0,"reportsUpdated":2,"logsCreated":0,"logsUpdated":2})");
    EXPECT_EQ(a.snapshot(), before);  // the WebDAV password is kept too
}

TEST(BackupImport, MergeOntoAnotherMachineLetsTheFileCoreProjectWin) {
    Store a, b;
    a.fill();
    std::string file = export_file(a, "a.zip");
    // Makes b's own default project its core project before the merge.
    b.exec("UPDATE projects SET is_core = 1");
    std::string b_default = b.text("SELECT id FROM projects");

    auto sum = import_zip(b.db(), b.data(), file, "merge");
    ASSERT_TRUE(sum) << sum.error().display();
    EXPECT_EQ(sum->projects_created, 3);
    // Only the file's core project keeps is_core: b's default loses it, and both default projects
    // stay, giving two is_default rows.
    EXPECT_EQ(b.text("SELECT group_concat(id) FROM projects WHERE is_core = 1"), "p-core");
    EXPECT_EQ(b.count("SELECT COUNT(*) FROM projects WHERE is_default = 1"), 2);
    EXPECT_EQ(b.count("SELECT is_core FROM projects WHERE id = '" + b_default + "'"), 0);
}

TEST(BackupImport, DuplicatesCountedAsThePreviewAndModesSay) {
    Store s;
    BackupData doc = backup_test::empty_doc();
    // Two projects and two reports share a key: the preview counts both but only the first as new.
    doc.projects = {project("p1"), project("p1")};
    doc.analysis_reports = {{"today", "2025-01-01", "a", "c"}, {"today", "2025-01-01", "b", "c"}};
    std::string file = doc_file(s, doc);

    auto preview = preview_import(s.db(), file);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->projects, 2);
    EXPECT_EQ(preview->new_projects, 1);
    EXPECT_EQ(preview->reports, 2);
    EXPECT_EQ(preview->new_reports, 1);

    std::string before = s.snapshot();
    auto replace = import_zip(s.db(), s.data(), file, "replace");
    ASSERT_FALSE(replace);
    // Replace inserts each record and fails on the second p1; the whole import rolls back, leaving
    // the snapshot as it was.
    EXPECT_EQ(replace.error().display(), "数据库错误: UNIQUE constraint failed: projects.id");
    EXPECT_EQ(s.snapshot(), before);

    auto merge = import_zip(s.db(), s.data(), file, "merge");
    ASSERT_TRUE(merge) << merge.error().display();
    EXPECT_EQ(merge->projects_created, 1);
    EXPECT_EQ(merge->projects_updated, 1);
    EXPECT_EQ(merge->reports_created, 1);
    EXPECT_EQ(merge->reports_updated, 1);
    // Merge updates on a matching key, so the later report replaces the earlier and its content b
    // is kept.
    EXPECT_EQ(s.text("SELECT content FROM analysis_reports"), "b");
}

TEST(BackupImport, FailuresLeaveTheDatabaseUnchanged) {
    Store s;
    s.fill();
    BackupData orphan = backup_test::empty_doc();
    orphan.tasks.push_back({"t9", "nowhere", "n", "", "normal", 1, "pending", "c", "u", std::nullopt});
    BackupData bad_status = backup_test::empty_doc();
    bad_status.projects = {project("px")};
    bad_status.projects[0].status = "paused";
    BackupData two_cores = backup_test::empty_doc();
    two_cores.projects = {project("c1", 1), project("c2", 1)};

    // The mode must be exactly merge or replace: a different case, a trailing space or an empty
    // string is refused. The other cases fail on a foreign key, a status CHECK, the single core
    // project or a missing file. Each one must leave the snapshot as it was.
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {doc_file(s, backup_test::empty_doc()), "Merge", "无效的导入模式"},
        {doc_file(s, backup_test::empty_doc()), "merge ", "无效的导入模式"},
        {doc_file(s, backup_test::empty_doc()), "", "无效的导入模式"},
        {doc_file(s, orphan), "merge", "数据库错误: FOREIGN KEY constraint failed"},
        {doc_file(s, orphan), "replace", "数据库错误: FOREIGN KEY constraint failed"},
        {doc_file(s, bad_status), "replace", "数据库错误: CHECK constraint failed: status IN ('active','live','archived')"},
        {doc_file(s, two_cores), "merge", "数据库错误: UNIQUE constraint failed: projects.is_core"},
        {s.tmp("none.zip").string(), "merge", "文件读写失败: No such file or directory (os error 2)"},
    };
    std::string before = s.snapshot();
    for (const auto& [file, mode, text] : cases) {
        SCOPED_TRACE(mode + " " + text);
        auto r = import_zip(s.db(), s.data(), file, mode);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().display(), text);
        EXPECT_EQ(s.snapshot(), before);
    }
}

TEST(BackupImport, WebdavPasswordStaysOnlyWithItsServerAndUser) {
    struct Case {
        const char* mode;
        const char* url;
        const char* user;
        const char* password;
        const char* stored;
    };
    // Exports carry a blank password. The local password is kept only when the file's URL and user
    // name both match the local row. A non-empty password in the file replaces it. last_success_at
    // comes from the file in every case.
    const Case cases[] = {
        {"merge", "https://dav.example/backup", "alice", "", "local-pw"},
        {"replace", "https://dav.example/backup", "alice", "", "local-pw"},
        {"merge", "https://evil.example/", "alice", "", ""},
        {"replace", "https://dav.example/backup", "mallory", "", ""},
        {"merge", "https://dav.example/backup", "alice", "file-pw", "file-pw"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.url + " " + c.user);
        Store s;
        s.exec("INSERT INTO webdav_config VALUES ('a@x.io', 1, 'https://dav.example/backup', 'alice', 'local-pw', "
               "NULL, 'u')");
        BackupData doc = backup_test::empty_doc();
        doc.webdav_config.push_back({"a@x.io", 1, c.url, c.user, c.password, "last", "u2"});
        auto r = import_zip(s.db(), s.data(), doc_file(s, doc), c.mode);
        ASSERT_TRUE(r) << r.error().display();
        EXPECT_EQ(s.rows("SELECT url, username, password, last_success_at FROM webdav_config"),
                  std::string(c.url) + "|" + c.user + "|" + c.stored + "|last\n");
    }
}

TEST(BackupImport, RemapsOldStatusesAndKeepsLocalUnlockTimes) {
    Store s;
    // An achievement unlocked locally keeps its local time; the file adds only the ones missing
    // here.
    s.exec("INSERT INTO system_achievements VALUES ('first_task', 'local-time')");
    BackupData doc = backup_test::empty_doc();
    doc.projects = {project("p1"), project("p2")};
    // The schema does not allow status completed; the import maps it to active, and an
    // archived_from_status of completed comes back NULL.
    doc.projects[0].status = "completed";
    doc.projects[1].status = "archived";
    doc.projects[1].archived_from_status = "completed";
    doc.system_achievements = {{"first_task", "file-time"}, {"other", "file-time"}};
    ASSERT_TRUE(import_zip(s.db(), s.data(), doc_file(s, doc), "merge"));
    EXPECT_EQ(s.rows("SELECT id, status, archived_from_status FROM projects WHERE id LIKE 'p_' ORDER BY id"),
              "p1|active|NULL\np2|archived|NULL\n");
    EXPECT_EQ(s.rows("SELECT * FROM system_achievements ORDER BY id"),
              "first_task|local-time\nother|file-time\n");
}

TEST(BackupImport, ReplaceWithoutProjectsSeedsTheDefaultAndKeepsSettings) {
    Store s;
    s.fill();
    // Replace with a file holding no projects empties the tables and seeds one default project,
    // while the settings, the API key among them, stay.
    auto r = import_zip(s.db(), s.data(), doc_file(s, backup_test::empty_doc()), "replace");
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(s.rows("SELECT name, is_default FROM projects"), "默认项目|1\n");
    EXPECT_EQ(s.count("SELECT COUNT(*) FROM tasks") + s.count("SELECT COUNT(*) FROM webdav_config"), 0);
    EXPECT_EQ(s.text("SELECT value FROM settings WHERE key = 'deepseek_api_key'"), "sk-secret-key");
}

// Log files are written only under logs/{project}/{date}.md, from names the
// import builds itself, whatever the archive's members are called.
TEST(BackupImport, HostileLogRecordsAndMembersStayInsideTheDataFolder) {
    Store s;
    BackupData doc = backup_test::empty_doc();
    doc.projects = {project("p1"), project("..")};
    // A project id of .., and log dates that climb with .., are empty or hold a backslash, must
    // not produce files; only the two records with plain dates are imported.
    doc.ai_logs = {log_row("p1", "2025-01-01"), log_row("..", "x"), log_row("p1", "../../escape"),
                   log_row("p1", ""),           log_row("p1", "a\\b"), log_row("p1", "2025-01-02")};
    doc.ai_logs[0].file_path = "../../escape.md";  // the stored path is never used
    // Members with escaping names are never looked up, since the import reads only the member it
    // names from project and date.
    std::string file = doc_file(s, doc,
                                {{"logs/p1/2025-01-01.md", "fine"},
                                 {"../../escape.md", "bad"},
                                 {"logs/p1/../../escape.md", "bad"},
                                 {"/tmp/escape.md", "bad"}});
    // This record has no member in the archive, so the file already on disk is kept rather than
    // deleted.
    write_file(s.data() / "logs/p1/2025-01-02.md", "kept: no member for it");

    auto r = import_zip(s.db(), s.data(), file, "merge");
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(r->logs_created, 2);
    EXPECT_EQ(s.rows("SELECT project_id, log_date, file_path FROM ai_logs ORDER BY log_date"),
              "p1|2025-01-01|logs/p1/2025-01-01.md\np1|2025-01-02|logs/p1/2025-01-02.md\n");
    EXPECT_EQ(read_file(s.data() / "logs/p1/2025-01-01.md"), "fine");
    EXPECT_EQ(read_file(s.data() / "logs/p1/2025-01-02.md"), "kept: no member for it");
    std::vector<std::string> files;
    // Scanning the whole temporary tree finds just the two expected .md files, so nothing was
    // written outside the data folder.
    for (auto& e : std::filesystem::recursive_directory_iterator(s.tmp("")))
        if (e.is_regular_file() && e.path().extension() == ".md") files.push_back(e.path().string());
    EXPECT_EQ(files.size(), 2u);
}

// A failing log does not stop the others, the seeding or the evaluation,
// and the import reports it.
TEST(BackupImport, LogFailuresAfterCommitAreReportedOnceEverythingElseRan) {
    Store s;
    BackupData doc = backup_test::empty_doc();
    doc.projects = {project("p1")};
    doc.ai_logs = {log_row("p1", "a"), log_row("p1", "b"), log_row("p1", "c")};
    // a.md is 2 MiB of one byte and b.md is not valid UTF-8; c.md is the only good member.
    std::string bomb = make_zip({{"data.json", write_document(doc)},
                                 {"logs/p1/a.md", std::string(2 << 20, 'z')},
                                 {"logs/p1/b.md", "\xff\xfe not utf-8"},
                                 {"logs/p1/c.md", "good"}});
    // After claim_size gives a.md a size of 10, the limit below is still hit, so the check counts
    // the bytes actually read.
    backup_test::claim_size(bomb, "logs/p1/a.md", 10);
    write_file(s.tmp("bomb.zip"), bomb);
    s.exec("DELETE FROM projects");

    ReadLimits limits;
    // 1 MiB per log member, below a.md's 2 MiB.
    limits.log_bytes = 1 << 20;
    auto r = import_zip(s.db(), s.data(), s.tmp("bomb.zip").string(), "replace", limits);
    ASSERT_FALSE(r);
    // Only the first failing member is named, although b.md fails too and c.md was still written.
    EXPECT_EQ(r.error().display(), "文件读写失败: logs/p1/a.md: member exceeds the size limit of 1048576 bytes");
    EXPECT_FALSE(std::filesystem::exists(s.data() / "logs/p1/a.md"));
    EXPECT_FALSE(std::filesystem::exists(s.data() / "logs/p1/b.md"));
    EXPECT_EQ(read_file(s.data() / "logs/p1/c.md"), "good");
    // All three log records and the project were committed even though two files failed.
    EXPECT_EQ(s.count("SELECT COUNT(*) FROM ai_logs"), 3);
    EXPECT_EQ(s.count("SELECT COUNT(*) FROM projects"), 1);
}

}  // namespace
