#pragma once
// The command router: one table from command name to argument decoding and
// body. A command answers with one JSON value or one error string.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>

#include "app/app.hpp"
#include "core/result.hpp"
#include "json/decode.hpp"

namespace app {

// A command's failure: the single string the page receives.
struct CommandFailure {
    std::string text;
};

struct Outcome {
    bool ok = true;
    json::Json value;   // when ok
    std::string error;  // when not

    static Outcome success(json::Json v) { return {true, std::move(v), {}}; }
    static Outcome failure(std::string e) { return {false, nullptr, std::move(e)}; }
};

// What a command body sees: the application and its decoded arguments.
// Parameters are taken in the order the body asks for them; the first that
// fails ends the invocation with its text.
class Call {
public:
    Call(App& app, std::string_view command, const json::Node& args)
        : app_(app), command_(command), args_(args) {}

    App& app() { return app_; }
    db::Db& db();
    vel::Bridge& bridge();

    // A required argument.
    template <class T>
    T arg(std::string_view key) {
        const json::Node* n = member(key);
        if (!n) fail_missing(key);
        return decode_or_fail<T>(*n, key);
    }
    // An optional argument: missing or null are both absent.
    template <class T>
    std::optional<T> opt(std::string_view key) {
        const json::Node* n = member(key);
        if (!n || n->is_null()) return std::nullopt;
        return decode_or_fail<T>(*n, key);
    }
    std::string_view command() const { return command_; }

private:
    const json::Node* member(std::string_view key) const;
    [[noreturn]] void fail_missing(std::string_view key) const;
    [[noreturn]] void fail_decode(std::string_view key, const char* message) const;
    template <class T>
    T decode_or_fail(const json::Node& n, std::string_view key) {
        try {
            return json::decode<T>(n);
        } catch (const json::Error& e) {
            fail_decode(key, e.what());
        }
    }

    App& app_;
    std::string_view command_;
    const json::Node& args_;
};

// Error types give their wire text through `wire_text` (found by lookup in
// the error's namespace) or, by default, their display().
template <class E>
auto wire_text(const E& e) -> decltype(e.display()) {
    return e.display();
}
inline std::string wire_text(const std::string& e) { return e; }

// Turns a body's result into the JSON value, or throws its error text.
template <class T, class E>
json::Json finish(core::Result<T, E>&& r) {
    if (!r) throw CommandFailure{wire_text(r.error())};
    if constexpr (std::is_same_v<T, core::Unit>) return nullptr;
    else if constexpr (std::is_same_v<T, json::Json>) return std::move(r).value();
    else return to_json(r.value());
}

enum class Mode { Sync, Async };

struct Command {
    Mode mode = Mode::Sync;
    // Returns the result; throws CommandFailure for an error.
    std::function<json::Json(Call&)> body;
};

class Router {
public:
    void add(std::string name, Mode mode, std::function<json::Json(Call&)> body);
    bool has(std::string_view name) const { return table_.count(std::string(name)) != 0; }
    const Command* find(std::string_view name) const;
    size_t size() const { return table_.size(); }

    // Routes one invocation. Sync commands run on the calling thread and
    // answer before this returns; async ones are posted to the app's pool
    // and answer from there. `args_text` is the argument object as JSON.
    void dispatch(App& app, const std::string& name, std::string_view args_text,
                  std::function<void(Outcome)> reply) const;

    // Runs one command on the calling thread whatever its mode (tests).
    Outcome call(App& app, const std::string& name, std::string_view args_text) const;

private:
    std::map<std::string, Command, std::less<>> table_;
};

// The full table of the program's commands.
Router& commands();

}  // namespace app
