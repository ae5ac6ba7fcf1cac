#pragma once
// The AI review of one period, stored as the period's report.
#include "app/app.hpp"
#include "ai/error.hpp"
#include "commands/analysis/reports.hpp"
#include "core/result.hpp"
#include "db/db.hpp"

namespace commands::ai {

// Holds the Db lock for the settings, releases it while the account bridge
// is asked for the personalisation and the work schedule, then holds it
// from the task query to the end, across the chat request, the upsert and
// the achievement evaluation.
core::Result<analysis::AnalysisReport, ::ai::AiError> analyze_period(app::App& app, db::Db& db,
                                                                     analysis::AnalysisPeriod period);

}  // namespace commands::ai
