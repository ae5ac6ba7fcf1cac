#pragma once
#include <future>
#include <memory>
#include <mutex>

namespace shell {

// Set once the window has closed; blocking calls then answer nothing.
bool closing();
// Completions of blocking calls that are still open, answered with nullopt
// when the program closes so that no worker waits for ever.
void track_pending(std::function<void()> cancel, const void* key);
void untrack_pending(const void* key);

template <class T>
std::optional<T> call_on_main(std::function<void(std::function<void(std::optional<T>)>)> fn) {
    if (closing()) return std::nullopt;
    struct State {
        std::promise<std::optional<T>> promise;
        std::once_flag once;
    };
    auto state = std::make_shared<State>();
    auto complete = [state](std::optional<T> v) {
        std::call_once(state->once, [&] {
            untrack_pending(state.get());
            state->promise.set_value(std::move(v));
        });
    };
    auto future = state->promise.get_future();
    post_to_main([fn = std::move(fn), complete, state] {
        track_pending([complete] { complete(std::nullopt); }, state.get());
        if (closing()) complete(std::nullopt);
        else fn(complete);
    });
    return future.get();
}

}  // namespace shell
