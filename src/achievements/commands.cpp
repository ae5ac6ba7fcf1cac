/*
 * Builds the achievements view. Under the database lock it reads the statistics and the stored
 * unlock times, then renders one record per definition in table order. Lock poisoning and SQLite
 * errors come back as error text, not as exceptions.
 */
#include "achievements/commands.hpp"

#include <map>

#include "achievements/catalogue.hpp"
#include "achievements/stats.hpp"

namespace achievements {

namespace {

json::Json view(const Def& d, const Stats& stats, const std::map<std::string, std::string>& unlocks) {
    json::Json v;
    v["id"] = std::string(d.id);
    v["category"] = std::string(category_name(d.category));
    v["icon"] = std::string(d.icon);
    auto it = unlocks.find(std::string(d.id));
    // Locked achievements carry a null unlock time.
    v["unlockedAt"] = it == unlocks.end() ? json::Json(nullptr) : json::Json(it->second);
    v["kind"] = std::string(kind_name(d.kind));
    if (d.kind == Kind::Binary) {
        v["progress"] = nullptr;
    } else {
        // Hours are shown in hours of 60 weighted minutes.
        double unit = d.kind == Kind::Hours ? 60.0 : 1.0;
        v["progress"] = json::Json{{"current", metric_value(stats, d.metric) / unit}, {"target", d.threshold / unit}};
    }
    return v;
}

}  // namespace

core::Result<json::Json, std::string> get_system_achievements(db::Db& db) {
    // The guard sits in an optional so a failed lock can be caught and reported apart from query
    // errors.
    std::optional<db::Db::Guard> guard;
    try {
        guard.emplace(db.lock());
    } catch (const db::Poisoned&) {
        return core::Err{std::string(db::kLockFailed)};
    }
    try {
        auto& conn = guard->conn();
        // Called without the caps that the evaluation passes, since progress is shown for every
        // achievement.
        Stats stats = collect_stats(conn);
        std::map<std::string, std::string> unlocks;
        auto st = conn.prepare("SELECT id, unlocked_at FROM system_achievements");
        while (st.step()) unlocks[st.text(0)] = st.text(1);
        json::Json list = json::Json::array();
        for (const auto& d : kDefs) list.push_back(view(d, stats, unlocks));
        return list;
    } catch (const sqlite::Error& e) {
        return core::Err{std::string(e.what())};
    }
}

void register_achievements_commands(app::Router& r) {
    r.add("get_system_achievements", app::Mode::Sync,
          [](app::Call& c) { return app::finish(get_system_achievements(c.db())); });
}

}  // namespace achievements
