#pragma once
// The one way back to the GTK main loop: every reply, event and window
// request made from another thread goes through post_to_main.
#include <functional>
#include <optional>

namespace shell {

// Queues `fn` on the main loop; calls queued from one thread run in order.
// From the main thread itself the call still queues, so order holds there too.
void post_to_main(std::function<void()> fn);

bool on_main_thread();

// Runs `fn` on the main loop and waits for its answer. `fn` receives a
// completion to call exactly once (it may call it later, e.g. when a dialog
// closes). Returns nullopt at once while the program is closing.
template <class T>
std::optional<T> call_on_main(std::function<void(std::function<void(std::optional<T>)>)> fn);

}  // namespace shell

#include "shell/main_loop_impl.hpp"
