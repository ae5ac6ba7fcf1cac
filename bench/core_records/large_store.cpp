/*
 * Fills a new data folder with a store shaped by StoreShape and returns its database together with
 * the ids it made. Projects are inserted first, each starting one even step further into the first
 * half of the period. Each task then picks a project at random and a creation time between that
 * project's start and now. A fixed seed makes the random choices repeat from run to run, while
 * every timestamp is relative to the current time. All rows go in under one lock and one
 * transaction, and the task ids come back split by status.
 */
#include "large_store.hpp"

#include <chrono>
#include <fmt/format.h>
#include <random>

#include "core/clock.hpp"
#include "core/uuid.hpp"

namespace bench {

namespace {

// Standard base64 with = padding. reserve sizes the result exactly: 5 bytes need (5 + 2) / 3 * 4 =
// 8 characters.
std::string base64(const std::vector<unsigned char>& in) {
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    for (size_t i = 0; i < in.size(); i += 3) {
        // Packs up to three bytes into 24 bits; bytes past the end count as zero.
        uint32_t v = in[i] << 16 | (i + 1 < in.size() ? in[i + 1] << 8 : 0) | (i + 2 < in.size() ? in[i + 2] : 0);
        out += kAlphabet[v >> 18 & 63];
        out += kAlphabet[v >> 12 & 63];
        // For 5 bytes the last group starts at i = 3. Byte 4 exists and byte 5 does not, so the
        // third character is real and the fourth is =.
        out += i + 1 < in.size() ? kAlphabet[v >> 6 & 63] : '=';
        out += i + 2 < in.size() ? kAlphabet[v & 63] : '=';
    }
    return out;
}

// A data URL of the size a cropped 256x256 PNG has: the PNG signature and
// header, then compressed-looking bytes.
std::string picture_icon(std::mt19937_64& rng, size_t bytes) {
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                      0,    0,   1,   0,   0,    0,    1,    0,    8, 6};
    std::uniform_int_distribution<int> byte(0, 255);
    while (png.size() < bytes) png.push_back(static_cast<unsigned char>(byte(rng)));
    return "data:image/png;base64," + base64(png);
}

}  // namespace

LargeStore generate(const std::filesystem::path& dir, const StoreShape& shape) {
    // Refuses a folder that already has a tally.db instead of adding to that store.
    if (std::filesystem::exists(dir / "tally.db")) throw std::runtime_error(dir.string() + " already holds a store");
    auto opened = db::init_at(dir);
    if (!opened) throw std::runtime_error(opened.error().display());
    LargeStore store;
    store.db = std::move(opened.value());
    std::mt19937_64 rng(20250307);
    auto guard = store.db->lock();
    auto& conn = guard.conn();

    using namespace std::chrono;
    const auto end = core::now();
    // The period counts 365-day years: five years is 43,800 hours.
    const auto start = end - hours(24 * 365 * shape.years);
    const auto span = duration_cast<seconds>(end - start).count();

    sqlite::Transaction tx(conn);
    // Projects are emptied first, so the store holds only generated ones and project_ids covers
    // them all.
    conn.exec("DELETE FROM projects");
    std::vector<core::TimePoint> project_start;
    const char* emoji[] = {"📁", "🚀", "📚", "🎯", "🛠️", "🌱", "🎨", "💡"};
    for (int i = 0; i < shape.projects; ++i) {
        std::string id = core::new_uuid();
        // Project i starts at i / (2 × projects) of the span. With 50 projects the last one starts
        // at 49/100, so every project has at least half the period for its tasks.
        auto created = start + seconds(span * i / (shape.projects * 2));
        project_start.push_back(created);
        // The first picture_icons projects get a PNG data URL; the rest cycle through eight emoji.
        std::string icon = i < shape.picture_icons ? picture_icon(rng, shape.picture_png_bytes) : emoji[i % 8];
        // A few launched and archived projects, one core project.
        const char* status = i % 10 == 7 ? "archived" : i % 10 == 3 ? "live" : "active";
        std::string ts = core::format_iso(created);
        // ?9 fills both created_at and updated_at. Live projects take the first ten characters of
        // the timestamp as launched_at, and archived ones record active as the status they came
        // from. Project 0 is the default project and project 1 the core one.
        conn.prepare(
                "INSERT INTO projects (id, name, icon, description, priority, status, is_default, sort_order, "
                "is_core, created_at, updated_at, launched_at, archived_at, archived_from_status) "
                "VALUES (?1, ?2, ?3, ?4, 50, ?5, ?6, ?7, ?8, ?9, ?9, ?10, ?11, ?12)")
            .bind_all(id, fmt::format("Project {}", i), icon, fmt::format("What project {} is about.", i),
                      std::string(status), i == 0, i, i == 1, ts,
                      std::string(status) == "live" ? std::optional<std::string>(ts.substr(0, 10)) : std::nullopt,
                      std::string(status) == "archived" ? std::optional<std::string>(ts) : std::nullopt,
                      std::string(status) == "archived" ? std::optional<std::string>("active") : std::nullopt)
            .run();
        store.project_ids.push_back(id);
    }

    auto insert = conn.prepare(
        "INSERT INTO tasks (id, project_id, name, description, value, score, status, created_at, updated_at, "
        "completed_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
    std::uniform_int_distribution<int> pick_project(0, shape.projects - 1);
    std::uniform_real_distribution<double> unit(0, 1);
    std::uniform_int_distribution<int> score(1, 12);
    std::uniform_int_distribution<int> work_hours(1, 72);
    const char* values[] = {"normal", "normal", "normal", "important", "critical"};
    for (int i = 0; i < shape.tasks; ++i) {
        int p = pick_project(rng);
        auto from = project_start[p];
        // Creation is uniform between the project's start and now, so no task predates its
        // project.
        auto created = from + seconds(static_cast<int64_t>(unit(rng) * duration_cast<seconds>(end - from).count()));
        bool done = unit(rng) < shape.done_share;
        // Work takes 1 to 72 hours, clamped so that no completion lies in the future.
        auto completed = std::min(end, created + hours(work_hours(rng)));
        std::string id = core::new_uuid();
        std::string created_ts = core::format_iso(created);
        std::optional<std::string> completed_ts;
        if (done) completed_ts = core::format_iso(completed);
        insert.reset();
        // updated_at is the completion time for done tasks and the creation time otherwise. Only
        // every third task (i % 3 == 0) has a description, and normal appears in three of every
        // five values.
        insert
            .bind_all(id, store.project_ids[p], fmt::format("Task {} of project {}", i, p),
                      i % 3 ? std::string() : std::string("Some notes about what was done and why."),
                      std::string(values[i % 5]), score(rng), std::string(done ? "done" : "pending"), created_ts,
                      completed_ts.value_or(created_ts), completed_ts)
            .run();
        (done ? store.done_task_ids : store.pending_task_ids).push_back(id);
    }
    // No ANALYZE: a user's store has no planner statistics either.
    tx.commit();
    return store;
}

}  // namespace bench
