#include "achievements/evaluate.hpp"

#include <set>

#include "achievements/catalogue.hpp"
#include "achievements/stats.hpp"
#include "db/db.hpp"

namespace achievements {

namespace {

std::set<std::string> unlocked_ids(sqlite::Connection& conn) {
    std::set<std::string> out;
    auto st = conn.prepare("SELECT id FROM system_achievements");
    while (st.step()) out.insert(st.text(0));
    return out;
}

}  // namespace

// Unlocks are never revoked, so only the locked achievements need their
// statistics, and each only up to the highest threshold still locked: with
// most achievements earned an evaluation reads next to nothing.
std::vector<std::string> evaluate(sqlite::Connection& conn) {
    sqlite::Savepoint sp(conn, "achievements_evaluate");
    std::set<std::string> unlocked = unlocked_ids(conn);

    Caps caps{};
    bool any_locked = false;
    for (const auto& d : kDefs) {
        if (unlocked.count(std::string(d.id))) continue;
        any_locked = true;
        double& c = caps[static_cast<size_t>(d.metric)];
        if (d.threshold > c) c = d.threshold;
    }
    std::vector<std::string> fresh;
    if (any_locked) {
        Stats stats = collect_stats(conn, caps);
        std::string now = db::now_iso();
        auto insert = conn.prepare("INSERT INTO system_achievements (id, unlocked_at) VALUES (?1, ?2)");
        for (const auto& d : kDefs) {
            std::string id(d.id);
            if (unlocked.count(id) || metric_value(stats, d.metric) < d.threshold) continue;
            insert.reset();
            insert.bind_all(id, now).run();
            fresh.push_back(std::move(id));
        }
    }
    sp.release();
    return fresh;
}

json::Json unlock_payload(const std::vector<std::string>& ids) {
    json::Json entries = json::Json::array();
    for (const auto& id : ids) {
        const Def* d = find_def(id);
        if (!d) continue;
        entries.push_back(json::Json{{"id", std::string(d->id)},
                                      {"icon", std::string(d->icon)},
                                      {"category", std::string(category_name(d->category))}});
    }
    return entries;
}

void evaluate_and_notify(app::App& app, sqlite::Connection& conn) {
    std::vector<std::string> fresh = evaluate(conn);
    if (fresh.empty()) return;
    try {
        app.emit("achievements://unlocked", unlock_payload(fresh));
    } catch (const std::exception&) {
        // A lost announcement leaves the unlocks stored; the list shows them.
    }
}

}  // namespace achievements
