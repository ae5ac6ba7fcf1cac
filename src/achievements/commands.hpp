#pragma once
// The achievement list for the achievements view.
#include "app/router.hpp"
#include "core/result.hpp"
#include "db/db.hpp"

namespace achievements {

// All 27 achievements in definition order as view records (id, category,
// icon, unlockedAt, kind, progress). Changes nothing. The error is the text
// the page receives.
core::Result<json::Json, std::string> get_system_achievements(db::Db& db);

void register_achievements_commands(app::Router& r);

}  // namespace achievements
