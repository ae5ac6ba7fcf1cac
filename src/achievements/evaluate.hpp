#pragma once
// Achievement evaluation as the core commands call it. The caller holds the
// Db lock for the whole call, the emission included.
#include <string>
#include <vector>

#include "app/app.hpp"
#include "db/sqlite.hpp"

namespace achievements {

// Stores the achievements whose condition newly holds; returns their ids in
// definition order. Announces nothing. All of it runs in one savepoint, so
// an error stores nothing. Throws sqlite::Error.
std::vector<std::string> evaluate(sqlite::Connection& conn);

// evaluate, then announces new unlocks with "achievements://unlocked".
void evaluate_and_notify(app::App& app, sqlite::Connection& conn);

// The payload of "achievements://unlocked" for the given ids.
json::Json unlock_payload(const std::vector<std::string>& ids);

}  // namespace achievements
