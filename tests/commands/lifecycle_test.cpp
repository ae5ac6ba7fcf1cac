/*
 * Drives the project lifecycle commands against a test store and checks both the records they
 * return and the rows they leave behind. The fixture creates a project and walks it into a
 * starting status through the same launch and archive commands. It then moves the clock on, so any
 * later write shows as a changed updated_at. The table-driven transition test relies on that gap
 * to tell writes from no-ops. The other tests cover date normalisation, the order of checks,
 * stamped times and the single core project rule.
 */
#include <gtest/gtest.h>

#include "commands/projects/projects.hpp"
#include "commands/store.hpp"

namespace {

using namespace commands::projects;

class LifecycleTest : public testing_support::StoreTest {
protected:
    // Only the name is given; icon and description stay absent so creation applies its defaults.
    std::string make(const std::string& name) { return create_project(db(), {name, {}, {}})->id; }
    // Brings a fresh project into a status through the commands themselves.
    std::string in_status(const std::string& status) {
        std::string id = make("P-" + status);
        // The archived-from-live start needs a launch before the archive, so that the remembered
        // status is live rather than active.
        if (status == "live" || status == "archived-from-live") {
            EXPECT_TRUE(launch_project(app(), db(), id, std::string("2024-01-02")));
        }
        // Any status beginning with archived is reached by archiving last, after the optional
        // launch.
        if (status.rfind("archived", 0) == 0) {
            EXPECT_TRUE(archive_project(db(), id));
        }
        // Moving the clock on 60 seconds makes every later write produce a different updated_at,
        // which is how the transition test detects whether a command wrote.
        tick(60);
        return id;
    }
};

TEST_F(LifecycleTest, LaunchDateIsCheckedAndStoredInCanonicalForm) {
    // Each pair maps raw input to the expected stored text, or to nullptr where the input must be
    // refused. Outer spaces, spaces after the hyphens and a leading plus sign are tolerated. Short
    // parts are zero-padded to a four-digit year and two-digit month and day, and leap days are
    // checked per year. Trailing text, other separators, a time part, blank input, and oversized
    // or out-of-range parts are refused.
    const std::pair<const char*, const char*> cases[] = {
        {"2025-03-07", "2025-03-07"}, {"  2025-3-7 ", "2025-03-07"}, {"2025- 3- 7", "2025-03-07"},
        {"2024-02-29", "2024-02-29"}, {"25-03-07", "0025-03-07"},    {"+2025-03-07", "2025-03-07"},
        {"2025-02-30", nullptr},      {"2023-02-29", nullptr},       {"2025-03-07x", nullptr},
        {"2025-03-07 10:00", nullptr}, {"", nullptr},                {"   ", nullptr},
        {"2025/03/07", nullptr},      {"12025-01-01", nullptr},      {"2025-003-07", nullptr},
        {"2025-13-01", nullptr},      {"2025-03-", nullptr},
    };
    for (auto [text, want] : cases) {
        SCOPED_TRACE(text);
        auto got = normalise_launch_date(text);
        if (want) EXPECT_EQ(got, want);
        else EXPECT_FALSE(got);
    }
}

TEST_F(LifecycleTest, Transitions) {
    struct Case {
        const char* command;
        const char* from;
        const char* error;  // nullptr: succeeds
        const char* status;
        // True when the command must change updated_at, that is, actually write; idempotent calls
        // such as launching a live project succeed without writing.
        bool written;
    };
    const Case cases[] = {
        {"launch", "active", nullptr, "live", true},
        {"launch", "live", nullptr, "live", false},
        {"launch", "archived", "已归档项目不可修改，请先重新激活", "archived", false},
        {"unlaunch", "active", nullptr, "active", false},
        {"unlaunch", "live", nullptr, "active", true},
        {"unlaunch", "archived", "已归档项目不可修改，请先重新激活", "archived", false},
        {"archive", "active", nullptr, "archived", true},
        {"archive", "live", nullptr, "archived", true},
        {"archive", "archived", nullptr, "archived", false},
        {"reactivate", "active", nullptr, "active", false},
        {"reactivate", "live", nullptr, "live", false},
        {"reactivate", "archived", nullptr, "active", true},
        {"reactivate", "archived-from-live", nullptr, "live", true},
        {"set_launch_date", "active", "仅已上线项目可修改上线日期", "active", false},
        {"set_launch_date", "live", nullptr, "live", true},
        {"set_launch_date", "archived", "已归档项目不可修改，请先重新激活", "archived", false},
        {"core", "active", nullptr, "active", true},
        {"core", "live", nullptr, "live", true},
        {"core", "archived", "已归档项目不可修改，请先重新激活", "archived", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " from " + c.from);
        std::string id = in_status(c.from);
        // Captured before the command so the written flag and the launch-date checks can compare
        // against the previous row.
        std::string before_updated = scalar("SELECT updated_at FROM projects WHERE id = '" + id + "'");
        std::string before_launch = scalar("SELECT launched_at FROM projects WHERE id = '" + id + "'");
        std::string cmd = c.command;
        ProjectResult r = cmd == "launch"            ? launch_project(app(), db(), id, std::string("2025-01-01"))
                          : cmd == "unlaunch"        ? unlaunch_project(db(), id)
                          : cmd == "archive"         ? archive_project(db(), id)
                          : cmd == "reactivate"      ? reactivate_project(db(), id)
                          : cmd == "set_launch_date" ? set_launch_date(db(), id, "2025-1-5")
                                                     : set_core_project(app(), db(), id, true);
        if (c.error) {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().display(), c.error);
        } else {
            ASSERT_TRUE(r) << r.error().display();
            EXPECT_EQ(status_text(r->status), c.status);
            EXPECT_EQ(r->updated_at != before_updated, c.written);
        }
        // The stored status column is checked as well as the returned record; the expected texts
        // carry no hyphen, so find gives npos and the whole text is compared.
        EXPECT_EQ(scalar("SELECT status FROM projects WHERE id = '" + id + "'"),
                  std::string(c.status).substr(0, std::string(c.status).find('-')));
        // Only one project may be core, so a successful mark is undone here or the next core case
        // would be refused because a core project already exists.
        if (cmd == "core" && !c.error) {
            ASSERT_TRUE(set_core_project(app(), db(), id, false));
        }
        // What each transition does to the launch date.
        std::string launch = scalar("SELECT launched_at FROM projects WHERE id = '" + id + "'");
        // A failed or no-op command leaves the launch date as it was. Unlaunch clears it,
        // set_launch_date stores the zero-padded form of its input, and archive, reactivate and
        // core keep it.
        if (c.error || !c.written) EXPECT_EQ(launch, before_launch);
        else if (cmd == "launch") EXPECT_EQ(launch, "2025-01-01");
        else if (cmd == "unlaunch") EXPECT_EQ(launch, "");
        else if (cmd == "set_launch_date") EXPECT_EQ(launch, "2025-01-05");
        else EXPECT_EQ(launch, before_launch);
    }
}

TEST_F(LifecycleTest, LaunchWithoutDateUsesTheTimeStampAndArchiveRemembersTheStatus) {
    std::string id = make("P");
    tick(5);
    // With no date given, the launch stamps the current clock time, five seconds past the
    // fixture's start, and uses that same stamp for updated_at.
    auto r = launch_project(app(), db(), id, std::nullopt);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->launched_at, "2025-03-07T09:00:05+08:00");
    EXPECT_EQ(r->updated_at, *r->launched_at);

    tick(5);
    // Archiving records when it happened and which status it came from, and leaves the launch
    // stamp alone; reactivating returns to that remembered status and clears both archive fields.
    r = archive_project(db(), id);
    EXPECT_EQ(r->archived_at, "2025-03-07T09:00:10+08:00");
    EXPECT_EQ(r->archived_from_status, "live");
    EXPECT_EQ(r->launched_at, "2025-03-07T09:00:05+08:00");
    r = reactivate_project(db(), id);
    EXPECT_EQ(r->status, ProjectStatus::Live);
    EXPECT_FALSE(r->archived_at);
    EXPECT_FALSE(r->archived_from_status);
    EXPECT_EQ(r->launched_at, "2025-03-07T09:00:05+08:00");

    // An unrecognised remembered status returns to active.
    ASSERT_TRUE(archive_project(db(), id));
    // Check constraints are off only for this write, so a remembered status the column would
    // refuse can be planted.
    exec("PRAGMA ignore_check_constraints = ON; UPDATE projects SET archived_from_status = 'completed'; "
         "PRAGMA ignore_check_constraints = OFF;");
    EXPECT_EQ(reactivate_project(db(), id)->status, ProjectStatus::Active);
}

// Each call pairs a bad date with an id that would also fail, so the date error proves the date is
// checked first. The project held in live is archived by now, so the date error also comes before
// the archived error.
TEST_F(LifecycleTest, DateErrorsComeBeforeTheLookup) {
    std::string live = make("Live");
    ASSERT_TRUE(launch_project(app(), db(), live, std::nullopt));
    ASSERT_TRUE(archive_project(db(), live));
    const char* bad = "上线日期格式无效（应为 YYYY-MM-DD）";
    EXPECT_EQ(launch_project(app(), db(), "missing", std::string(" ")).error().display(), bad);
    EXPECT_EQ(launch_project(app(), db(), live, std::string("2025-02-30")).error().display(), bad);
    // The trailing space is trimmed, so this date is valid and the lookup is what fails.
    EXPECT_EQ(set_launch_date(db(), "missing", "2025-03-07 ").error().display(), "项目不存在");
    EXPECT_EQ(set_launch_date(db(), live, "x").error().display(), bad);
    EXPECT_EQ(unlaunch_project(db(), "missing").error().display(), "项目不存在");
    EXPECT_EQ(set_core_project(app(), db(), "missing", false).error().display(), "项目不存在");
}

// The core mark survives archiving and still blocks marking another project, while the archived
// project itself cannot be unmarked until it is reactivated.
TEST_F(LifecycleTest, OneCoreProjectEvenWhenArchived) {
    std::string a = make("Alpha");
    std::string b = make("Beta");
    ASSERT_TRUE(set_core_project(app(), db(), a, true));
    ASSERT_TRUE(set_core_project(app(), db(), a, true));  // again: allowed
    ASSERT_TRUE(archive_project(db(), a));
    EXPECT_TRUE(get_project(db().lock().conn(), a)->is_core);
    EXPECT_EQ(set_core_project(app(), db(), b, true).error().display(),
              "已存在核心项目「Alpha」，请先取消该项目的核心标记");
    EXPECT_EQ(set_core_project(app(), db(), a, false).error().display(), "已归档项目不可修改，请先重新激活");
    ASSERT_TRUE(reactivate_project(db(), a));
    auto unmarked = set_core_project(app(), db(), a, false);
    ASSERT_TRUE(unmarked);
    EXPECT_FALSE(unmarked->is_core);
    auto marked = set_core_project(app(), db(), b, true);
    ASSERT_TRUE(marked);
    EXPECT_TRUE(marked->is_core);
    // Unmarking a project that is not core still writes.
    EXPECT_TRUE(set_core_project(app(), db(), a, false));
}

}  // namespace
