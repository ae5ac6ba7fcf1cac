/*
 * Routes command invocations. Call hands bodies their arguments and registered state, turning
 * anything missing or undecodable into a CommandFailure with a fixed text. Router keeps the
 * name-to-command map. Both dispatch and call go through run, which parses the argument text,
 * builds a Call and converts every exception type it catches into a failed Outcome. dispatch
 * answers unknown names and sync commands on the caller's thread, and posts async ones to the pool
 * when one is registered.
 */
#include "app/router.hpp"

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

namespace app {

namespace {
std::string state_error(const char* field, std::string_view command) {
    return fmt::format(
        "state not managed for field `{}` on command `{}`. You must call `.manage()` before using this command",
        field, command);
}
}  // namespace

db::Db& Call::db() {
    // Before set-up registers the store, every command that asks for it fails with this text
    // naming field "state".
    if (!app_.db) throw CommandFailure{state_error("state", command_)};
    return *app_.db;
}

vel::Bridge& Call::bridge() {
    if (!app_.bridge) throw CommandFailure{state_error("bridge", command_)};
    return *app_.bridge;
}

const json::Node* Call::member(std::string_view key) const {
    if (args_.type != json::Node::Type::Object) return nullptr;
    return args_.find(key);
}

void Call::fail_missing(std::string_view key) const {
    throw CommandFailure{fmt::format("invalid args `{}` for command `{}`: command {} missing required key {}", key,
                                     command_, command_, key)};
}

void Call::fail_decode(std::string_view key, const char* message) const {
    throw CommandFailure{fmt::format("invalid args `{}` for command `{}`: {}", key, command_, message)};
}

void Router::add(std::string name, Mode mode, std::function<json::Json(Call&)> body) {
    // A second add under the same name replaces the first.
    table_[std::move(name)] = Command{mode, std::move(body)};
}

const Command* Router::find(std::string_view name) const {
    auto it = table_.find(name);
    return it == table_.end() ? nullptr : &it->second;
}

namespace {

Outcome run(App& app, const std::string& name, const Command& cmd, std::string_view args_text) {
    try {
        json::Node args;
        args.type = json::Node::Type::Object;
        // Empty argument text stands for an empty object, so commands whose arguments are all
        // optional accept no text.
        if (!args_text.empty()) args = json::parse(args_text);
        // Arguments arrive as values: their errors carry no positions.
        json::drop_positions(args);
        Call call(app, name, args);
        return Outcome::success(cmd.body(call));
    } catch (const CommandFailure& f) {
        return Outcome::failure(f.text);
    } catch (const json::Error& e) {
        return Outcome::failure(e.what());
    } catch (const db::Poisoned& e) {
        return Outcome::failure(e.what());
    } catch (const std::exception& e) {
        // Of the caught failures, only this generic case is also logged.
        spdlog::error("command {} failed: {}", name, e.what());
        return Outcome::failure(e.what());
    }
}

}  // namespace

void Router::dispatch(App& app, const std::string& name, std::string_view args_text,
                      std::function<void(Outcome)> reply) const {
    const Command* cmd = find(name);
    if (!cmd) {
        reply(Outcome::failure(fmt::format("Command {} not found", name)));
        return;
    }
    // With no pool registered, async commands also run inline and answer before dispatch returns.
    if (cmd->mode == Mode::Sync || !app.pool) {
        reply(run(app, name, *cmd, args_text));
        return;
    }
    // app and cmd are held by reference and pointer, so the App and the router table must outlive
    // the queued job; the name and argument text are copied.
    boost::asio::post(*app.pool, [&app, name, cmd, args = std::string(args_text), reply = std::move(reply)] {
        reply(run(app, name, *cmd, args));
    });
}

Outcome Router::call(App& app, const std::string& name, std::string_view args_text) const {
    const Command* cmd = find(name);
    if (!cmd) return Outcome::failure(fmt::format("Command {} not found", name));
    return run(app, name, *cmd, args_text);
}

}  // namespace app
