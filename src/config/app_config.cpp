/*
 * Builds the application context from compiled-in constants and answers the checks made for the
 * page: whether an add-on command is in the fixed grant list, whether a URL may be opened, and
 * what text a refused command gets. It also derives the single-instance bus name and object path
 * from the identifier. build_app_context_on_thread runs the builder on a thread with its own stack
 * size and blocks until that thread ends.
 */
#include "config/app_config.hpp"

#include <pthread.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fmt/format.h>
#include <optional>

#include "build_settings.hpp"

namespace config {

namespace {

// The add-on commands this shell implements for the page; every other
// "plugin:" name is refused.
constexpr std::array<std::string_view, 14> kGranted = {
    "plugin:app|version",       "plugin:app|name",
    "plugin:app|identifier",    "plugin:event|listen",
    "plugin:event|unlisten",    "plugin:event|emit",
    "plugin:window|inner_size", "plugin:resources|close",
    "plugin:process|restart",   "plugin:updater|check",
    "plugin:updater|download_and_install",
    "plugin:dialog|open",       "plugin:dialog|save",
    "plugin:opener|open_url",
};

}  // namespace

// Fields not set here, such as the window settings, keep their defaults.
AppContext build_app_context() {
    AppContext c;
    c.product_name = std::string(kProductName);
    // value() throws when kVersion does not parse, which is the one failure the builder can raise.
    c.version = updater::Version::parse(kVersion).value();
    c.identifier = std::string(kIdentifier);
    c.updater.endpoints = {std::string(build::kUpdateBaseUrl) + "/updates/tallyloom-vel-latest.json"};
    c.updater.pubkey = build::kUpdatePubkey;
    return c;
}

AppContext build_app_context_on_thread() {
    // job lives on this stack frame. The thread writes into it, and it is read only after the
    // join.
    struct Job {
        std::optional<AppContext> context;
    } job;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 8 * 1024 * 1024);
    pthread_t thread;
    auto body = [](void* p) -> void* {
        auto* j = static_cast<Job*>(p);
        try {
            j->context = build_app_context();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "the generated application context failed while it was built: %s\n", e.what());
            // _Exit ends the process at once, so the caller never returns with an empty context.
            std::_Exit(101);
        }
        return nullptr;
    };
    if (pthread_create(&thread, &attr, body, &job) != 0) {
        std::fprintf(stderr, "unable to create thread with 8MiB stack\n");
        std::abort();
    }
    pthread_attr_destroy(&attr);
    // Once the join returns, the thread's write to job.context is complete; the failure path has
    // already ended the process, so the context is set here.
    pthread_join(thread, nullptr);
    return std::move(*job.context);
}

bool addon_granted(std::string_view command) {
    // This is an exact string match, so a command that differs in case or spacing is refused.
    return std::find(kGranted.begin(), kGranted.end(), command) != kGranted.end();
}

std::string not_allowed_text(std::string_view command) {
    return fmt::format("Command {} not allowed by ACL", command);
}

bool opener_scope_allows(std::string_view url) {
    for (std::string_view prefix : {"mailto:", "tel:", "http://", "https://"}) {
        if (url.substr(0, prefix.size()) == prefix) return true;
    }
    return false;
}

std::string single_instance_bus_name() { return std::string(kIdentifier) + ".SingleInstance"; }

std::string single_instance_object_path() {
    std::string path(1, '/');
    path += single_instance_bus_name();
    // For example, an identifier "a.b-c" gives the bus name "a.b-c.SingleInstance" and the path
    // "/a/b_c/SingleInstance".
    for (char& c : path) {
        if (c == '.') c = '/';
        else if (c == '-') c = '_';
    }
    return path;
}

}  // namespace config
