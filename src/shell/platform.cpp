// The native add-ons as the core sees them (app::Platform), and the file
// dialogs and URL opener they use. GTK runs on the main thread only: calls
// from the core thread are posted there and wait for the answer.
#include <spdlog/spdlog.h>

#include "shell/main_loop.hpp"
#include "shell/shell.hpp"

namespace shell {

namespace {

// Allocated per dialog and deleted by on_dialog_response, which takes ownership of it.
struct DialogJob {
    GtkFileChooserNative* dialog;
    std::function<void(std::optional<std::string>)> done;
};

// The answer stays nullopt on cancel, or when the chooser returns no filename.
void on_dialog_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    std::unique_ptr<DialogJob> job(static_cast<DialogJob*>(data));
    std::optional<std::string> answer;
    if (response == GTK_RESPONSE_ACCEPT) {
        if (char* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
            answer = file;
            g_free(file);
        }
    }
    // The dialog is released before `done` runs, so the completion never sees a live dialog.
    g_object_unref(dialog);
    job->done(std::move(answer));
}

}  // namespace

// This must run on the main thread. It returns as soon as the dialog is shown, and `done` is
// called later from the response handler.
void show_file_dialog(Shell& s, const FileDialogRequest& req, std::function<void(std::optional<std::string>)> done) {
    auto action = req.save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN;
    const char* title = !req.title.empty() ? req.title.c_str() : (req.save ? "Save File" : "Open File");
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(title, GTK_WINDOW(s.window), action, nullptr, nullptr);
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    if (req.save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    for (const auto& f : req.filters) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, f.name.c_str());
        for (const auto& ext : f.extensions) gtk_file_filter_add_pattern(filter, ("*." + ext).c_str());
        gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
    }
    // A directory opens as the current folder. A file path is used only for save dialogs, so an
    // open dialog ignores it.
    if (!req.default_path.empty()) {
        if (g_file_test(req.default_path.c_str(), G_FILE_TEST_IS_DIR))
            gtk_file_chooser_set_current_folder(chooser, req.default_path.c_str());
        else if (req.save)
            gtk_file_chooser_set_filename(chooser, req.default_path.c_str());
    }
    // This runs after default_path, so a suggested name replaces the file name that default_path
    // set.
    if (req.save && !req.suggested_name.empty()) gtk_file_chooser_set_current_name(chooser, req.suggested_name.c_str());
    auto* job = new DialogJob{dialog, std::move(done)};
    g_signal_connect(dialog, "response", G_CALLBACK(on_dialog_response), job);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

// Returns nullopt on success, or the launcher's failure text.
std::optional<std::string> launch_uri(const std::string& url) {
    GError* err = nullptr;
    if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &err)) return std::nullopt;
    std::string text = err ? err->message : "unknown error";
    if (err) g_error_free(err);
    return text;
}

// The event and payload are copied into the task and delivered on the main thread in posting
// order.
void ShellPlatform::emit(const std::string& event, const json::Json& payload) {
    post_to_main([event, payload] { deliver_event(the_shell(), event, payload); });
}

// This blocks the calling thread until the dialog closes. It returns nullopt on cancel, or when
// the program is closing.
std::optional<std::string> ShellPlatform::pick_file(const std::vector<app::FileFilter>& filters) {
    FileDialogRequest req;
    req.filters = filters;
    return call_on_main<std::string>([req](auto done) { show_file_dialog(the_shell(), req, std::move(done)); });
}

std::optional<std::string> ShellPlatform::save_file(const std::string& suggested_name,
                                                    const std::vector<app::FileFilter>& filters) {
    FileDialogRequest req;
    req.save = true;
    req.suggested_name = suggested_name;
    req.filters = filters;
    return call_on_main<std::string>([req](auto done) { show_file_dialog(the_shell(), req, std::move(done)); });
}

std::optional<std::string> ShellPlatform::open_url(const std::string& url) {
    // From the main thread call_on_main would wait for a task that main thread itself has to run,
    // so the launch happens directly.
    if (on_main_thread()) return launch_uri(url);
    // Answer: the failure text, or "" for success.
    auto r = call_on_main<std::string>([url](auto done) { done(launch_uri(url).value_or("")); });
    // nullopt from call_on_main means the program closed before answering, and that is reported as
    // a failure text.
    if (!r) return std::string("the program is closing");
    if (r->empty()) return std::nullopt;
    return r;
}

}  // namespace shell
