/*
 * Maps periods to the type names under which AI reviews are stored, reads a stored review, moves
 * stale "today" reviews to "yesterday", and decodes a period from JSON. period_name supplies the
 * type column that find_report filters on. The rollover runs a delete and then an update, and that
 * order matters.
 */
#include "commands/analysis/reports.hpp"

#include "core/clock.hpp"

namespace commands::analysis {

std::string_view period_name(AnalysisPeriod p) {
    switch (p) {
        case AnalysisPeriod::Today: return "today";
        case AnalysisPeriod::Yesterday: return "yesterday";
        case AnalysisPeriod::Week: return "week";
        case AnalysisPeriod::LastWeek: break;
    }
    return "last_week";
}

json::Json to_json(const AnalysisReport& r) {
    json::Json j;
    j["periodKey"] = r.period_key;
    j["content"] = r.content;
    j["createdAt"] = r.created_at;
    return j;
}

std::optional<AnalysisReport> find_report(sqlite::Connection& conn, AnalysisPeriod p, const std::string& key) {
    auto st = conn.prepare(
        "SELECT period_key, content, created_at FROM analysis_reports WHERE type = ?1 AND period_key = ?2");
    st.bind_all(std::string(period_name(p)), key);
    if (!st.step()) return std::nullopt;
    return AnalysisReport{st.text(0), st.text(1), st.text(2)};
}

// The delete runs first: it drops a stale "today" row whose key already has a "yesterday" row, so
// the update cannot leave two "yesterday" rows with one key.
void rollover_stale_today_reports(sqlite::Connection& conn) {
    std::string today = core::today_key();
    conn.prepare(
            "DELETE FROM analysis_reports WHERE type = 'today' AND period_key != ?1 AND period_key IN "
            "(SELECT period_key FROM analysis_reports WHERE type = 'yesterday')")
        .bind_all(today)
        .run();
    // Every "today" row with a key other than today's is retyped, however old it is.
    conn.prepare("UPDATE analysis_reports SET type = 'yesterday' WHERE type = 'today' AND period_key != ?1")
        .bind_all(today)
        .run();
}

}  // namespace commands::analysis

namespace json {

commands::analysis::AnalysisPeriod Decode<commands::analysis::AnalysisPeriod>::get(const Node& n) {
    static const std::vector<std::string_view> names{"today", "yesterday", "week", "last_week"};
    // An object with exactly one key and a null value, such as {"week": null}, decodes like the
    // string "week". The cast depends on names listing the enum's order.
    if (n.type == Node::Type::Object && n.object.size() == 1 && n.object[0].value.is_null()) {
        Node key;
        key.type = Node::Type::String;
        key.string = n.object[0].key;
        key.end = n.object[0].key_end;
        return static_cast<commands::analysis::AnalysisPeriod>(decode_variant(key, names));
    }
    return static_cast<commands::analysis::AnalysisPeriod>(decode_variant(n, names));
}

}  // namespace json
