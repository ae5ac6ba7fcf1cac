/*
 * Tests get_project_detail and its JSON on the store's default project. It covers an empty
 * project, an unknown id, and the split of tasks into pending ones and done ones grouped by
 * completion day.
 */
#include <gtest/gtest.h>

#include "commands/projects/projects.hpp"
#include "commands/store.hpp"

namespace {

using namespace commands::projects;

class DetailTest : public testing_support::StoreTest {
protected:
    // Builds the row by string concatenation, and a nullptr completion stores NULL. Every task
    // goes to the default project.
    void task(const std::string& id, const std::string& value, int score, const char* status, const std::string& created,
              const char* completed) {
        exec("INSERT INTO tasks (id, project_id, name, value, score, status, created_at, updated_at, completed_at) "
             "VALUES ('" + id + "', '" + default_id() + "', 'n', '" + value + "', " + std::to_string(score) + ", '" +
             status + "', '" + created + "', 'u', " + (completed ? "'" + std::string(completed) + "'" : "NULL") +
             ")");
    }
};

TEST_F(DetailTest, EmptyProjectAndUnknownId) {
    auto d = get_project_detail(db(), default_id());
    ASSERT_TRUE(d);
    // Compares from totalScore to the end of the dump: totalScore prints as 0.0 and both lists are
    // empty arrays.
    EXPECT_EQ(json::dump(to_json(*d)).substr(json::dump(to_json(*d)).find("\"totalScore\"")),
              R"("totalScore":0.0},"pendingTasks":[],"doneGroups":[]})");
    // An unknown id is an error rather than an empty detail.
    EXPECT_EQ(get_project_detail(db(), "missing").error().display(), "项目不存在");
}

TEST_F(DetailTest, GroupsDoneTasksByDayNewestFirst) {
    task("n1", "normal", 2, "done", "2025-03-01T08:00:00+08:00", "2025-03-05T09:00:00+08:00");
    task("i1", "important", 2, "done", "2025-03-01T08:00:00+08:00", "2025-03-05T18:00:00+08:00");
    task("c1", "critical", 1, "done", "2025-03-01T08:00:00+08:00", "2025-03-05T12:00:00+08:00");
    task("old", "normal", 4, "done", "2025-03-01T08:00:00+08:00", "2025-03-02T12:00:00+08:00");
    task("p1", "critical", 3, "pending", "2025-03-06T08:00:00+08:00", nullptr);
    task("p2", "normal", 1, "pending", "2025-03-01T07:00:00+08:00", nullptr);
    // Imported: done without a completion time, sorted by its creation time.
    task("imp", "normal", 1, "done", "2025-03-04T08:00:00+08:00", nullptr);

    auto d = get_project_detail(db(), default_id());
    ASSERT_TRUE(d);
    // The total of 12 weights the done tasks by value: n1 2, i1 2×1.5 = 3, c1 1×2 = 2, old 4 and
    // imp 1. Pending tasks are left out.
    EXPECT_EQ(d->project.total_score, 12.0);
    ASSERT_EQ(d->pending_tasks.size(), 2u);
    EXPECT_EQ(d->pending_tasks[0].id, "p1");
    EXPECT_EQ(d->pending_tasks[1].id, "p2");

    std::vector<std::string> groups;
    for (const auto& g : d->done_groups) {
        std::string ids;
        for (const auto& t : g.tasks) ids += t.id + ",";
        groups.push_back(g.date + "=" + ids + std::to_string(g.score));
    }
    // Groups run newest day first, and within a day tasks run newest completion first (18:00,
    // 12:00, 09:00). The untimed imp forms a group with an empty date, placed by its creation day
    // 03-04 between 03-05 and 03-02. The 03-05 group scores 3+2+2 = 7.
    EXPECT_EQ(groups, (std::vector<std::string>{"2025-03-05=i1,c1,n1,7.000000", "=imp,1.000000",
                                                "2025-03-02=old,4.000000"}));
    json::Json j = to_json(*d);
    // A whole score still dumps with a decimal point.
    EXPECT_EQ(json::dump(j["doneGroups"][0]["score"]), "7.0");
    // Tasks inside a project's own detail omit projectName.
    EXPECT_FALSE(j["pendingTasks"][0].contains("projectName"));
}

}  // namespace
