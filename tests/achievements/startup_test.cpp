/*
 * Checks that setup_core, directed by XDG_DATA_HOME to a data folder left by an earlier run, turns
 * the previous day's today report into a yesterday report. It also expects setup to store the
 * achievements that data earns, and to do so without sending any event.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "achievements/fixture.hpp"
#include "app/setup.hpp"
#include "support/clock.hpp"

namespace {

using achievements_test::at;
using achievements_test::Store;
using achievements_test::TaskRow;
using testing_support::FixedClock;
using testing_support::local_time;
using testing_support::ZoneGuard;

// Sets XDG_DATA_HOME for the test's lifetime, then restores the old value or unsets the variable
// so later tests see the original environment.
class DataHome {
public:
    explicit DataHome(const std::filesystem::path& p) {
        if (const char* old = std::getenv("XDG_DATA_HOME")) old_ = old;
        ::setenv("XDG_DATA_HOME", p.c_str(), 1);
    }
    ~DataHome() {
        if (old_) ::setenv("XDG_DATA_HOME", old_->c_str(), 1);
        else ::unsetenv("XDG_DATA_HOME");
    }

private:
    std::optional<std::string> old_;
};

TEST(StartUp, RollsReportsOverAndUnlocksSilently) {
    ZoneGuard zone("Asia/Shanghai");
    FixedClock clock(local_time(2025, 3, 5));
    testing_support::TempDir home;
    {
        // Data left by an earlier run; the store opens the same folder.
        auto opened = db::init_at(home.path() / "TallyLoom");
        ASSERT_TRUE(opened);
        auto g = (*opened)->lock();
        g->exec(
            "INSERT INTO projects (id, name, icon, status, created_at, updated_at) VALUES "
            "('p', 'P', '📁', 'live', 'x', 'x');"
            "INSERT INTO tasks (id, project_id, name, value, score, status, created_at, updated_at, completed_at) "
            "VALUES ('t', 'p', 'T', 'critical', 30, 'done', 'x', 'x', '2025-03-04T20:00:00+08:00');"
            "INSERT INTO analysis_reports (type, period_key, content, created_at) "
            "VALUES ('today', '2025-03-04', 'r', 'x');");
    }
    DataHome data_home(home.path());
    testing_support::FakePlatform platform;
    app::App app(platform);
    app::CoreState state;
    // nullopt from setup_core means it succeeded.
    ASSERT_EQ(app::setup_core(app, state), std::nullopt);

    auto g = state.db->lock();
    EXPECT_EQ(g->query_int("SELECT COUNT(*) FROM analysis_reports WHERE type = 'yesterday'"), 1);
    auto st = g->prepare("SELECT id FROM system_achievements ORDER BY id");
    std::vector<std::string> ids;
    while (st.step()) ids.push_back(st.text(0));
    // Sorted by id. The critical task of score 30 yields first_task, first_critical and one_hour,
    // the live project yields first_live, and the stored report yields first_review.
    EXPECT_EQ(ids, (std::vector<std::string>{"first_critical", "first_live", "first_review", "first_task",
                                             "one_hour"}));
    EXPECT_TRUE(platform.events.empty());
}

}  // namespace
