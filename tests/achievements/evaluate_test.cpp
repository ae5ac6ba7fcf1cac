#include <gtest/gtest.h>

#include "achievements/catalogue.hpp"
#include "achievements/commands.hpp"
#include "achievements/evaluate.hpp"
#include "achievements/fixture.hpp"
#include "app/command_table.hpp"
#include "support/clock.hpp"

namespace {

using achievements_test::at;
using achievements_test::with_db;
using achievements_test::Store;
using achievements_test::TaskRow;
using testing_support::FixedClock;
using testing_support::local_time;
using testing_support::ZoneGuard;

// Members are built in declaration order, so the zone and clock are in place before the store
// opens and before the app is bound to it.
class Evaluate : public ::testing::Test {
protected:
    ZoneGuard zone{"Asia/Shanghai"};
    FixedClock clock{local_time(2025, 3, 5, 9, 15, 2)};
    Store store;
    testing_support::FakePlatform platform;
    app::App app = with_db(platform, store);
};

TEST_F(Evaluate, FirstTaskIsAnnouncedWithIdIconCategoryInOrder) {
    store.task(TaskRow{"normal", 1, at("2025-03-05")});
    achievements::evaluate_and_notify(app, store.conn());
    ASSERT_EQ(platform.events.size(), 1u);
    EXPECT_EQ(platform.events[0].first, "achievements://unlocked");
    EXPECT_EQ(json::dump(platform.events[0].second), R"([{"id":"first_task","icon":"🚀","category":"start"}])");
    EXPECT_EQ(store.conn().query_int("SELECT COUNT(*) FROM system_achievements WHERE id = 'first_task' AND "
                                     "unlocked_at = '2025-03-05T09:15:02+08:00'"),
              1);

    // The second call finds first_task already stored, so the test expects no further event.
    achievements::evaluate_and_notify(app, store.conn());
    EXPECT_EQ(platform.events.size(), 1u) << "nothing new, no event";
}

// The task weighs 60 minutes, enough for one_hour. The project is both live and core, so five
// achievements unlock together, ordered by catalogue position rather than grouped by category.
TEST_F(Evaluate, SeveralUnlocksArriveInOneEventInCatalogueOrder) {
    store.project("p1", "Launched", "🛫", "live", true);
    store.task(TaskRow{"critical", 30, at("2025-03-05")});
    achievements::evaluate_and_notify(app, store.conn());
    ASSERT_EQ(platform.events.size(), 1u);
    EXPECT_EQ(json::dump(platform.events[0].second),
              R"([{"id":"first_task","icon":"🚀","category":"start"},)"
              R"({"id":"one_hour","icon":"🕐","category":"start"},)"
              R"({"id":"first_critical","icon":"🎯","category":"start"},)"
              R"({"id":"first_live","icon":"🛫","category":"start"},)"
              R"({"id":"first_core","icon":"⭐","category":"milestone"}])");
}

// The trigger aborts only on the one_hour insert, which comes after first_task has been inserted.
// The test expects the whole evaluation to be undone and no event to be sent.
TEST_F(Evaluate, AnErrorStoresNothingAndAnnouncesNothing) {
    store.conn().exec(
        "CREATE TRIGGER refuse AFTER INSERT ON system_achievements WHEN NEW.id = 'one_hour' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    store.task(TaskRow{"critical", 30, at("2025-03-05")});
    EXPECT_THROW(achievements::evaluate_and_notify(app, store.conn()), sqlite::Error);
    EXPECT_EQ(store.conn().query_int("SELECT COUNT(*) FROM system_achievements"), 0)
        << "first_task, stored before the error, is rolled back";
    EXPECT_TRUE(platform.events.empty());

    store.conn().exec("DROP TRIGGER refuse");
    // With the trigger gone, the same data unlocks first_task, one_hour and first_critical. None
    // of the projects is live or core, so there are only three.
    achievements::evaluate_and_notify(app, store.conn());
    ASSERT_EQ(platform.events.size(), 1u);
    EXPECT_EQ(platform.events[0].second.size(), 3u) << "all three are announced once it succeeds";
}

// The store's guard is released first because the command takes the Db lock itself.
json::Json list(Store& store, app::App& app) {
    store.unlock();
    auto out = app::commands().call(app, "get_system_achievements", "{}");
    EXPECT_TRUE(out.ok) << out.error;
    return out.value;
}

// An empty database lists every catalogue entry in kDefs order with no unlock time. The four
// binary entries have null progress, and count entries start at 0.
TEST_F(Evaluate, ListOnEmptyDatabase) {
    auto l = list(store, app);
    ASSERT_EQ(l.size(), 27u);
    EXPECT_EQ(json::dump(l[0]),
              R"({"id":"first_task","category":"start","icon":"🚀","unlockedAt":null,"kind":"count",)"
              R"("progress":{"current":0.0,"target":1.0}})");
    EXPECT_EQ(json::dump(l[3]),
              R"({"id":"first_critical","category":"start","icon":"🎯","unlockedAt":null,"kind":"binary",)"
              R"("progress":null})");
    int binary = 0;
    for (size_t i = 0; i < l.size(); ++i) {
        EXPECT_EQ(l[i]["id"], std::string(achievements::kDefs[i].id));
        EXPECT_TRUE(l[i]["unlockedAt"].is_null());
        if (l[i]["kind"] != "binary") continue;
        ++binary;
        EXPECT_TRUE(l[i]["progress"].is_null());
    }
    EXPECT_EQ(binary, 4);
}

// Forty-five critical tasks of score 100 give 45 × 100 × 2.0 = 9000 weighted minutes, which is 150
// hours. The retired_badge row is not in the catalogue, so the list still has 27 entries.
TEST_F(Evaluate, ListKeepsUnlocksAndShowsUnclampedProgress) {
    // 9000 weighted minutes: hundred_hours shows 150 of 100.
    for (int i = 0; i < 45; ++i) store.task(TaskRow{"critical", 100, at("2025-03-05")});
    achievements::evaluate(store.conn());
    store.conn().exec("INSERT INTO system_achievements (id, unlocked_at) VALUES ('retired_badge', 'x')");
    auto l = list(store, app);
    ASSERT_EQ(l.size(), 27u);
    EXPECT_EQ(l[11]["id"], "hundred_hours");
    EXPECT_EQ(json::dump(l[11]["progress"]), R"({"current":150.0,"target":100.0})");
    EXPECT_EQ(l[11]["unlockedAt"], "2025-03-05T09:15:02+08:00");
    EXPECT_EQ(l[18]["id"], "day_480");
    EXPECT_EQ(json::dump(l[18]["progress"]), R"({"current":9000.0,"target":480.0})");

    // Deleting the work drops progress below target; the unlock stays.
    store.conn().exec("DELETE FROM tasks");
    l = list(store, app);
    EXPECT_EQ(l[11]["unlockedAt"], "2025-03-05T09:15:02+08:00");
    EXPECT_EQ(json::dump(l[11]["progress"]), R"({"current":0.0,"target":100.0})");
}

// The test expects that a guard released while an exception unwinds leaves the lock in a state
// where the command fails with the lock-failure text.
TEST_F(Evaluate, ListOnPoisonedLockGivesTheLockText) {
    store.unlock();
    try {
        auto g = store.db->lock();
        throw std::runtime_error("boom");
    } catch (const std::runtime_error&) {
    }
    auto out = app::commands().call(app, "get_system_achievements", "{}");
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.error, "数据库锁获取失败");
}

}  // namespace
