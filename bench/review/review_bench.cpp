// Achievement evaluation and period analysis on 100,000 tasks: five years of
// work in 50 projects, 95% of it done.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <random>

#include "achievements/commands.hpp"
#include "achievements/evaluate.hpp"
#include "commands/analysis/analysis.hpp"
#include "core/clock.hpp"
#include "db/db.hpp"

namespace {

// Platform that drops events and answers every dialog with nothing, so evaluate_and_notify can
// emit without a window.
class NullPlatform : public app::Platform {
public:
    void emit(const std::string&, const json::Json&) override {}
    std::optional<std::string> pick_file(const std::vector<app::FileFilter>&) override { return std::nullopt; }
    std::optional<std::string> save_file(const std::string&, const std::vector<app::FileFilter>&) override {
        return std::nullopt;
    }
    std::optional<std::string> open_url(const std::string&) override { return std::nullopt; }
};

// One temporary store of 50 projects and 100,000 tasks, with random projects, values and times
// within the last five years and about 95% of tasks done; pending keeps the ids of the rest.
struct ReviewStore {
    std::filesystem::path dir;
    std::unique_ptr<db::Db> db;
    std::vector<std::string> pending;
    NullPlatform platform;
    app::App app{platform};

    ReviewStore() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tally-bench-XXXXXX").string();
        dir = ::mkdtemp(tmpl.data());
        db = std::move(db::init_at(dir).value());
        app.db = db.get();
        auto g = db->lock();
        auto& c = g.conn();
        // A fixed seed gives the same rows on each run, apart from times, which are relative to
        // now.
        std::mt19937 rng(42);
        const char* values[] = {"normal", "important", "critical"};
        auto now = core::now();
        sqlite::Transaction tx(c);
        auto project = c.prepare(
            "INSERT INTO projects (id, name, icon, created_at, updated_at) VALUES (?1, ?2, '📁', ?3, ?3)");
        for (int p = 0; p < 50; ++p) {
            project.reset();
            project.bind_all(fmt::format("project-{}", p), fmt::format("Project {}", p), core::now_iso()).run();
        }
        auto task = c.prepare(
            "INSERT INTO tasks (id, project_id, name, description, value, score, status, created_at, updated_at, "
            "completed_at) VALUES (?1, ?2, ?3, '', ?4, ?5, ?6, ?7, ?7, ?8)");
        for (int i = 0; i < 100'000; ++i) {
            bool done = rng() % 100 < 95;
            // Each task gets a random minute within the last 5 × 365 days, and its creation,
            // update and completion all share it.
            auto at = core::format_iso(now - std::chrono::minutes(rng() % (5 * 365 * 24 * 60)));
            // Ids are zero-padded, from task-000000 to task-099999.
            std::string id = fmt::format("task-{:06}", i);
            task.reset();
            task.bind_all(id, fmt::format("project-{}", rng() % 50), fmt::format("Task {}", i), values[rng() % 3],
                          static_cast<int64_t>(1 + rng() % 60), done ? "done" : "pending", at);
            // Position 8 is bound on every row: to the time for done tasks and to NULL for pending
            // ones.
            task.bind(8, done ? std::optional<std::string>(at) : std::nullopt);
            task.run();
            if (!done) pending.push_back(id);
        }
        tx.commit();
        // As at start-up: what the data has earned is unlocked already.
        achievements::evaluate(c);
    }
    ~ReviewStore() {
        // The database is closed before its folder is removed.
        db.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

ReviewStore& store() {
    // Built on first use, so generation and the start-up evaluation stay outside every timed loop.
    static ReviewStore s;
    return s;
}

// What toggle_task_done does on the store when a task becomes done: the
// update, then the evaluation with its announcement, under the lock.
void BM_MarkDoneAndEvaluate(benchmark::State& state) {
    auto& s = store();
    size_t i = 0;
    for (auto _ : state) {
        const std::string& id = s.pending[i++ % s.pending.size()];
        // The lock is held for the whole iteration, covering the update, the evaluation and the
        // untimed revert.
        auto g = s.db->lock();
        std::string now = core::now_iso();
        g->prepare("UPDATE tasks SET status = 'done', completed_at = ?2, updated_at = ?2 WHERE id = ?1")
            .bind_all(id, now)
            .run();
        achievements::evaluate_and_notify(s.app, g.conn());
        state.PauseTiming();
        // Untimed: the task goes back to pending so the pending list stays valid for later rounds;
        // its updated_at keeps the new time.
        g->prepare("UPDATE tasks SET status = 'pending', completed_at = NULL WHERE id = ?1").bind_all(id).run();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MarkDoneAndEvaluate)->Unit(benchmark::kMillisecond);

void BM_Evaluate(benchmark::State& state) {
    auto& s = store();
    for (auto _ : state) {
        auto g = s.db->lock();
        // The evaluation alone, with no task changed between calls.
        benchmark::DoNotOptimize(achievements::evaluate(g.conn()));
    }
}
BENCHMARK(BM_Evaluate)->Unit(benchmark::kMillisecond);

void BM_GetSystemAchievements(benchmark::State& state) {
    auto& s = store();
    // Each call takes the lock itself and reads every statistic together with the unlock times.
    for (auto _ : state) benchmark::DoNotOptimize(achievements::get_system_achievements(*s.db));
}
BENCHMARK(BM_GetSystemAchievements)->Unit(benchmark::kMillisecond);

void BM_GetAnalysis(benchmark::State& state) {
    auto& s = store();
    // The argument is cast straight to AnalysisPeriod, so 0, 2 and 3 are used as enumerator
    // values.
    auto period = static_cast<commands::analysis::AnalysisPeriod>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(commands::analysis::get_analysis(*s.db, period));
}
BENCHMARK(BM_GetAnalysis)->ArgName("period")->Arg(0)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
