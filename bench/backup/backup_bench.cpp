// Export and import of a 100,000-task store, beside the sqlite3 tool doing
// comparable work on the same data: `.dump | gzip` for the export, the dump
// replayed into an empty database for the import. Each run happens in a
// child process so that its peak memory can be reported.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fmt/format.h>
#include <functional>

#include "commands/backup/backup.hpp"
#include "commands/backup/files.hpp"
#include "core/uuid.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace commands::backup;

// Store size for generate: 100,000 tasks over 50 projects, plus 500 report rows and 200 log rows
// that each have a file on disk.
constexpr int kTasks = 100'000;
constexpr int kProjects = 50;
constexpr int kReports = 500;
constexpr int kLogs = 200;

// Fills a new data folder inside one transaction, so the 100,000 inserts commit once; apart from
// ids, every row is built from its loop index.
void generate(const fs::path& data) {
    auto db = db::init_at(data).value();
    auto g = db->lock();
    auto& c = g.conn();
    sqlite::Transaction tx(c);
    auto project = c.prepare(
        "INSERT INTO projects (id, name, icon, description, priority, status, sort_order, created_at, updated_at) "
        "VALUES (?1, ?2, '📁', ?3, 50, 'active', ?4, '2025-01-01T08:00:00+08:00', '2025-01-01T08:00:00+08:00')");
    // Project ids are kept in creation order. Task i and log i go to project i % 50, so each
    // project gets 2,000 tasks and 4 logs.
    std::vector<std::string> ids;
    for (int i = 0; i < kProjects; ++i) {
        ids.push_back(core::new_uuid());
        project.reset();
        project.bind_all(ids.back(), fmt::format("项目 {}", i), "一个用于基准测试的项目", i).run();
    }
    auto task = c.prepare(
        "INSERT INTO tasks (id, project_id, name, description, value, score, status, created_at, updated_at, "
        "completed_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, '2025-01-02T09:00:00+08:00', "
        "'2025-01-02T10:00:00+08:00', ?8)");
    const char* values[] = {"normal", "important", "critical"};
    for (int i = 0; i < kTasks; ++i) {
        // Every third task stays pending: i = 0, 3, 6 and so on are pending and the other two
        // thirds are done. Value cycles through the three levels and score through 1 to 60.
        bool done = i % 3 != 0;
        task.reset();
        task.bind_all(core::new_uuid(), ids[i % kProjects], fmt::format("任务 {} write the report", i),
                      "Some description text of a typical task", values[i % 3], int64_t{1 + i % 60},
                      done ? "done" : "pending");
        // Only done tasks get a completion time.
        if (done) task.bind(8, "2025-01-02T10:00:00+08:00");
        task.run();
    }
    auto report = c.prepare(
        "INSERT INTO analysis_reports (type, period_key, content, created_at) VALUES ('today', ?1, ?2, 'c')");
    for (int i = 0; i < kReports; ++i) {
        report.reset();
        // Period keys run from 2024-0000 to 2024-0499, and each report carries 2,000 bytes of
        // content.
        report.bind_all(fmt::format("2024-{:04}", i), std::string(2000, 'r')).run();
    }
    auto log = c.prepare("INSERT INTO ai_logs (project_id, log_date, file_path, created_at) VALUES (?1, ?2, ?3, 'c')");
    for (int i = 0; i < kLogs; ++i) {
        std::string date = fmt::format("2024-{:04}", i);
        // The stored path is relative to the data folder. The file it names is written just below,
        // 3,000 bytes each, so the store holds files as well as rows.
        std::string rel = fmt::format("logs/{}/{}.md", ids[i % kProjects], date);
        log.reset();
        log.bind_all(ids[i % kProjects], date, rel).run();
        fs::create_directories((data / rel).parent_path());
        (void)write_file_atomic(data / rel, std::string(3000, 'l'));
    }
    tx.commit();
    // After the commit, moves the write-ahead log into the database file and truncates it, so
    // tally.db on disk holds every row when the sqlite3 tool reads it.
    c.exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

// One generated store and a backup of it, written once; every import benchmark reads that backup,
// and the sqlite3 benchmarks use the dump path.
struct Fixture {
    testing_support::TempDir dir;
    fs::path data = dir.path() / "store";
    std::string backup = (dir.path() / "backup.zip").string();
    std::string dump = (dir.path() / "dump.sql.gz").string();

    Fixture() {
        generate(data);
        auto db = db::init_at(data).value();
        // The backup is built in the parent during set-up, untimed, so the import runs have an
        // archive from their first iteration.
        auto bytes = build_backup_zip(*db, data).value();
        (void)write_file_atomic(backup, bytes);
    }
};

// Built on first call. Each benchmark calls it before report, so generation happens in the parent,
// and the forked children inherit the finished fixture instead of building it again.
Fixture& fixture() {
    static Fixture f;
    return f;
}

struct Measure {
    double seconds = 0;
    double peak_mib = 0;
};

// Runs `work` in a child, timed from the fork to its end; its peak
// resident memory comes from wait4.
Measure in_child(const std::function<void()>& work) {
    // The clock starts before fork, so process creation falls inside the measured time for every
    // run alike.
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        work();
        // _exit skips static destructors and atexit handlers, so the child never destroys the
        // fixture it inherited from the parent.
        _exit(0);
    }
    int status = 0;
    rusage ru{};
    // Blocks until the child ends and fills ru with the child's resource use.
    wait4(pid, &status, 0, &ru);
    Measure m;
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // ru_maxrss is read as kibibytes, so 524,288 becomes 512 MiB.
    m.peak_mib = static_cast<double>(ru.ru_maxrss) / 1024.0;
    return m;
}

// Runs inside an in_child child. execl replaces that child with a shell running cmd, so pipes
// work. execl returns only if the exec fails, and the child then ends with 127.
void shell(const std::string& cmd) {
    execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
    _exit(127);
}

// Forks one child per iteration. Each iteration's time is the child's wall time, and the counter
// keeps the largest peak of all the iterations.
void report(benchmark::State& state, const std::function<void()>& work) {
    double peak = 0;
    for (auto _ : state) {
        Measure m = in_child(work);
        // Every registration below sets UseManualTime, so this value is reported in place of the
        // loop's own clock.
        state.SetIterationTime(m.seconds);
        peak = std::max(peak, m.peak_mib);
    }
    state.counters["peak_MiB"] = peak;
}

void BM_Export(benchmark::State& state) {
    auto& f = fixture();
    // Opens the store afresh in the child, builds the archive in memory and writes it out, so one
    // run covers reading, packing and writing.
    report(state, [&] {
        auto db = db::init_at(f.data).value();
        auto bytes = build_backup_zip(*db, f.data).value();
        (void)write_file_atomic(f.dir.path() / "export.zip", bytes);
    });
}

void BM_SqliteDumpGzip(benchmark::State& state) {
    auto& f = fixture();
    // Mirrors the export: dumps the database as SQL text, compresses it and writes it to the dump
    // path that the replay benchmark reads.
    report(state, [&] { shell(fmt::format("sqlite3 '{}' .dump | gzip > '{}'", (f.data / "tally.db").string(), f.dump)); });
}

void BM_ImportMergeOwn(benchmark::State& state) {
    auto& f = fixture();
    // Merges the store's own backup back into it, so every record in the archive already exists
    // there.
    report(state, [&] {
        auto db = db::init_at(f.data).value();
        (void)import_zip(*db, f.data, f.backup, "merge");
    });
}

void BM_ImportMergeIntoEmpty(benchmark::State& state) {
    auto& f = fixture();
    report(state, [&] {
        // Each child has its own pid, so every iteration starts from a new, empty data folder
        // named after it.
        fs::path data = f.dir.path() / fmt::format("empty-{}", getpid());
        auto db = db::init_at(data).value();
        (void)import_zip(*db, data, f.backup, "merge");
    });
}

void BM_ImportReplace(benchmark::State& state) {
    auto& f = fixture();
    // Replaces the fixture's store with the backup's content; later benchmarks read the store this
    // leaves on disk.
    report(state, [&] {
        auto db = db::init_at(f.data).value();
        (void)import_zip(*db, f.data, f.backup, "replace");
    });
}

void BM_SqliteReplayIntoEmpty(benchmark::State& state) {
    auto& f = fixture();
    // Makes the dump once, untimed, if no earlier run has written it, for example when the dump
    // benchmark was filtered out.
    if (!fs::exists(f.dump)) in_child([&] { shell(fmt::format("sqlite3 '{}' .dump | gzip > '{}'", (f.data / "tally.db").string(), f.dump)); });
    report(state, [&] {
        // Each child writes a new target file, so every replay loads into an empty database.
        std::string target = (f.dir.path() / fmt::format("replay-{}.db", getpid())).string();
        shell(fmt::format("gunzip -c '{}' | sqlite3 '{}'", f.dump, target));
    });
}

// The reading half of an import alone (archive, checks, parse, decode).
void BM_ParseBackup(benchmark::State& state) {
    auto& f = fixture();
    // Opens no store; only the archive is read.
    report(state, [&] { (void)parse_backup(f.backup); });
}

// Each benchmark runs exactly three iterations, each one a separate process timed by in_child.
BENCHMARK(BM_ParseBackup)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Export)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteDumpGzip)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportMergeOwn)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportReplace)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportMergeIntoEmpty)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteReplayIntoEmpty)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
