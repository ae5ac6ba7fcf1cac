// The add-on commands the page may call ("plugin:group|command"). Names
// outside the grant are refused with the grant's text.
#include <boost/asio/post.hpp>
#include <cstdlib>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "shell/main_loop.hpp"
#include "shell/shell.hpp"

namespace shell {

namespace {

using app::Outcome;

// An empty result stands for "not running as an AppImage", both here and in updater_install.
std::string appimage_path() {
    const char* p = std::getenv("APPIMAGE");
    return p ? p : "";
}

// This accepts both {options: {...}} and flat arguments. When "options" is present but is not an
// object, the flat arguments are used.
const json::Json& options_of(const json::Json& args) {
    auto it = args.find("options");
    return it != args.end() && it->is_object() ? *it : args;
}

// A key that is missing or not a string yields the fallback; for example {"title": 5} gives "".
std::string text_or(const json::Json& obj, const char* key, std::string fallback = {}) {
    auto it = obj.find(key);
    return it != obj.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// Filter entries that are not objects are skipped, and extensions that are not strings are
// dropped. A filter without a name gets "" and keeps its other extensions.
FileDialogRequest dialog_request(const json::Json& args, bool save) {
    const json::Json& o = options_of(args);
    FileDialogRequest req;
    req.save = save;
    req.title = text_or(o, "title");
    req.default_path = text_or(o, "defaultPath");
    if (auto f = o.find("filters"); f != o.end() && f->is_array()) {
        for (const auto& item : *f) {
            if (!item.is_object()) continue;
            app::FileFilter filter{text_or(item, "name"), {}};
            if (auto e = item.find("extensions"); e != item.end() && e->is_array())
                for (const auto& ext : *e)
                    if (ext.is_string()) filter.extensions.push_back(ext.get<std::string>());
            req.filters.push_back(std::move(filter));
        }
    }
    return req;
}

// "date" is always present and is null when the update has none, while "body" is left out entirely
// when absent.
json::Json update_handle(uint32_t rid, const updater::Update& u) {
    json::Json h = json::Json::object();
    h["rid"] = rid;
    h["currentVersion"] = u.current_version;
    h["version"] = u.version;
    h["date"] = u.date ? json::Json(*u.date) : json::Json(nullptr);
    if (u.body) h["body"] = *u.body;
    h["rawJson"] = u.raw_json;
    return h;
}

// Without APPIMAGE this answers null at once, without any network check. The pool task captures s
// by reference, so the shell must outlive the queued work.
void updater_check(Shell& s, Reply reply) {
    // In-app updates are offered to AppImage installs only.
    if (appimage_path().empty()) return reply(Outcome::success(nullptr));
    boost::asio::post(s.pool, [&s, reply] {
        updater::Settings settings{s.context.updater.endpoints, s.context.updater.pubkey, s.context.version};
        auto r = updater::check(settings);
        // r holds either an error or an optional update, and an empty optional means no update is
        // available.
        if (!r) return reply(Outcome::failure(r.error()));
        if (!*r) return reply(Outcome::success(nullptr));
        uint32_t rid;
        {
            // The rid is taken and the update stored under the same lock. updater_install and
            // resources|close look the update up by that rid.
            std::lock_guard lock(s.updates_mutex);
            rid = s.next_rid++;
            s.updates[rid] = **r;
        }
        reply(Outcome::success(update_handle(rid, **r)));
    });
}

void updater_install(Shell& s, const json::Json& args, Reply reply) {
    auto rid_it = args.find("rid");
    auto ch_it = args.find("channel");
    if (rid_it == args.end() || !rid_it->is_number_unsigned())
        return reply(Outcome::failure("invalid args `rid` for command `download_and_install`"));
    if (ch_it == args.end() || !ch_it->is_number_unsigned())
        return reply(Outcome::failure("invalid args `channel` for command `download_and_install`"));
    uint32_t rid = rid_it->get<uint32_t>();
    std::string channel = fmt::format("tally://channel/{}", ch_it->get<uint64_t>());
    std::optional<updater::Update> update;
    {
        std::lock_guard lock(s.updates_mutex);
        // A copy is taken under the lock, so the long download runs without holding updates_mutex,
        // and a concurrent resources|close cannot pull the update away.
        if (auto it = s.updates.find(rid); it != s.updates.end()) update = it->second;
    }
    if (!update) return reply(Outcome::failure(fmt::format("resource id {} is invalid", rid)));
    std::string target = appimage_path();
    if (target.empty()) return reply(Outcome::failure("in-app updates need an AppImage install"));

    // Everything is captured by value except s, because the task outlives this call.
    boost::asio::post(s.pool, [&s, u = std::move(*update), target, channel, reply, rid] {
        // Each event reaches the channel as {event, data}; for example
        // {"event":"Progress","data":{"chunkLength":4096}}.
        auto send = [&s, &channel](const char* event, json::Json data) {
            json::Json m = json::Json::object();
            m["event"] = event;
            m["data"] = std::move(data);
            s.platform.emit(channel, m);
        };
        updater::DownloadEvents events;
        // These callbacks capture send by reference, which holds only because download_and_install
        // runs them before it returns.
        events.started = [&](std::optional<uint64_t> len) {
            json::Json d = json::Json::object();
            if (len) d["contentLength"] = *len;
            send("Started", d);
        };
        events.progress = [&](size_t n) { send("Progress", json::Json{{"chunkLength", n}}); };
        events.finished = [&] { send("Finished", json::Json::object()); };
        auto r = updater::download_and_install(u, s.context.updater.pubkey, target, events);
        if (!r) {
            spdlog::warn("updater: {}", r.error());
            return reply(Outcome::failure(r.error()));
        }
        {
            std::lock_guard lock(s.updates_mutex);
            // The rid is dropped only after a successful install, so a failed attempt can be
            // retried with the same rid.
            s.updates.erase(rid);
        }
        reply(Outcome::success(nullptr));
    });
}

// A missing url becomes "" and is still passed to the scope check.
void open_url(Shell& s, const json::Json& args, Reply reply) {
    std::string url = text_or(args, "url");
    if (!config::opener_scope_allows(url)) return reply(Outcome::failure(fmt::format("Not allowed to open url {}", url)));
    if (auto err = launch_uri(url)) return reply(Outcome::failure(*err));
    reply(Outcome::success(nullptr));
    (void)s;
}

}  // namespace

// Runs on the main thread; slow work goes to the pool and answers from there.
void handle_addon(Shell& s, const std::string& name, const json::Json& args, Reply reply) {
    // The grant is checked before the name is matched, so a granted but unknown name still falls
    // through to the same refusal text at the end.
    if (!config::addon_granted(name)) return reply(Outcome::failure(config::not_allowed_text(name)));

    if (name == "plugin:app|version") return reply(Outcome::success(s.context.version.to_string()));
    if (name == "plugin:app|name") return reply(Outcome::success(s.context.product_name));
    if (name == "plugin:app|identifier") return reply(Outcome::success(s.context.identifier));
    // Listener ids only count upward on the main thread, and unlisten records nothing.
    if (name == "plugin:event|listen") return reply(Outcome::success(s.next_listener++));
    if (name == "plugin:event|unlisten") return reply(Outcome::success(nullptr));
    if (name == "plugin:event|emit") {
        // Through the core thread, so the event keeps its place among the
        // commands' own events and replies.
        std::string event = text_or(args, "event");
        // A missing payload is sent as null.
        json::Json payload = args.contains("payload") ? args["payload"] : json::Json(nullptr);
        boost::asio::post(s.core_thread, [&s, event, payload, reply] {
            s.platform.emit(event, payload);
            reply(Outcome::success(nullptr));
        });
        return;
    }
    if (name == "plugin:window|inner_size") {
        // The size is reported in device pixels, as the allocated size times the scale factor; for
        // example 800 by 600 at scale 2 gives 1600 by 1200.
        GtkWidget* w = GTK_WIDGET(s.view);
        int scale = gtk_widget_get_scale_factor(w);
        return reply(Outcome::success(json::Json{{"width", gtk_widget_get_allocated_width(w) * scale},
                                                 {"height", gtk_widget_get_allocated_height(w) * scale}}));
    }
    if (name == "plugin:resources|close") {
        // A missing or non-unsigned rid is ignored, and the call still succeeds.
        if (auto rid = args.find("rid"); rid != args.end() && rid->is_number_unsigned()) {
            std::lock_guard lock(s.updates_mutex);
            s.updates.erase(rid->get<uint32_t>());
        }
        return reply(Outcome::success(nullptr));
    }
    if (name == "plugin:process|restart") {
        // The reply is posted to the main loop before close_program is, and posts run in order, so
        // the page gets its answer first.
        reply(Outcome::success(nullptr));
        s.restart_requested = true;
        post_to_main([&s] { close_program(s); });
        return;
    }
    if (name == "plugin:updater|check") return updater_check(s, std::move(reply));
    if (name == "plugin:updater|download_and_install") return updater_install(s, args, std::move(reply));
    // The command name alone decides between save and open.
    if (name == "plugin:dialog|open" || name == "plugin:dialog|save") {
        return show_file_dialog(s, dialog_request(args, name == "plugin:dialog|save"),
                                [reply](std::optional<std::string> path) {
                                    reply(Outcome::success(path ? json::Json(*path) : json::Json(nullptr)));
                                });
    }
    if (name == "plugin:opener|open_url") return open_url(s, args, std::move(reply));
    // Names that are granted but not handled here are refused like ungranted ones.
    reply(Outcome::failure(config::not_allowed_text(name)));
}

}  // namespace shell
