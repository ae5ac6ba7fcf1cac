// tally-fake-portal SCHEME: a stand-in for the desktop's settings portal on
// the test's session bus. Answers the colour scheme (0 none, 1 dark,
// 2 light); each number read from standard input becomes the new scheme and
// is announced with SettingChanged. Prints "ready" once it owns its name.
#include <gio/gio.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The current scheme, returned by both read methods and replaced by each number read from standard
// input.
guint32 g_scheme = 0;
// The session bus connection, shared by main and the stdin handler that emits SettingChanged.
GDBusConnection* g_conn = nullptr;

// Introspection data: Read and ReadOne each take two strings (namespace and key) and return a
// variant, alongside the one signal.
const char* kXml =
    "<node><interface name='org.freedesktop.portal.Settings'>"
    "<method name='Read'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='v' direction='out'/></method>"
    "<method name='ReadOne'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='v' direction='out'/></method>"
    "<signal name='SettingChanged'><arg type='s'/><arg type='s'/><arg type='v'/></signal>"
    "</interface></node>";

// Answers every call with the current scheme; the namespace and key asked for are ignored.
void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant*,
             GDBusMethodInvocation* inv, gpointer) {
    GVariant* value = g_variant_new_uint32(g_scheme);
    // Read wraps the value once more than ReadOne.
    if (g_strcmp0(method, "Read") == 0) value = g_variant_new_variant(value);
    // "(v)" wraps the value as the single out argument, so ReadOne returns v(u) and Read returns
    // v(v(u)).
    g_dbus_method_invocation_return_value(inv, g_variant_new("(v)", value));
}

// Runs when standard input is readable or hung up. Any read status other than normal, such as end
// of input, ends the process.
gboolean on_stdin(GIOChannel* ch, GIOCondition, gpointer) {
    gchar* line = nullptr;
    if (g_io_channel_read_line(ch, &line, nullptr, nullptr, nullptr) != G_IO_STATUS_NORMAL) std::exit(0);
    // atoi yields 0 for text that is not a number, so such a line sets the scheme to 0.
    g_scheme = guint32(std::atoi(line));
    g_free(line);
    g_dbus_connection_emit_signal(g_conn, nullptr, "/org/freedesktop/portal/desktop",
                                  "org.freedesktop.portal.Settings", "SettingChanged",
                                  g_variant_new("(ssv)", "org.freedesktop.appearance", "color-scheme",
                                                g_variant_new_uint32(g_scheme)),
                                  nullptr);
    // Flushes so the signal is on the bus before the handler returns and the next line is read.
    g_dbus_connection_flush_sync(g_conn, nullptr, nullptr);
    return TRUE;
}

// Only method calls are handled; there are no property getters or setters.
const GDBusInterfaceVTable kVTable = {on_call, nullptr, nullptr, {}};

}  // namespace

int main(int argc, char** argv) {
    // The optional first argument is the starting scheme; it defaults to 0.
    g_scheme = argc > 1 ? guint32(std::atoi(argv[1])) : 0;
    g_conn = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!g_conn) return 1;
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kXml, nullptr);
    // The object is registered before the name is requested, so calls that arrive once the name is
    // owned find it.
    g_dbus_connection_register_object(g_conn, "/org/freedesktop/portal/desktop", node->interfaces[0], &kVTable,
                                      nullptr, nullptr, nullptr);
    GVariant* r = g_dbus_connection_call_sync(g_conn, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                              "org.freedesktop.DBus", "RequestName",
                                              g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u), nullptr,
                                              G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    // Exits with 1 only if the name request call itself fails; the reply content is not examined.
    if (!r) return 1;
    g_variant_unref(r);
    // "ready" is printed only after the name request returns, and flushed because stdout may be a
    // pipe.
    std::printf("ready\n");
    std::fflush(stdout);
    GIOChannel* in = g_io_channel_unix_new(0);
    // File descriptor 0 is standard input. Watching G_IO_HUP too means closing the input also
    // reaches on_stdin, which then exits.
    g_io_add_watch(in, GIOCondition(G_IO_IN | G_IO_HUP), on_stdin, nullptr);
    // The loop never returns; the process ends only through std::exit in on_stdin.
    g_main_loop_run(g_main_loop_new(nullptr, FALSE));
}
