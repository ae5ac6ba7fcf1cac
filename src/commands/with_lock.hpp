#pragma once
// Runs a command body under the Db lock and turns database failures into
// the command's error type (which offers `E::db(const std::exception&)`).
// The failure is caught inside the lock's scope, so it does not poison it;
// anything else leaves by exception and does.
#include <utility>

#include "core/result.hpp"
#include "db/db.hpp"

namespace commands {

template <class E, class F>
auto with_lock(db::Db& db, F&& body) -> decltype(body(std::declval<sqlite::Connection&>())) {
    auto guard = db.lock();
    try {
        return body(guard.conn());
    } catch (const sqlite::Error& e) {
        return core::Err{E::db(e)};
    }
}

}  // namespace commands
