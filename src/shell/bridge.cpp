// The command bridge: the page's script-message handler "tally" with reply.
// A message {cmd, args} goes to the add-on commands or, through the core
// thread, to the router; the answer is the envelope {ok, value} or
// {ok:false, error}. Events reach the page as a call of
// window.__TALLY_EVENT__ with JSON-encoded arguments.
#include <boost/asio/post.hpp>
#include <spdlog/spdlog.h>

#include "app/command_table.hpp"
#include "shell/main_loop.hpp"
#include "shell/shell.hpp"

namespace shell {

namespace {

json::Json envelope(const app::Outcome& o) {
    json::Json e = json::Json::object();
    e["ok"] = o.ok;
    if (o.ok) e["value"] = o.value;
    else e["error"] = o.error;
    return e;
}

// The JavaScript context the reply values are made in (main thread only).
JSCContext* reply_context() {
    static JSCContext* ctx = jsc_context_new();
    return ctx;
}

// Holds the reply object until the answer is back on the main thread.
Reply make_reply(WebKitScriptMessageReply* reply) {
    webkit_script_message_reply_ref(reply);
    auto pending = std::shared_ptr<WebKitScriptMessageReply>(reply, webkit_script_message_reply_unref);
    return [pending](app::Outcome o) {
        post_to_main([pending, text = json::dump(envelope(o))] {
            JSCValue* v = jsc_value_new_from_json(reply_context(), text.c_str());
            webkit_script_message_reply_return_value(pending.get(), v);
            g_object_unref(v);
        });
    };
}

bool from_app_page(Shell& s) {
    const char* uri = webkit_web_view_get_uri(s.view);
    std::string_view u = uri ? uri : "";
    std::string_view origin = config::kAppOrigin;
    return u.substr(0, origin.size() + 1) == std::string(origin) + "/";
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
    auto& s = *static_cast<Shell*>(data);
    Reply answer = make_reply(reply);

    json::Json msg;
    char* text = jsc_value_to_json(value, 0);
    if (text) {
        msg = json::Json::parse(text, nullptr, false);
        g_free(text);
    }
    if (!msg.is_object() || !msg.contains("cmd") || !msg["cmd"].is_string()) {
        answer(app::Outcome::failure("invalid message: expected {cmd, args}"));
        return TRUE;
    }
    std::string name = msg["cmd"].get<std::string>();
    json::Json args = msg.contains("args") && !msg["args"].is_null() ? msg["args"] : json::Json::object();

    // Only the app's own page may call anything, the program's commands included.
    if (!from_app_page(s)) {
        answer(app::Outcome::failure(config::not_allowed_text(name)));
        return TRUE;
    }
    if (name.rfind("plugin:", 0) == 0) {
        handle_addon(s, name, args, std::move(answer));
        return TRUE;
    }
    boost::asio::post(s.core_thread, [&s, name = std::move(name), args = json::dump(args), answer] {
        app::commands().dispatch(s.app, name, args, answer);
    });
    return TRUE;
}

}  // namespace

void install_bridge(Shell& s, WebKitUserContentManager* ucm) {
    g_signal_connect(ucm, "script-message-with-reply-received::tally", G_CALLBACK(on_message), &s);
    webkit_user_content_manager_register_script_message_handler_with_reply(ucm, "tally", nullptr);
}

void deliver_event(Shell& s, const std::string& event, const json::Json& payload) {
    if (!s.view || closing()) return;
    // Both arguments are JSON text, never raw page script.
    std::string script = "window.__TALLY_EVENT__ && window.__TALLY_EVENT__(" + json::dump(json::Json(event)) + ", " +
                         json::dump(payload) + ");";
    webkit_web_view_evaluate_javascript(s.view, script.c_str(), gssize(script.size()), nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
}

}  // namespace shell
