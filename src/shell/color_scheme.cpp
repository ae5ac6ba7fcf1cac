// Follows the desktop's light or dark preference through the settings
// portal, so the page's prefers-color-scheme matches the desktop.
#include <gio/gio.h>
#include <spdlog/spdlog.h>

#include "shell/shell.hpp"

namespace shell {

namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettings = "org.freedesktop.portal.Settings";
constexpr const char* kNamespace = "org.freedesktop.appearance";
constexpr const char* kKey = "color-scheme";

// 0: no preference, 1: prefer dark, 2: prefer light.
void apply(guint32 scheme) {
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", scheme == 1 ? TRUE : FALSE,
                 nullptr);
}

// Unwraps nested variants down to the uint32 value.
bool scheme_of(GVariant* v, guint32& out) {
    GVariant* cur = g_variant_ref(v);
    while (g_variant_is_of_type(cur, G_VARIANT_TYPE_VARIANT)) {
        GVariant* inner = g_variant_get_variant(cur);
        g_variant_unref(cur);
        cur = inner;
    }
    bool ok = g_variant_is_of_type(cur, G_VARIANT_TYPE_UINT32);
    if (ok) out = g_variant_get_uint32(cur);
    g_variant_unref(cur);
    return ok;
}

void on_read(GObject* source, GAsyncResult* res, gpointer) {
    GError* err = nullptr;
    GVariant* r = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), res, &err);
    if (!r) {
        // No portal: the desktop's theme settings stay as GTK reads them.
        spdlog::debug("colour scheme: portal not available: {}", err->message);
        g_error_free(err);
        return;
    }
    GVariant* value = g_variant_get_child_value(r, 0);
    guint32 scheme = 0;
    if (scheme_of(value, scheme)) apply(scheme);
    g_variant_unref(value);
    g_variant_unref(r);
}

void on_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params,
                gpointer) {
    const gchar* ns = nullptr;
    const gchar* key = nullptr;
    GVariant* value = nullptr;
    g_variant_get(params, "(&s&sv)", &ns, &key, &value);
    guint32 scheme = 0;
    if (g_strcmp0(ns, kNamespace) == 0 && g_strcmp0(key, kKey) == 0 && scheme_of(value, scheme)) apply(scheme);
    g_variant_unref(value);
}

}  // namespace

void follow_color_scheme() {
    GDBusConnection* conn = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!conn) return;  // no session bus: nothing to follow
    g_dbus_connection_signal_subscribe(conn, kPortal, kSettings, "SettingChanged", kPath, kNamespace,
                                       G_DBUS_SIGNAL_FLAGS_MATCH_ARG0_NAMESPACE, on_changed, nullptr, nullptr);
    g_dbus_connection_call(conn, kPortal, kPath, kSettings, "Read", g_variant_new("(ss)", kNamespace, kKey),
                           nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, on_read, nullptr);
    g_object_unref(conn);
}

}  // namespace shell
