/*
 * Registers the four AI review commands on the router, each in synchronous mode. Every handler
 * reads its named arguments from the call and passes them, with the app's Db, to the review or log
 * functions.
 */
#include "commands/ai/register.hpp"

#include "commands/ai/period_review.hpp"
#include "commands/ai/project_review.hpp"
#include "commands/ai/review_logs.hpp"

namespace commands::ai {

void register_ai_commands(app::Router& r) {
    using app::Call;
    using app::Mode;
    r.add("analyze_period", Mode::Sync, [](Call& c) {
        auto& db = c.db();
        // The argument names used here, "period", "projectId" and "logDate", are the keys a caller
        // must send.
        auto period = c.arg<analysis::AnalysisPeriod>("period");
        return app::finish(analyze_period(c.app(), db, period));
    });
    r.add("analyze_project", Mode::Sync, [](Call& c) {
        auto& db = c.db();
        auto project_id = c.arg<std::string>("projectId");
        return app::finish(analyze_project(c.app(), db, project_id));
    });
    r.add("get_project_log", Mode::Sync, [](Call& c) {
        auto& db = c.db();
        auto project_id = c.arg<std::string>("projectId");
        auto log_date = c.arg<std::string>("logDate");
        auto text = get_project_log(db, c.app().data_dir, project_id, log_date);
        // Unlike the other handlers, this one raises failure as a CommandFailure with the error's
        // display text, and on success returns the log text wrapped in json::Json.
        if (!text) throw app::CommandFailure{text.error().display()};
        return json::Json(std::move(text).value());
    });
    r.add("list_project_logs", Mode::Sync, [](Call& c) {
        auto& db = c.db();
        return app::finish(list_project_logs(db, c.arg<std::string>("projectId")));
    });
}

}  // namespace commands::ai
