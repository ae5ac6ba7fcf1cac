#pragma once
// The four review periods and the stored AI reviews filed under them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/sqlite.hpp"
#include "json/decode.hpp"

namespace commands::analysis {

enum class AnalysisPeriod : uint8_t { Today, Yesterday, Week, LastWeek };

// "today", "yesterday", "week", "last_week": the command value and the
// report's `type`.
std::string_view period_name(AnalysisPeriod p);

struct AnalysisReport {
    std::string period_key;
    std::string content;
    std::string created_at;
};
json::Json to_json(const AnalysisReport& r);

// The stored report of a period type and key. Throws sqlite::Error.
std::optional<AnalysisReport> find_report(sqlite::Connection& conn, AnalysisPeriod p, const std::string& key);

// At start-up: "today" reports of earlier days become "yesterday" reports,
// or are dropped where a "yesterday" report of that day exists. Two
// statements; the caller holds the Db lock. Throws sqlite::Error.
void rollover_stale_today_reports(sqlite::Connection& conn);

}  // namespace commands::analysis

namespace json {
// The name text, or an object whose only key is the name (with null).
template <>
struct Decode<commands::analysis::AnalysisPeriod> {
    static commands::analysis::AnalysisPeriod get(const Node& n);
};
}  // namespace json
