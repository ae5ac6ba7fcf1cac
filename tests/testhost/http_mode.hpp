#pragma once
// HTTP mode of the test host, for a browser driving the real page against
// the real core. Listens on 127.0.0.1 only:
//   GET  /, other pages   the built index.html with __TALLY_HTTP__ injected
//   GET  /assets/...      built assets
//   POST /invoke          {"cmd","args"} -> {"ok","value"} | {"ok":false,"error"}
//   GET  /events          server-sent events, `data: {"event","payload"}`
//   POST /test/dialog     {"answer": "/path" | null} queues the next dialog answer
//   GET  /test/opened     the URLs the opener was asked to open
//   POST /test/emit       {"event","payload"} pushes an event as the core would
#include <filesystem>

#include "app/app.hpp"
#include "scripted_platform.hpp"

namespace testhost {

// Serves until the process is ended. Port 0 picks a free port. The first
// stdout line is "listening http://127.0.0.1:<port>".
int run_http(app::App& app, ScriptedPlatform& platform, int port, const std::filesystem::path& dist);

}  // namespace testhost
