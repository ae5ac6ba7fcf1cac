#pragma once
// The self-updater: reads the update manifest, offers a newer version,
// downloads its package with progress, checks the minisign signature and
// replaces the installed program file atomically.
//
// Manifest: {"version", "notes"?, "pub_date"?, "platforms": {"linux-x86_64":
// {"url", "signature"}}}; the signature is the Base64 of the .minisig file.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "json/node.hpp"
#include "updater/semver.hpp"

namespace updater {

struct Settings {
    std::vector<std::string> endpoints;
    std::string pubkey;  // Base64 of the minisign public-key file
    Version current;
    std::string target = "linux-x86_64";
};

struct Update {
    std::string current_version;
    std::string version;
    std::optional<std::string> date;
    std::optional<std::string> body;
    std::string url;
    std::string signature;
    json::Json raw_json;
};

// Messages of a download, in the order they are sent.
struct DownloadEvents {
    std::function<void(std::optional<uint64_t> content_length)> started;
    std::function<void(size_t chunk_length)> progress;
    std::function<void()> finished;
};

// Asks the endpoints in order; nullopt when the offered version is not newer.
core::Result<std::optional<Update>, std::string> check(const Settings& s);

// Reads a manifest body (exposed for tests).
core::Result<std::optional<Update>, std::string> read_manifest(const Settings& s, std::string_view body);

// Downloads the package, verifies it with `pubkey` and installs it over
// `target`. On any failure the file at `target` is left as it was.
core::Result<core::Unit, std::string> download_and_install(const Update& u, const std::string& pubkey,
                                                           const std::filesystem::path& target,
                                                           const DownloadEvents& events);

}  // namespace updater
