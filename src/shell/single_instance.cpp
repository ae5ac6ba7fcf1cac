// The single-instance guard on the user's D-Bus session bus: the first
// start owns "<identifier>.SingleInstance" and serves ExecuteCallback; a
// second start hands its arguments to the owner and ends.
#include <gio/gio.h>
#include <spdlog/spdlog.h>

#include "shell/shell.hpp"

namespace shell {

namespace {

// Set only when this process becomes the primary; while it is null, release_single_instance does
// nothing.
GDBusConnection* g_conn = nullptr;
// Id of the exported ExecuteCallback object. Zero means nothing is exported, which the failure
// paths and release_single_instance rely on.
guint g_registration = 0;

// Describes the one exported method, ExecuteCallback, taking argv as an array of strings and cwd
// as a string.
constexpr const char* kIntrospection =
    "<node><interface name='org.SingleInstance.DBus'>"
    "<method name='ExecuteCallback'><arg type='as' name='argv' direction='in'/>"
    "<arg type='s' name='cwd' direction='in'/></method>"
    "</interface></node>";

// The second-start callback: bring the window forward, then hand the
// arguments on.
void on_second_instance(Shell& s, const std::vector<std::string>& argv) {
    present_window(s);
    // Arguments carry sign-in tokens: only their number is logged.
    spdlog::info("single-instance: second start forwarded {} arguments", argv.size());
    // The account bridge's handle_single_instance_args(app, argv) goes here:
    // each "tallyloom://" argument, in order, to the deep-link sign-in.
}

// Runs on the main thread when the bus delivers a call. The reply is sent before
// on_second_instance, so the second process's synchronous call returns without waiting for the
// window work.
void on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                    GVariant* params, GDBusMethodInvocation* invocation, gpointer data) {
    if (g_strcmp0(method, "ExecuteCallback") != 0) {
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                              "Unknown method %s", method);
        return;
    }
    GVariantIter* iter = nullptr;
    const gchar* cwd = nullptr;
    // "&s" borrows cwd from params, which outlives this call; the iterator is owned by this code
    // and freed below.
    g_variant_get(params, "(as&s)", &iter, &cwd);
    std::vector<std::string> argv;
    const gchar* arg;
    while (g_variant_iter_next(iter, "&s", &arg)) argv.emplace_back(arg);
    g_variant_iter_free(iter);
    g_dbus_method_invocation_return_value(invocation, nullptr);
    on_second_instance(*static_cast<Shell*>(data), argv);
}

// Only method calls are served; the object has no properties.
const GDBusInterfaceVTable kVTable = {on_method_call, nullptr, nullptr, {}};

}  // namespace

// The object is exported before the name is requested, so a second start finds ExecuteCallback
// served as soon as the name is owned. Each failure before the name is settled returns Unguarded,
// and start-up goes on without the guard.
InstanceRole claim_single_instance(Shell& s, std::string& error) {
    GError* err = nullptr;
    const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    // An unset or empty address is left to g_bus_get_sync; only an address that is set but
    // malformed is refused here.
    if (address && *address && !g_dbus_is_supported_address(address, &err)) {
        spdlog::warn("single-instance: invalid D-Bus session address, launching normally: {}", err->message);
        g_error_free(err);
        return InstanceRole::Unguarded;
    }
    GDBusConnection* conn = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &err);
    if (!conn) {
        spdlog::warn("single-instance: D-Bus session bus unavailable, launching normally: {}", err->message);
        g_error_free(err);
        return InstanceRole::Unguarded;
    }
    const std::string name = config::single_instance_bus_name();
    const std::string path = config::single_instance_object_path();

    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    // The Shell is the data pointer handed back to on_method_call. The node info can be dropped
    // once the interface is registered.
    g_registration = g_dbus_connection_register_object(conn, path.c_str(), node->interfaces[0], &kVTable, &s,
                                                       nullptr, &err);
    g_dbus_node_info_unref(node);
    if (!g_registration) {
        spdlog::warn("single-instance: cannot serve {}, launching normally: {}", path, err->message);
        g_error_free(err);
        g_object_unref(conn);
        return InstanceRole::Unguarded;
    }

    // Flag 4: do not queue; no replacement either way.
    GVariant* r = g_dbus_connection_call_sync(conn, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                              "org.freedesktop.DBus", "RequestName",
                                              g_variant_new("(su)", name.c_str(), 4u), G_VARIANT_TYPE("(u)"),
                                              G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &err);
    if (!r) {
        spdlog::warn("single-instance: cannot request {}, launching normally: {}", name, err->message);
        g_error_free(err);
        g_dbus_connection_unregister_object(conn, g_registration);
        g_registration = 0;
        g_object_unref(conn);
        return InstanceRole::Unguarded;
    }
    guint32 result = 0;
    g_variant_get(r, "(u)", &result);
    g_variant_unref(r);
    // With do-not-queue, the reply is 1 when this process became the owner and 4 when it already
    // owned the name. Any other reply means another process holds it.
    if (result == 1 || result == 4) {
        g_conn = conn;
        return InstanceRole::Primary;
    }

    // A secondary serves nothing, so it withdraws its object before calling the owner.
    g_dbus_connection_unregister_object(conn, g_registration);
    g_registration = 0;
    GVariantBuilder argv;
    g_variant_builder_init(&argv, G_VARIANT_TYPE("as"));
    for (const auto& a : s.args) g_variant_builder_add(&argv, "s", a.c_str());
    gchar* cwd = g_get_current_dir();
    // D-Bus strings must be valid UTF-8 and a directory name need not be, so invalid bytes are
    // replaced before sending.
    gchar* cwd_text = g_utf8_make_valid(cwd, -1);
    GVariant* done = g_dbus_connection_call_sync(
        conn, name.c_str(), path.c_str(), std::string(config::kSingleInstanceInterface).c_str(),
        std::string(config::kSingleInstanceMethod).c_str(), g_variant_new("(ass)", &argv, cwd_text), nullptr,
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &err);
    g_free(cwd_text);
    g_free(cwd);
    // run() treats a non-empty error as a failed start and exits with status 1; a delivered
    // forward exits with 0.
    if (!done) {
        error = std::string("failed to forward arguments to the running instance: ") + err->message;
        g_error_free(err);
    } else {
        g_variant_unref(done);
    }
    // Writes out any queued messages before the connection is dropped.
    g_dbus_connection_flush_sync(conn, nullptr, nullptr);
    g_object_unref(conn);
    return InstanceRole::Secondary;
}

// Only a primary sets g_conn, so secondary and unguarded starts return at once, and a second call
// does nothing.
void release_single_instance() {
    if (!g_conn) return;
    if (g_registration) g_dbus_connection_unregister_object(g_conn, g_registration);
    g_registration = 0;
    // Closing the connection frees the name at once, so a restart can take it.
    g_dbus_connection_close_sync(g_conn, nullptr, nullptr);
    g_object_unref(g_conn);
    g_conn = nullptr;
}

}  // namespace shell
