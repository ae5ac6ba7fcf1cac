#pragma once
// The error row readers raise for a stored text outside its closed set (an
// unknown task value or project status): the row is refused, never skipped.
#include "db/sqlite.hpp"

namespace db {

inline sqlite::Error invalid_query() { return sqlite::Error(21 /* SQLITE_MISUSE */, "Query is not read-only"); }

}  // namespace db
