// The window "main" and its web view: the app:// scheme over the embedded
// files, persistent website data, the navigation policy and automation.
#include <spdlog/spdlog.h>

#include "assets/assets.hpp"
#include "shell/embedded.hpp"
#include "shell/main_loop.hpp"
#include "shell/shell.hpp"

namespace shell {

namespace {

// Only URIs with this scheme reach serve_app_request.
constexpr const char* kScheme = "app";

bool is_app_uri(std::string_view uri) {
    std::string_view origin = config::kAppOrigin;
    if (uri.substr(0, origin.size()) != origin) return false;
    return uri.size() == origin.size() || uri[origin.size()] == '/' || uri[origin.size()] == '?' ||
           uri[origin.size()] == '#';
}

// Only web and mail links go to the desktop; a blocked navigation to any other scheme is dropped.
bool opens_outside(std::string_view uri) {
    for (std::string_view p : {"http://", "https://", "mailto:"})
        if (uri.substr(0, p.size()) == p) return true;
    return false;
}

// Requests outside the app origin, or for paths not found in the embedded assets, end with a
// not-found error. Other requests get status 200, the asset's MIME type and its bytes.
void serve_app_request(WebKitURISchemeRequest* request, gpointer) {
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    if (!is_app_uri(uri)) {
        GError* err = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Unknown origin: %s", uri);
        webkit_uri_scheme_request_finish_error(request, err);
        g_error_free(err);
        return;
    }
    auto served = assets::serve(embedded_assets(), webkit_uri_scheme_request_get_path(request));
    if (!served) {
        GError* err = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Asset not found: %s", uri);
        webkit_uri_scheme_request_finish_error(request, err);
        g_error_free(err);
        return;
    }
    // The asset bytes move into a heap string that the GBytes borrows. Its free function deletes
    // the string when the last reference to the bytes is dropped, so the data outlives WebKit's
    // reads.
    auto* holder = new std::string(std::move(served->bytes));
    GBytes* bytes = g_bytes_new_with_free_func(holder->data(), holder->size(),
                                               [](gpointer p) { delete static_cast<std::string*>(p); }, holder);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, gint64(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_content_type(response, served->mime.c_str());
    // The page's fetch() sees only the headers set here.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", served->mime.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
    webkit_uri_scheme_response_set_status(response, 200, "OK");
    webkit_uri_scheme_request_finish_with_response(request, response);
    // These drop only this function's own references.
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

// Response decisions return FALSE, so WebKit applies its default. Only a navigation action to an
// app URI is used; a new-window request is ignored even for an app URI, and an ignored web or mail
// link goes to the desktop.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    std::string_view u = uri ? uri : "";
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && is_app_uri(u)) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    // The view never leaves the app; web and mail links go to the desktop.
    webkit_policy_decision_ignore(decision);
    if (opens_outside(u)) {
        if (auto err = launch_uri(std::string(u))) spdlog::warn("opening a link failed: {}", *err);
    }
    return TRUE;
}

// Returning TRUE stops GTK from destroying the window now; close_program only hides it and ends
// the main loop.
gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    close_program(*static_cast<Shell*>(data));
    return TRUE;  // the window is destroyed after the workers stop
}

// The page or an automation session closed the view: the program ends.
void on_view_close(WebKitWebView*, gpointer data) { close_program(*static_cast<Shell*>(data)); }

// Automation sessions drive the one existing view instead of getting a new one.
WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer data) {
    return static_cast<Shell*>(data)->view;
}

// Reports the product name and version from the app context to the session, and sends its view
// requests to on_automation_create_view.
void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    auto& s = *static_cast<Shell*>(data);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, s.context.product_name.c_str());
    const auto& v = s.context.version;
    webkit_application_info_set_version(info, guint64(v.major), guint64(v.minor), guint64(v.patch));
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), &s);
}

// The 32 x 32 window icon, drawn at start: a rounded teal tile with a tick.
GdkPixbuf* window_icon() {
    GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 32, 32);
    guchar* px = gdk_pixbuf_get_pixels(pb);
    int stride = gdk_pixbuf_get_rowstride(pb);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            guchar* p = px + y * stride + x * 4;
            // dx and dy measure how far the pixel lies outside the square from 5 to 26 on each
            // axis. Pixels within distance 5 of it are opaque, which rounds the corners. At (0,0)
            // dx = dy = 5 and 50 > 25, so the pixel is transparent; at (2,5) dx = 3, dy = 0 and 9
            // <= 25, so it is opaque.
            int dx = std::max({0, 5 - x, x - 26}), dy = std::max({0, 5 - y, y - 26});
            bool inside = dx * dx + dy * dy <= 25;
            // The tick: two strokes from (9,16) to (14,21) and on to (23,11).
            bool tick = (x >= 9 && x <= 14 && std::abs((y - 16) - (x - 9)) <= 1) ||
                        (x >= 14 && x <= 23 && std::abs((y - 21) + (x - 14) * 10 / 9) <= 1);
            p[0] = tick ? 255 : 20;
            p[1] = tick ? 255 : 150;
            p[2] = tick ? 255 : 140;
            // Alpha is set apart from colour, so a tick pixel outside the rounded tile stays
            // transparent.
            p[3] = inside ? 255 : 0;
        }
    }
    return pb;
}

}  // namespace

// Builds the web context, then the view, then the window, and shows it. run() calls this before
// setup_step, so no page is loaded yet.
void create_window(Shell& s) {
    const auto& w = s.context.window;
    // Website data and cache go under folders named by the identifier in the user's data and cache
    // directories, so the page's storage survives restarts.
    std::string data_dir = std::string(g_get_user_data_dir()) + "/" + s.context.identifier;
    std::string cache_dir = std::string(g_get_user_cache_dir()) + "/" + s.context.identifier;
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
    s.web_context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);

    // The scheme is registered on the context before any view can load from it.
    webkit_web_context_register_uri_scheme(s.web_context, kScheme, serve_app_request, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(s.web_context);
    webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);

    // Remote automation is allowed only when the program was started with --automation.
    if (s.automation) {
        webkit_web_context_set_automation_allowed(s.web_context, TRUE);
        g_signal_connect(s.web_context, "automation-started", G_CALLBACK(on_automation_started), &s);
    }

    WebKitUserContentManager* ucm = webkit_user_content_manager_new();
    // The bridge goes into the content manager before the view is built with it, so the first page
    // load already has it.
    install_bridge(s, ucm);
    s.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", s.web_context,
                                          "user-content-manager", ucm, "is-controlled-by-automation",
                                          s.automation ? TRUE : FALSE, nullptr));
    // The view keeps its own reference to the content manager.
    g_object_unref(ucm);
    WebKitSettings* settings = webkit_web_view_get_settings(s.view);
    webkit_settings_set_enable_javascript(settings, TRUE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    g_signal_connect(s.view, "decide-policy", G_CALLBACK(on_decide_policy), &s);
    g_signal_connect(s.view, "close", G_CALLBACK(on_view_close), &s);

    s.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(s.window), w.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(s.window), w.width, w.height);
    GdkGeometry hints{};
    hints.min_width = w.min_width;
    hints.min_height = w.min_height;
    gtk_window_set_geometry_hints(GTK_WINDOW(s.window), nullptr, &hints, GDK_HINT_MIN_SIZE);
    if (w.centered) gtk_window_set_position(GTK_WINDOW(s.window), GTK_WIN_POS_CENTER);
    GdkPixbuf* icon = window_icon();
    gtk_window_set_icon(GTK_WINDOW(s.window), icon);
    g_object_unref(icon);
    gtk_container_add(GTK_CONTAINER(s.window), GTK_WIDGET(s.view));
    g_signal_connect(s.window, "delete-event", G_CALLBACK(on_delete), &s);
    gtk_widget_show_all(s.window);
}

// Kept apart from create_window so that run() finishes setup_step before the page loads and can
// send commands.
void load_page(Shell& s) { webkit_web_view_load_uri(s.view, (std::string(config::kAppOrigin) + "/").c_str()); }

// Returns when there is no window yet. Deiconifying and showing the window first lets
// gtk_window_present raise it even when it is minimized or hidden.
void present_window(Shell& s) {
    if (!s.window) return;
    gtk_window_deiconify(GTK_WINDOW(s.window));
    gtk_widget_show(s.window);
    gtk_window_present(GTK_WINDOW(s.window));
}

// Signals, the window's close button and the view's close request all land here. The closing()
// check makes every call after the first a no-op. Quitting the main loop sends run() on to
// join_workers, which waits for the workers before the window is destroyed.
void close_program(Shell& s) {
    if (closing()) return;
    gtk_widget_hide(s.window);
    begin_closing();
    // The account bridge's exit hooks run here, in this order, on this
    // thread: backup_on_exit, then webdav_backup_on_exit.
    gtk_main_quit();
    (void)s;
}

}  // namespace shell
