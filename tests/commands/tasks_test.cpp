/*
 * Exercises the task commands against a real store: creating, updating, toggling completion,
 * deleting and listing tasks. Each case checks the stored fields, the exact error text and the
 * order the checks run in. Projects are made through the project commands, while rows the commands
 * would refuse, such as a task inside an archived project or a value that cannot be read, are
 * written with raw SQL. The pinned clock is moved with tick so timestamps can be compared exactly.
 */
#include <gtest/gtest.h>

#include "commands/projects/projects.hpp"
#include "commands/tasks/tasks.hpp"
#include "commands/store.hpp"

namespace {

using namespace commands::tasks;
using scoring::TaskValue;

class TasksTest : public testing_support::StoreTest {
protected:
    // Sets only project, name, value and score; the description keeps the input type's default.
    CreateTaskInput input(std::string project, std::string name = "Write", TaskValue v = TaskValue::Normal,
                          int64_t score = 1) {
        CreateTaskInput in;
        in.project_id = std::move(project);
        in.name = std::move(name);
        in.value = v;
        in.score = score;
        return in;
    }
    // Creates a task and records a test failure carrying the error text if the command refuses it.
    Task make(const std::string& project, const std::string& name = "Write", TaskValue v = TaskValue::Normal,
              int64_t score = 1) {
        auto t = create_task(db(), input(project, name, v, score));
        EXPECT_TRUE(t) << (t ? "" : t.error().display());
        return t.value();
    }
    // Creates a project with the given name and two empty fields, and returns its id.
    std::string project(const std::string& name) {
        return commands::projects::create_project(db(), {name, {}, {}})->id;
    }
    std::string archived_project(const std::string& name) {
        std::string id = project(name);
        EXPECT_TRUE(commands::projects::archive_project(db(), id));
        return id;
    }
};

// The name loses leading and trailing white space, including U+3000, while the description is
// stored exactly as given. actualScore is the score times the value's multiplier: 3 × 1.5 for
// important gives 4.5, and 1 × 1.0 still dumps as 1.0.
TEST_F(TasksTest, CreateStoresTrimmedNameAndReturnsPendingRecord) {
    auto in = input(default_id(), " \u3000 Write report  ", TaskValue::Important, 3);
    in.description = "  keep blanks ";
    auto t = create_task(db(), in);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->name, "Write report");
    EXPECT_EQ(t->description, "  keep blanks ");
    EXPECT_EQ(t->status, TaskStatus::Pending);
    EXPECT_FALSE(t->completed_at);
    EXPECT_EQ(t->created_at, "2025-03-07T09:00:00+08:00");
    EXPECT_EQ(t->updated_at, t->created_at);

    json::Json j = to_json(*t);
    std::vector<std::string> keys;
    for (auto& [k, v] : j.items()) keys.push_back(k);
    // The JSON keys must appear in exactly this order.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "projectId", "name", "description", "value", "score", "status",
                                              "createdAt", "updatedAt", "completedAt", "actualScore"}));
    EXPECT_EQ(json::dump(j["actualScore"]), "4.5");
    EXPECT_TRUE(j["completedAt"].is_null());

    auto plain = create_task(db(), input(default_id(), "x", TaskValue::Normal, 1));
    EXPECT_EQ(plain->description, "");
    EXPECT_EQ(json::dump(to_json(*plain)["actualScore"]), "1.0");
}

// Cases run from the earliest check to the latest. A blank name is reported before a bad score,
// and both come before the project lookup, which fails for "nope". An archived project then fails
// the status check. Only the launched project succeeds, so exactly one row remains.
TEST_F(TasksTest, CreateErrors) {
    std::string archived = archived_project("Old");
    std::string live = project("Live");
    ASSERT_TRUE(commands::projects::launch_project(app(), db(), live, std::nullopt));
    struct Case {
        std::string project;
        std::string name;
        int64_t score;
        const char* error;  // nullptr: succeeds
    };
    const Case cases[] = {
        {"nope", "  ", 0, "任务名称不能为空"},
        {"nope", "ok", 0, "分数必须是正整数"},
        {"nope", "ok", -5, "分数必须是正整数"},
        {"nope", "ok", 1, "项目不存在"},
        {archived, "ok", 1, "目标项目必须处于进行中状态才能添加任务"},
        {live, "ok", 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " " + std::to_string(c.score));
        auto r = create_task(db(), input(c.project, c.name, TaskValue::Normal, c.score));
        if (c.error) {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().display(), c.error);
        } else {
            EXPECT_TRUE(r);
        }
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM tasks"), "1");
}

// Update checks the name, then the score, then that the task exists, then the target project,
// which must exist and not be archived. The project the task currently sits in is never checked,
// so a task can still be moved out of an archived project. Critical doubles the score, and tick
// before each case makes updated_at differ from created_at.
TEST_F(TasksTest, UpdateChecksOnlyTheTargetProject) {
    std::string other = project("Other");
    std::string archived = archived_project("Old");
    Task t = make(default_id());
    // Written directly because create_task refuses archived projects. The row sets no description,
    // yet it is expected back as an empty string.
    exec("INSERT INTO tasks (id, project_id, name, value, score, status, created_at, updated_at) VALUES "
         "('in-archive', '" + archived + "', 'old', 'normal', 1, 'pending', 'a', 'a')");
    struct Case {
        std::string id;
        std::string project;
        std::string name;
        int64_t score;
        const char* error;
    };
    const Case cases[] = {
        {"missing", "missing", " ", 1, "任务名称不能为空"},
        {"missing", "missing", "n", 0, "分数必须是正整数"},
        {"missing", "missing", "n", 1, "任务不存在"},
        {t.id, "missing", "n", 1, "项目不存在"},
        {t.id, archived, "n", 1, "项目已归档，无法修改其任务"},
        {"in-archive", archived, "n", 1, "项目已归档，无法修改其任务"},
        {"in-archive", other, "moved out", 1, nullptr},
        {t.id, other, "moved", 2, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id + " -> " + c.project);
        tick();
        UpdateTaskInput in;
        in.project_id = c.project;
        in.name = c.name;
        in.score = c.score;
        in.value = TaskValue::Critical;
        auto r = update_task(db(), c.id, in);
        if (c.error) {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().display(), c.error);
            continue;
        }
        ASSERT_TRUE(r) << r.error().display();
        EXPECT_EQ(r->project_id, other);
        EXPECT_EQ(r->name, c.name);
        EXPECT_EQ(r->actual_score, 2.0 * c.score);
        EXPECT_EQ(r->description, "");
        EXPECT_EQ(r->status, TaskStatus::Pending);
        EXPECT_NE(r->updated_at, r->created_at);
    }
}

TEST_F(TasksTest, MovingIntoAnotherProjectNeedsItTaskable) {
    // A project whose status is none of the known texts counts as not taskable.
    std::string odd = project("Odd");
    exec("PRAGMA ignore_check_constraints = ON; UPDATE projects SET status = 'paused' WHERE id = '" + odd +
         "'; PRAGMA ignore_check_constraints = OFF;");
    Task t = make(default_id());
    UpdateTaskInput in;
    in.project_id = odd;
    in.name = "n";
    in.score = 1;
    auto r = update_task(db(), t.id, in);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), "目标项目必须处于进行中状态才能添加任务");
}

// Marking a task done stamps completed_at with the current time every time, even when it is
// already done, and sets updated_at to the same text. Marking it pending clears completed_at and
// only moves updated_at. Each tick(60) adds one minute to the 09:00 start.
TEST_F(TasksTest, ToggleStampsCompletionAndKeepsArchivedTasksFrozen) {
    Task t = make(default_id());
    tick(60);
    auto done = toggle_task_done(app(), db(), t.id, true);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->status, TaskStatus::Done);
    EXPECT_EQ(done->completed_at, "2025-03-07T09:01:00+08:00");
    EXPECT_EQ(done->updated_at, *done->completed_at);

    tick(60);  // done again: the completion time moves on
    done = toggle_task_done(app(), db(), t.id, true);
    EXPECT_EQ(done->completed_at, "2025-03-07T09:02:00+08:00");

    tick(60);
    auto pending = toggle_task_done(app(), db(), t.id, false);
    EXPECT_EQ(pending->status, TaskStatus::Pending);
    EXPECT_FALSE(pending->completed_at);
    EXPECT_EQ(pending->updated_at, "2025-03-07T09:03:00+08:00");
    tick(60);  // pending again: only updated_at changes
    pending = toggle_task_done(app(), db(), t.id, false);
    EXPECT_EQ(pending->updated_at, "2025-03-07T09:04:00+08:00");

    auto missing = toggle_task_done(app(), db(), "missing", true);
    EXPECT_EQ(missing.error().display(), "任务不存在");

    // Once the project is archived, both toggling and deleting are refused and the stored row is
    // left unchanged.
    ASSERT_TRUE(commands::projects::archive_project(db(), default_id()));
    std::string before = scalar("SELECT updated_at FROM tasks");
    EXPECT_EQ(toggle_task_done(app(), db(), t.id, true).error().display(), "项目已归档，无法修改其任务");
    EXPECT_EQ(delete_task(db(), t.id).error().display(), "项目已归档，无法修改其任务");
    EXPECT_EQ(scalar("SELECT updated_at FROM tasks"), before);
}

TEST_F(TasksTest, Delete) {
    Task t = make(default_id());
    EXPECT_TRUE(delete_task(db(), t.id));
    // A second delete of the same id reports the task as missing.
    EXPECT_EQ(delete_task(db(), t.id).error().display(), "任务不存在");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM tasks"), "0");
}

// Tasks from every project, archived ones included, come back newest first by the text of
// updated_at. a and b share a stamp, and a is expected ahead of b. Each row carries its project's
// name and icon, and projectIcon is the last JSON key.
TEST_F(TasksTest, ListOrdersByUpdateTextAndCarriesProjectFields) {
    std::string other = project("Other");
    exec("UPDATE projects SET icon = 'data:image/png;base64,AAAA' WHERE id = '" + other + "'");
    std::string archived = archived_project("Old");
    auto insert = [&](const std::string& id, const std::string& project, const std::string& updated) {
        exec("INSERT INTO tasks (id, project_id, name, value, score, status, created_at, updated_at) VALUES ('" + id +
             "', '" + project + "', 'n', 'normal', 1, 'pending', 'c', '" + updated + "')");
    };
    insert("b", default_id(), "2025-03-07T10:00:00+08:00");
    insert("a", other, "2025-03-07T10:00:00+08:00");
    insert("c", archived, "2025-03-07T09:00:00+08:00");
    // Under another offset the instant is later, but the text sorts first.
    insert("d", other, "2025-03-07T03:00:00+00:00");
    insert("e", default_id(), "2025-03-07T11:00:00+08:00");

    auto all = list_tasks(db(), std::nullopt);
    ASSERT_TRUE(all);
    std::vector<std::string> ids;
    for (const auto& t : *all) ids.push_back(t.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"e", "a", "b", "c", "d"}));
    EXPECT_EQ(all->at(1).project_name, "Other");
    EXPECT_EQ(all->at(1).project_icon, "data:image/png;base64,AAAA");
    json::Json j = to_json(all->at(1));
    EXPECT_EQ(std::prev(j.end()).key(), "projectIcon");

    // Filtering by project returns only that project's tasks; an unknown id gives an empty list,
    // not an error.
    EXPECT_EQ(list_tasks(db(), archived)->size(), 1u);
    EXPECT_EQ(list_tasks(db(), std::string("missing"))->size(), 0u);
}

// Value texts are parsed exactly, so a stored 'Normal' cannot be read. Listing, deleting and
// toggling all fail with the same database error, and the row stays pending. The lock is not
// poisoned, so the failure comes back as an error value rather than as an exception escaping a
// lock holder.
TEST_F(TasksTest, UnknownValueTextRefusesTheRow) {
    Task t = make(default_id());
    exec("PRAGMA ignore_check_constraints = ON; UPDATE tasks SET value = 'Normal'; "
         "PRAGMA ignore_check_constraints = OFF;");
    const char* want = "数据库错误: Query is not read-only";
    EXPECT_EQ(list_tasks(db(), std::nullopt).error().display(), want);
    EXPECT_EQ(delete_task(db(), t.id).error().display(), want);
    EXPECT_EQ(toggle_task_done(app(), db(), t.id, true).error().display(), want);
    EXPECT_EQ(scalar("SELECT status FROM tasks"), "pending");
    EXPECT_FALSE(db().poisoned());
}

}  // namespace
