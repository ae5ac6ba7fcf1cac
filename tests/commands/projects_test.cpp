/*
 * Exercises the project create, edit, delete, list and move commands on a test store. One fixture
 * helper ticks the clock before each creation so that created_at orders the projects. Another
 * plants task rows directly with check constraints suspended, so odd values and statuses can be
 * scored. Two readers give the names list_projects returns and a name:sort_order string read
 * straight from the table. Tests compare these views after each command to pin down trimming,
 * defaults, error precedence, score sums and neighbour exchange in sort order.
 */
#include <gtest/gtest.h>

#include "commands/projects/projects.hpp"
#include "commands/store.hpp"

namespace {

using namespace commands::projects;

class ProjectsTest : public testing_support::StoreTest {
protected:
    std::string make(const std::string& name) {
        // Ticking first gives each project its own created_at, which orders() relies on.
        tick();
        auto p = create_project(db(), {name, {}, {}});
        EXPECT_TRUE(p);
        return p->id;
    }
    void done_task(const std::string& project, const std::string& value, int score, const char* status = "done") {
        // The static counter keeps generated task ids distinct across calls, including calls from
        // different tests.
        static int n = 0;
        // The placeholder timestamps and any value or status text are accepted because check
        // constraints are off for this insert only.
        exec("PRAGMA ignore_check_constraints = ON; INSERT INTO tasks (id, project_id, name, value, score, status, "
             "created_at, updated_at, completed_at) VALUES ('t" + std::to_string(++n) + "', '" + project + "', 'n', '" +
             value + "', " + std::to_string(score) + ", '" + status + "', 'c', 'u', 'x'); "
             "PRAGMA ignore_check_constraints = OFF;");
    }
    std::vector<std::string> listed(bool include_archived) {
        std::vector<std::string> names;
        auto projects = list_projects(db(), include_archived);
        for (const auto& p : projects.value()) names.push_back(p.name);
        return names;
    }
    // name:sort_order of every project, in id-independent creation order.
    std::string orders() {
        auto g = db().lock();
        // Ordering by created_at, then id, keeps the row order fixed, so moves show up only as
        // changed numbers.
        auto st = g->prepare("SELECT name, sort_order FROM projects ORDER BY created_at, id");
        std::string out;
        while (st.step()) out += st.text(0) + ":" + st.text(1) + " ";
        return out;
    }
};

TEST_F(ProjectsTest, CreateAndEdit) {
    // The name is trimmed, tab included. An absent icon and description become the folder icon and
    // an empty text, and the project takes sort order 1 after the default project's 0.
    auto p = create_project(db(), {"  Alpha \t", {}, {}});
    ASSERT_TRUE(p);
    EXPECT_EQ(p->name, "Alpha");
    EXPECT_EQ(p->icon, "📁");
    EXPECT_EQ(p->description, "");
    EXPECT_EQ(p->priority, 50);
    EXPECT_EQ(p->status, ProjectStatus::Active);
    EXPECT_FALSE(p->is_default);
    EXPECT_EQ(scalar("SELECT sort_order FROM projects WHERE id = '" + p->id + "'"), "1");
    json::Json j = to_json(*p);
    // The JSON uses camelCase keys in a fixed order, null for unset stamps and a floating-point
    // totalScore.
    EXPECT_EQ(j.dump(), R"({"id":")" + p->id +
                            R"(","name":"Alpha","icon":"📁","description":"","priority":50,"status":"active",)"
                            R"("isDefault":false,"isCore":false,"createdAt":"2025-03-07T09:00:00+08:00",)"
                            R"("updatedAt":"2025-03-07T09:00:00+08:00","launchedAt":null,"archivedAt":null,)"
                            R"("archivedFromStatus":null,"totalScore":0.0})");

    // An explicitly empty icon is kept empty, and the description is stored without trimming.
    auto empty_icon = create_project(db(), {"B", std::string(""), std::string(" d ")});
    EXPECT_EQ(empty_icon->icon, "");
    EXPECT_EQ(empty_icon->description, " d ");
    // A name made only of an ASCII space and an ideographic space counts as empty, so trimming
    // covers that character too.
    EXPECT_EQ(create_project(db(), {" \u3000", {}, {}}).error().display(), "项目名称不能为空");

    tick();
    // A single done important task with score 2 gives the edited record a total of 3.0.
    done_task(p->id, "important", 2);
    auto edited = update_project(db(), p->id, {" Beta ", std::string("🚀"), std::string("about")});
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->name, "Beta");
    EXPECT_EQ(edited->icon, "🚀");
    EXPECT_EQ(edited->total_score, 3.0);
    // The one tick before the edit makes updated_at one second later than creation.
    EXPECT_EQ(edited->updated_at, "2025-03-07T09:00:01+08:00");
    // Absent description and icon keep the stored ones; an empty text clears.
    edited = update_project(db(), p->id, {"Beta", {}, {}});
    EXPECT_EQ(edited->icon, "🚀");
    EXPECT_EQ(edited->description, "about");
    edited = update_project(db(), p->id, {"Beta", {}, std::string("")});
    EXPECT_EQ(edited->description, "");
}

TEST_F(ProjectsTest, EditAndDeleteErrors) {
    std::string busy = make("Busy");
    std::string archived = make("Old");
    ASSERT_TRUE(archive_project(db(), archived));
    done_task(busy, "normal", 1);
    struct Case {
        std::string id;
        std::string name;
        const char* update_error;
        const char* delete_error;
    };
    // The missing id with a blank name shows that update checks the name before the lookup. The
    // archived and busy rows show which check refuses each command: busy can be edited but not
    // deleted while it holds a task.
    const Case cases[] = {
        {"missing", " ", "项目名称不能为空", "项目不存在"},
        {"missing", "n", "项目不存在", "项目不存在"},
        {archived, "n", "已归档项目不可修改，请先重新激活", "已归档项目不可修改，请先重新激活"},
        {busy, "n", nullptr, "项目内存在任务，无法删除（请先删除或移出全部任务）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        auto u = update_project(db(), c.id, {c.name, {}, {}});
        if (c.update_error) EXPECT_EQ(u.error().display(), c.update_error);
        else EXPECT_TRUE(u);
        EXPECT_EQ(delete_project(db(), c.id).error().display(), c.delete_error);
    }
    // The default project holds no tasks, so it can be deleted.
    EXPECT_TRUE(delete_project(db(), default_id()));
    // Busy is now the only project not archived: the last-project rule wins.
    EXPECT_EQ(delete_project(db(), busy).error().display(), "项目列表至少保留一个项目，无法删除最后一个项目");
    // Only Busy and the archived project remain, confirming that the refused deletes removed
    // nothing.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM projects"), "2");
}

TEST_F(ProjectsTest, DeleteRefusedByReviewLogsChangesNothing) {
    std::string p = make("Reviewed");
    // An ai_logs row pointing at the project makes the delete fail on the foreign key, with the
    // database text in the error.
    exec("INSERT INTO ai_logs (project_id, log_date, file_path, created_at) VALUES ('" + p + "', 'd', 'f', 'c')");
    auto r = delete_project(db(), p);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), "数据库错误: FOREIGN KEY constraint failed");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM projects"), "2");
}

TEST_F(ProjectsTest, ListPutsCoreFirstAndSumsDoneTasks) {
    std::string a = make("A");
    std::string b = make("B");
    make("C");
    ASSERT_TRUE(set_core_project(app(), db(), b, true));
    ASSERT_TRUE(archive_project(db(), b));
    // Without archived rows the list follows sort order; with them, the archived core project B
    // comes first.
    EXPECT_EQ(listed(false), (std::vector<std::string>{"默认项目", "A", "C"}));
    EXPECT_EQ(listed(true), (std::vector<std::string>{"B", "默认项目", "A", "C"}));

    // Project a gets tasks of each value, one with an unrecognised value, and one pending task.
    // Normal 3 plus important 2 weighted to 3 make 6 of its 8, so the other three rows add 2. B's
    // single important task of score 1 gives 1.5.
    done_task(a, "normal", 3);
    done_task(a, "important", 2);
    done_task(a, "critical", 1);
    done_task(a, "bogus", 5);
    done_task(a, "critical", 10, "pending");
    done_task(b, "important", 1);
    auto all = list_projects(db(), true).value();
    // all follows list order: archived core B, then the default project, then a.
    EXPECT_EQ(all[0].total_score, 1.5);
    EXPECT_EQ(all[1].total_score, 0.0);
    EXPECT_EQ(all[2].total_score, 8.0);
    auto g = db().lock();
    // project_total, called on a locked connection, gives the same 8 as the listing.
    EXPECT_EQ(project_total(g.conn(), a), 8.0);
}

TEST_F(ProjectsTest, MoveExchangesNeighboursAndRenumbers) {
    std::string a = make("A");
    std::string b = make("B");
    std::string c = make("C");
    std::string old = make("Old");
    ASSERT_TRUE(archive_project(db(), old));
    // The archived project gets a gap in sort order to show it is skipped as a neighbour yet still
    // counted for the next new project.
    exec("UPDATE projects SET sort_order = 7 WHERE id = '" + old + "'");
    EXPECT_EQ(orders(), "默认项目:0 A:1 B:2 C:3 Old:7 ");

    struct Case {
        std::string id;
        const char* direction;
        const char* error;
        const char* orders;
    };
    // A move exchanges sort_order with the nearest non-archived project in the chosen direction.
    // The first project moving up and the last non-archived one moving down succeed without
    // writing. Directions match exactly, with no case folding or trimming, and are checked before
    // the id; archived and unknown ids both give not found.
    const Case cases[] = {
        {default_id(), "up", nullptr, "默认项目:0 A:1 B:2 C:3 Old:7 "},  // first up: nothing written
        {c, "down", nullptr, "默认项目:0 A:1 B:2 C:3 Old:7 "},
        {c, "up", nullptr, "默认项目:0 A:1 B:3 C:2 Old:7 "},
        {default_id(), "down", nullptr, "默认项目:1 A:0 B:3 C:2 Old:7 "},
        {a, "Up", "无效的移动方向（仅支持 up / down）", "默认项目:1 A:0 B:3 C:2 Old:7 "},
        {a, " up", "无效的移动方向（仅支持 up / down）", "默认项目:1 A:0 B:3 C:2 Old:7 "},
        {"missing", "sideways", "无效的移动方向（仅支持 up / down）", "默认项目:1 A:0 B:3 C:2 Old:7 "},
        {old, "up", "项目不存在", "默认项目:1 A:0 B:3 C:2 Old:7 "},
        {"missing", "up", "项目不存在", "默认项目:1 A:0 B:3 C:2 Old:7 "},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.direction) + " " + k.orders);
        auto r = move_project(db(), k.id, k.direction);
        if (k.error) EXPECT_EQ(r.error().display(), k.error);
        else EXPECT_TRUE(r);
        EXPECT_EQ(orders(), k.orders);
    }
    // The next project goes after every row, archived ones included.
    make("New");
    // New takes 8, one past the archived row's 7, so the next number is taken over every row.
    EXPECT_EQ(scalar("SELECT sort_order FROM projects WHERE name = 'New'"), "8");
}

// Moving works on sort_order alone, so the core project keeps heading the list however the numbers
// change.
TEST_F(ProjectsTest, MoveIgnoresTheCoreMark) {
    std::string a = make("A");
    std::string b = make("B");
    ASSERT_TRUE(set_core_project(app(), db(), b, true));
    // Listed: B (core), 默认项目, A. A's sort-order neighbour is 默认项目, not B.
    EXPECT_EQ(listed(false), (std::vector<std::string>{"B", "默认项目", "A"}));
    ASSERT_TRUE(move_project(db(), default_id(), "up"));  // first in sort order: nothing moves
    EXPECT_EQ(listed(false), (std::vector<std::string>{"B", "默认项目", "A"}));
    // B is last in sort order at 2, so moving up exchanges it with A at 1.
    ASSERT_TRUE(move_project(db(), b, "up"));  // exchanged with A in sort order
    EXPECT_EQ(orders(), "默认项目:0 A:2 B:1 ");
    EXPECT_EQ(listed(false), (std::vector<std::string>{"B", "默认项目", "A"}));
    // A, now at 2 and last, moves up past B, and the original numbers return.
    ASSERT_TRUE(move_project(db(), a, "up"));
    EXPECT_EQ(orders(), "默认项目:0 A:1 B:2 ");
    EXPECT_EQ(listed(false), (std::vector<std::string>{"B", "默认项目", "A"}));
}

}  // namespace
