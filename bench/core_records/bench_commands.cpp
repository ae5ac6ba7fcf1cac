// Timings of the core record commands on a large store (100,000 tasks).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "app/command_table.hpp"
#include "commands/projects/projects.hpp"
#include "commands/tasks/tasks.hpp"
#include "large_store.hpp"

namespace {

// Platform that drops every emitted event and answers every file dialog and URL request with no
// result, so commands can run without a window.
class NullPlatform : public app::Platform {
public:
    void emit(const std::string&, const json::Json&) override {}
    std::optional<std::string> pick_file(const std::vector<app::FileFilter>&) override { return std::nullopt; }
    std::optional<std::string> save_file(const std::string&, const std::vector<app::FileFilter>&) override {
        return std::nullopt;
    }
    std::optional<std::string> open_url(const std::string&) override { return std::nullopt; }
};

// One generated store shared by all benchmarks. app points at that store's database, so router
// calls and direct calls read the same data.
struct Fixture {
    std::filesystem::path dir;
    bench::LargeStore store;
    NullPlatform platform;
    app::App app{platform};

    bool keep = false;

    // TALLY_BENCH_DIR keeps the generated store there for a look afterwards
    // (the folder must not hold a store yet).
    Fixture() {
        if (const char* d = std::getenv("TALLY_BENCH_DIR"); d && *d) {
            dir = d;
            keep = true;
        } else {
            std::string tmpl = (std::filesystem::temp_directory_path() / "tally-bench-XXXXXX").string();
            // mkdtemp replaces the XXXXXX in tmpl in place and creates the folder, which gives
            // each run its own directory.
            dir = ::mkdtemp(tmpl.data());
        }
        // The store goes into a TallyLoom subfolder of dir.
        store = bench::generate(dir / "TallyLoom");
        app.db = store.db.get();
    }
    ~Fixture() {
        // Closes the database before its folder is removed; a kept folder is left as it is.
        store.db.reset();
        std::error_code ec;
        if (!keep) std::filesystem::remove_all(dir, ec);
    }
};

Fixture& fixture() {
    // Built on first call and then reused, so the 100,000-task store is generated once per
    // process, outside any timing.
    static Fixture f;
    return f;
}

void check(bool ok, benchmark::State& state, const std::string& what) {
    // Marks this benchmark as failed, with what as its message.
    if (!ok) state.SkipWithError(what.c_str());
}

void BM_list_tasks(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        auto r = commands::tasks::list_tasks(*f.store.db, std::nullopt);
        // The default store shape has 100,000 tasks, so any other count fails the run.
        check(r.ok() && r->size() == 100'000, state, "list_tasks");
        benchmark::DoNotOptimize(r);
    }
}

void BM_list_tasks_one_project(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        // Project 10 is active in the generated store, since 10 % 10 is neither 3 nor 7. This
        // lists the tasks of that one project out of 50.
        auto r = commands::tasks::list_tasks(*f.store.db, f.store.project_ids[10]);
        benchmark::DoNotOptimize(r);
    }
}

void BM_list_projects(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        // Arg 0 leaves archived projects out; Arg 1 includes them.
        auto r = commands::projects::list_projects(*f.store.db, state.range(0) != 0);
        check(r.ok(), state, "list_projects");
        benchmark::DoNotOptimize(r);
    }
}

// Alternates done and pending on tasks of a project that is not archived.
void BM_toggle_task_done(benchmark::State& state) {
    auto& f = fixture();
    const auto& ids = f.store.pending_task_ids;
    // i picks the task and done picks the direction. Iteration 1 marks ids[0] done, iteration 2
    // sets it back to pending and moves i to 1, so each task ends as it began.
    size_t i = 0;
    bool done = true;
    for (auto _ : state) {
        auto r = commands::tasks::toggle_task_done(f.app, *f.store.db, ids[i % ids.size()], done);
        // Pending tasks of archived projects (index 7, 17 and so on) are refused with
        // ProjectArchived; that refusal is expected and is still timed.
        if (!r && r.error().kind != commands::tasks::TaskError::Kind::ProjectArchived)
            state.SkipWithError(r.error().display().c_str());
        benchmark::DoNotOptimize(r);
        if (!done) ++i;
        done = !done;
    }
}

void BM_get_project_detail(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        auto r = commands::projects::get_project_detail(*f.store.db, f.store.project_ids[10]);
        check(r.ok(), state, "get_project_detail");
        benchmark::DoNotOptimize(r);
    }
}

// The whole road of an invocation: decoding, body, JSON text of the reply.
void BM_router(benchmark::State& state, const char* name, std::string args) {
    auto& f = fixture();
    auto pos = args.find("$P");
    // Only the first $P is replaced: {"id":"$P"} becomes an object holding the id of project 10.
    if (pos != std::string::npos) args.replace(pos, 2, f.store.project_ids[10]);
    for (auto _ : state) {
        auto out = app::commands().call(f.app, name, args);
        if (!out.ok) state.SkipWithError(out.error.c_str());
        std::string text = json::dump(out.value);
        benchmark::DoNotOptimize(text);
        // Overwritten on every iteration, so it shows the size of a single reply.
        state.counters["reply_bytes"] = static_cast<double>(text.size());
    }
}

BENCHMARK(BM_list_tasks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_list_tasks_one_project)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_list_projects)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_toggle_task_done)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_get_project_detail)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_router, list_projects, "list_projects", R"({"includeArchived":false})")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_router, get_project_detail, "get_project_detail", R"({"id":"$P"})")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_router, list_tasks, "list_tasks", "{}")->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
