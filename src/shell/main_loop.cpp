#include "shell/main_loop.hpp"

#include <glib.h>

#include <atomic>
#include <map>

namespace shell {

namespace {

std::atomic<bool> g_closing{false};
std::mutex g_pending_mutex;
std::map<const void*, std::function<void()>> g_pending;

gboolean run_posted(gpointer data) {
    auto* fn = static_cast<std::function<void()>*>(data);
    (*fn)();
    return G_SOURCE_REMOVE;
}

void free_posted(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

void post_to_main(std::function<void()> fn) {
    // An idle source per call: sources of one priority run in the order added.
    g_idle_add_full(G_PRIORITY_DEFAULT, run_posted, new std::function<void()>(std::move(fn)), free_posted);
}

bool on_main_thread() { return g_main_context_is_owner(g_main_context_default()); }

bool closing() { return g_closing.load(); }

void track_pending(std::function<void()> cancel, const void* key) {
    std::lock_guard lock(g_pending_mutex);
    g_pending[key] = std::move(cancel);
}

void untrack_pending(const void* key) {
    std::lock_guard lock(g_pending_mutex);
    g_pending.erase(key);
}

// Called on the main thread when the window closes.
void begin_closing() {
    g_closing = true;
    std::map<const void*, std::function<void()>> open;
    {
        std::lock_guard lock(g_pending_mutex);
        open.swap(g_pending);
    }
    for (auto& [key, cancel] : open) cancel();
}

}  // namespace shell
