/*
 * Checks schema migration and store start-up on real files in temporary folders. open_at builds a
 * file at an older schema version and fills it with rows, and its scope closes the connection.
 * init_at then opens the same folder and migrates it to version 15, after which the rows are
 * inspected. Further tests cover the seeded default project, file permissions, finding the data
 * folder from environment variables, a failed step, and the lock poisoned by an exception.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <set>

#include "db/db.hpp"
#include "support/temp_dir.hpp"

namespace {

using testing_support::TempDir;

// Stops at the given version, leaving the file in that older schema.
sqlite::Connection open_at(const TempDir& dir, int version) {
    auto conn = sqlite::Connection::open((dir.path() / "tally.db").string());
    db::migrate_to(conn, version);
    return conn;
}

// Leaves out SQLite's own sqlite_ tables.
std::set<std::string> tables(sqlite::Connection& c) {
    std::set<std::string> out;
    auto st = c.prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
    while (st.step()) out.insert(st.text(0));
    return out;
}

// Names come back in declaration order, so comparisons check the order too.
std::vector<std::string> columns(sqlite::Connection& c, const char* table) {
    std::vector<std::string> out;
    auto st = c.prepare(std::string("SELECT name FROM pragma_table_info('") + table + "')");
    while (st.step()) out.push_back(st.text(0));
    return out;
}

// The id doubles as the name, and created doubles as updated_at; a null archived_from binds SQL
// NULL.
void add_project(sqlite::Connection& c, const char* id, int priority, const char* status, const char* created,
                 const char* archived_from = nullptr) {
    c.prepare(
         "INSERT INTO projects (id, name, priority, status, created_at, updated_at, archived_from_status) "
         "VALUES (?1, ?1, ?2, ?3, ?4, ?4, ?5)")
        .bind_all(id, priority, status, created)
        .bind(5, archived_from ? std::optional<std::string>(archived_from) : std::nullopt)
        .run();
}

// A new folder goes through every step. user_version ends at 15, with exactly these tables, the
// projects columns in this order and foreign keys switched on.
TEST(Migrate, EmptyFileReachesTheFinalSchema) {
    TempDir dir;
    auto db = db::init_at(dir.path());
    ASSERT_TRUE(db) << db.error().display();
    auto g = (*db)->lock();
    auto& c = g.conn();
    EXPECT_EQ(c.query_int("PRAGMA user_version"), 15);
    EXPECT_EQ(tables(c), (std::set<std::string>{"projects", "tasks", "settings", "analysis_reports", "ai_logs",
                                                 "profile", "soul_notes", "soul_notes_config",
                                                 "system_achievements", "ai_personalization", "webdav_config",
                                                 "work_schedule"}));
    EXPECT_EQ(columns(c, "projects"),
              (std::vector<std::string>{"id", "name", "icon", "description", "priority", "status", "is_default",
                                        "sort_order", "is_core", "created_at", "updated_at", "launched_at",
                                        "archived_at", "archived_from_status"}));
    EXPECT_EQ(c.query_int("PRAGMA foreign_keys"), 1);
    // The tasks foreign key still names the rebuilt projects table.
    auto fk = c.prepare("SELECT \"table\" FROM pragma_foreign_key_list('tasks')");
    ASSERT_TRUE(fk.step());
    EXPECT_EQ(fk.text(0), "projects");
}

// From version 2, completed projects become active and archived_from_status is cleared. sort_order
// is renumbered from 1: b, with priority 5, comes first, then the priority-10 rows by created_at,
// with c before d at the same time.
TEST(Migrate, ProjectsFromVersionTwoAreRenumberedAndRemapped) {
    TempDir dir;
    {
        auto c = open_at(dir, 2);
        add_project(c, "c", 10, "completed", "2024-01-03T00:00:00+08:00");
        add_project(c, "a", 10, "active", "2024-01-01T00:00:00+08:00");
        add_project(c, "b", 5, "archived", "2024-01-05T00:00:00+08:00", "completed");
        add_project(c, "d", 10, "active", "2024-01-03T00:00:00+08:00");  // same time as c, later row id
        c.exec("UPDATE projects SET completed_at = '2024-02-01' WHERE id = 'c'");
        c.exec(
            "INSERT INTO tasks (id, project_id, name, created_at, updated_at) VALUES ('t', 'c', 'x', 'n', 'n')");
    }
    auto db = db::init_at(dir.path());
    ASSERT_TRUE(db) << db.error().display();
    auto g = (*db)->lock();
    auto st = g->prepare(
        "SELECT id, status, sort_order, archived_from_status FROM projects ORDER BY sort_order");
    std::vector<std::tuple<std::string, std::string, int64_t, std::optional<std::string>>> rows;
    while (st.step()) rows.emplace_back(st.text(0), st.text(1), st.integer(2), st.opt_text(3));
    using R = decltype(rows)::value_type;
    EXPECT_EQ(rows, (std::vector<R>{{"b", "archived", 1, std::nullopt},
                                    {"a", "active", 2, std::nullopt},
                                    {"c", "active", 3, std::nullopt},
                                    {"d", "active", 4, std::nullopt}}));
    // The task survived the rebuilds and its project cannot be dropped under it.
    EXPECT_EQ(g->query_int("SELECT COUNT(*) FROM tasks"), 1);
    // The foreign key blocks deleting a project that still has a task.
    EXPECT_THROW(g->exec("DELETE FROM projects WHERE id = 'c'"), sqlite::Error);
    // No default project is seeded into a non-empty table.
    EXPECT_EQ(g->query_int("SELECT COUNT(*) FROM projects WHERE is_default = 1"), 0);
}

// From version 6, an archived project whose archived_from_status was completed loses that value.
// Any other archived_from_status is kept along with launched_at, and a completed project becomes
// active.
TEST(Migrate, ArchivedFromCompletedIsClearedByTheFinalRebuild) {
    TempDir dir;
    {
        auto c = open_at(dir, 6);
        c.exec(
            "INSERT INTO projects (id, name, status, created_at, updated_at, archived_from_status, launched_at) "
            "VALUES ('x', 'x', 'archived', 'n', 'n', 'completed', NULL), "
            "('y', 'y', 'archived', 'n', 'n', 'live', '2024-05-01'), "
            "('z', 'z', 'completed', 'n', 'n', NULL, NULL)");
    }
    auto db = db::init_at(dir.path());
    ASSERT_TRUE(db);
    auto g = (*db)->lock();
    auto st = g->prepare("SELECT id, status, archived_from_status, launched_at FROM projects ORDER BY id");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.text(1), "archived");
    EXPECT_TRUE(st.is_null(2));
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.text(2), "live");
    EXPECT_EQ(st.text(3), "2024-05-01");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.text(1), "active");
}

// Setting a second project as core fails, so the schema allows at most one core project.
TEST(Migrate, CoreIndexAllowsOneCoreProject) {
    TempDir dir;
    auto db = db::init_at(dir.path());
    ASSERT_TRUE(db);
    auto g = (*db)->lock();
    g->exec("INSERT INTO projects (id, name, created_at, updated_at) VALUES ('a','a','n','n'), ('b','b','n','n')");
    g->exec("UPDATE projects SET is_core = 1 WHERE id = 'a'");
    EXPECT_THROW(g->exec("UPDATE projects SET is_core = 1 WHERE id = 'b'"), sqlite::Error);
}

// At version 8, full@x holds all five defaults plus its own note, so the defaults are replaced and
// its own note stays. four@x holds only four, and twice@x holds five rows with one repeated.
// Neither is a complete set, so both keep their rows, duplicates included.
TEST(Migrate, SoulNoteDefaultsAreReplacedOnlyForCompleteSets) {
    const char* zh[] = {"每一步完成，都是来时路上的一枚脚印。", "日拱一卒，回头看时已是千里。",
                        "没有直接产出的付出，同样值得被记录。", "你比自己以为的走得更远——回看记录便知。",
                        "认真做事，然后让记录替你讲述。"};
    TempDir dir;
    {
        auto c = open_at(dir, 8);
        auto ins = c.prepare(
            "INSERT INTO soul_notes (email, id, text, sort_order, created_at, updated_at) "
            "VALUES (?1, ?2, ?3, ?4, 'n', 'n')");
        int id = 0;
        auto add = [&](const char* email, const char* text) {
            // Resetting lets the one prepared insert be bound and run again for each note.
            ins.reset();
            ins.bind_all(email, std::to_string(++id), text, id).run();
        };
        for (auto t : zh) add("full@x", t);
        add("full@x", "我自己的话");
        for (int k = 0; k < 4; ++k) add("four@x", zh[k]);
        for (int k = 0; k < 4; ++k) add("twice@x", zh[k]);
        add("twice@x", zh[0]);
    }
    auto db = db::init_at(dir.path());
    ASSERT_TRUE(db);
    auto g = (*db)->lock();
    auto count = [&](const char* email, const char* text) {
        auto st = g->prepare("SELECT COUNT(*) FROM soul_notes WHERE email = ?1 AND text = ?2");
        st.bind_all(email, text).step();
        return st.integer(0);
    };
    EXPECT_EQ(count("full@x", "行百里者半九十"), 1);
    EXPECT_EQ(count("full@x", "学而不思则罔，思而不学则殆"), 1);
    EXPECT_EQ(count("full@x", "我自己的话"), 1);
    EXPECT_EQ(count("full@x", zh[0]), 0);
    EXPECT_EQ(count("four@x", zh[0]), 1);
    EXPECT_EQ(count("twice@x", zh[0]), 2);
}

// From version 9, the retired provider value is rewritten. ai_use_official is set to 1 only when
// no row exists for it, an existing 0 is kept, and other settings are untouched.
TEST(Migrate, RetiredProviderMovesToTheOfficialFlag) {
    struct Case {
        const char* existing_official;
        const char* expected_official;
    } cases[] = {{nullptr, "1"}, {"0", "0"}};
    for (const auto& cs : cases) {
        TempDir dir;
        {
            auto c = open_at(dir, 9);
            c.exec("INSERT INTO settings VALUES ('ai_provider', 'tallyloom'), ('lang', 'zh')");
            if (cs.existing_official)
                c.prepare("INSERT INTO settings VALUES ('ai_use_official', ?1)").bind_all(cs.existing_official).run();
        }
        auto db = db::init_at(dir.path());
        ASSERT_TRUE(db);
        auto g = (*db)->lock();
        auto value = [&](const char* key) {
            auto st = g->prepare("SELECT value FROM settings WHERE key = ?1");
            st.bind_all(key);
            return st.step() ? st.text(0) : std::string("<none>");
        };
        EXPECT_EQ(value("ai_provider"), "openai_compatible");
        EXPECT_EQ(value("ai_use_official"), cs.expected_official);
        EXPECT_EQ(value("lang"), "zh");
    }
}

// Step 11 fails on the stray table, and init reports the database error. user_version stays 10, so
// the failed step left nothing behind, and once the table is dropped the next start completes to
// 15. rfind with position 0 checks the text only as a prefix.
TEST(Migrate, FailedStepRollsBackAndLaterStartResumes) {
    TempDir dir;
    {
        auto c = open_at(dir, 10);
        // A stray table in the way of step 11 makes it fail.
        c.exec("CREATE TABLE system_achievements (x)");
    }
    auto db = db::init_at(dir.path());
    ASSERT_FALSE(db);
    EXPECT_EQ(db.error().display().rfind("数据库错误: table system_achievements already exists", 0), 0u)
        << db.error().display();
    {
        auto c = sqlite::Connection::open((dir.path() / "tally.db").string());
        EXPECT_EQ(c.query_int("PRAGMA user_version"), 10);
        c.exec("DROP TABLE system_achievements");
    }
    auto again = db::init_at(dir.path());
    ASSERT_TRUE(again);
    EXPECT_EQ((*again)->lock()->query_int("PRAGMA user_version"), 15);
}

// A user_version above 15 is not migrated: the start succeeds and the rows are kept.
TEST(Migrate, NewerDatabaseIsLeftUntouched) {
    TempDir dir;
    {
        auto c = sqlite::Connection::open((dir.path() / "tally.db").string());
        c.exec("CREATE TABLE projects (id TEXT); INSERT INTO projects VALUES ('keep'); PRAGMA user_version = 16;");
    }
    auto db = db::init_at(dir.path());
    ASSERT_TRUE(db);
    auto g = (*db)->lock();
    EXPECT_EQ(g->query_int("PRAGMA user_version"), 16);
    EXPECT_EQ(g->query_int("SELECT COUNT(*) FROM projects"), 1);
}

// The first start seeds one default project and a second start adds none. After the table is
// emptied, the next start seeds a fresh project with a new id.
TEST(Init, SeedsOneDefaultProjectAndKeepsIt) {
    TempDir dir;
    std::string first_id;
    {
        auto db = db::init_at(dir.path());
        ASSERT_TRUE(db);
        auto g = (*db)->lock();
        auto st = g->prepare("SELECT id, name, icon, priority, status, is_default, created_at, updated_at FROM projects");
        ASSERT_TRUE(st.step());
        first_id = st.text("id");
        EXPECT_EQ(st.text("name"), "默认项目");
        EXPECT_EQ(st.text("icon"), "📁");
        EXPECT_EQ(st.integer("priority"), 50);
        EXPECT_EQ(st.integer("is_default"), 1);
        EXPECT_EQ(st.text("created_at"), st.text("updated_at"));
        EXPECT_FALSE(st.step());
    }
    {
        auto db = db::init_at(dir.path());
        ASSERT_TRUE(db);
        auto g = (*db)->lock();
        EXPECT_EQ(g->query_int("SELECT COUNT(*) FROM projects"), 1);
        g->exec("DELETE FROM projects");
    }
    auto db = db::init_at(dir.path());
    auto g = (*db)->lock();
    auto st = g->prepare("SELECT id FROM projects");
    ASSERT_TRUE(st.step());
    EXPECT_NE(st.text(0), first_id);
}

// The data folder and its logs folder are created 0700, and the database and its WAL file 0600.
// The WAL file must exist for its stat to succeed.
TEST(Init, FolderAndFilesArePrivate) {
    TempDir dir;
    auto data = dir.path() / "share" / "TallyLoom";
    auto db = db::init_at(data);
    ASSERT_TRUE(db);
    struct stat st {};
    ::stat(data.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ::stat((data / "logs").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ::stat((data / "tally.db").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((data / "tally.db-wal").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A plain file where the folder should be makes init fail with the folder error. Without HOME and
// XDG_DATA_HOME no data folder can be found, while XDG_DATA_HOME alone yields a subfolder of it.
TEST(Init, EnvironmentAndFolderErrors) {
    TempDir dir;
    std::ofstream(dir.path() / "TallyLoom") << "in the way";
    auto blocked = db::init_at(dir.path() / "TallyLoom");
    ASSERT_FALSE(blocked);
    EXPECT_EQ(blocked.error().display().rfind("创建数据目录失败: ", 0), 0u) << blocked.error().display();

    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    std::string xdg = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    ::unsetenv("HOME");
    ::unsetenv("XDG_DATA_HOME");
    auto none = db::data_dir();
    ::setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    auto from_xdg = db::data_dir();
    // The environment is restored before any ASSERT, since a failing ASSERT would leave the test
    // early and skip the restore.
    if (!home.empty()) ::setenv("HOME", home.c_str(), 1);
    if (!xdg.empty()) ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().display(), "无法解析应用数据目录: 无法解析系统数据目录");
    ASSERT_TRUE(from_xdg);
    EXPECT_EQ(*from_xdg, dir.path() / "TallyLoom");
}

// A guard released by an exception marks the database poisoned, and a later lock call throws
// Poisoned.
TEST(Db, HolderLeavingByExceptionPoisonsTheLock) {
    TempDir dir;
    auto db = db::init_at(dir.path());
    ASSERT_TRUE(db);
    try {
        auto g = (*db)->lock();
        throw std::runtime_error("boom");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE((*db)->poisoned());
    EXPECT_THROW((*db)->lock(), db::Poisoned);
}

}  // namespace
