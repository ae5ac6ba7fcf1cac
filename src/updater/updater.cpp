/*
 * Finds and installs updates. check tries each endpoint and hands the first 2xx body to
 * read_manifest, which yields an Update only when the manifest's version is above
 * Settings::current. download_and_install streams the package into memory through libcurl, with
 * on_data firing the DownloadEvents callbacks. It then checks the package's minisign signature and
 * only after that replaces the target file. Transfer is the state that download and on_data share
 * for one request.
 */
#include "updater/updater.hpp"

#include <curl/curl.h>
#include <fmt/format.h>
#include <memory>
#include <spdlog/spdlog.h>

#include "core/atomic_file.hpp"
#include "net/http.hpp"
#include "updater/minisign.hpp"

namespace updater {

namespace {

using core::Err;

struct CurlFree {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

// Filled by on_data during one download. curl is set so that the first chunk can ask for the
// content length.
struct Transfer {
    std::string body;
    const DownloadEvents* events = nullptr;
    bool started = false;
    CURL* curl = nullptr;
};

// libcurl write callback. The first chunk fires started once, with the announced length or nullopt
// when none was sent. Each chunk is appended and its size reported to progress. Returning len
// tells libcurl the data was taken.
size_t on_data(char* ptr, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t len = size * n;
    if (t->events && !t->started) {
        t->started = true;
        curl_off_t total = -1;
        curl_easy_getinfo(t->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
        if (t->events->started)
            t->events->started(total >= 0 ? std::optional<uint64_t>(uint64_t(total)) : std::nullopt);
    }
    t->body.append(ptr, len);
    if (t->events && t->events->progress) t->events->progress(len);
    return len;
}

// GET `url` streaming the body through `t` (net::perform reads whole
// replies and has no progress); the status code or the transport error.
core::Result<long, std::string> download(const std::string& url, Transfer& t) {
    std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
    if (!curl) return Err(std::string("could not start an HTTP request"));
    t.curl = curl.get();
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    // Up to 5 redirects are followed, and only http and https are allowed, both for the first
    // request and after redirects.
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_MAXREDIRS, 5L);
    // Keeps libcurl from using signals for its timeouts in this program with several threads.
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 15L);
    curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, "TallyLoom-Vel-updater");
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Aborts the transfer when it stays under 1024 bytes per second for 30 seconds; the whole
    // download has no time limit.
    curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_LIMIT, 1024L);
    curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_TIME, 30L);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, on_data);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &t);
    CURLcode rc = curl_easy_perform(curl.get());
    // Only transport failures are errors here; an HTTP status is returned for the caller to judge.
    if (rc != CURLE_OK) return Err(std::string(curl_easy_strerror(rc)));
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    return status;
}

// Returns nullopt when the member is missing or is not a string, so a wrong type reads as a
// missing member.
std::optional<std::string> text_member(const json::Json& obj, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace

core::Result<std::optional<Update>, std::string> read_manifest(const Settings& s, std::string_view body) {
    // Parses without exceptions: bad JSON comes back as a discarded value.
    json::Json m = json::Json::parse(body, nullptr, false);
    if (m.is_discarded() || !m.is_object()) return Err(std::string("the update manifest is not a JSON object"));
    auto version_text = text_member(m, "version");
    if (!version_text) return Err(std::string("the update manifest has no version"));
    auto version = Version::parse(*version_text);
    if (!version) return Err(fmt::format("the update manifest's version {} is not a semantic version", *version_text));
    // A version that is not newer is not an error. With current 1.2.0, a manifest saying 1.2.0
    // gives an empty optional, while 1.3.0 goes on.
    if (!(*version > s.current)) return std::optional<Update>{};

    const json::Json* entry = &m;
    // When a "platforms" object exists, the package fields come from its member named by
    // Settings::target, and a missing member is an error. Without that object, the fields are read
    // from the top level.
    if (auto p = m.find("platforms"); p != m.end() && p->is_object()) {
        auto it = p->find(s.target);
        if (it == p->end() || !it->is_object())
            return Err(fmt::format("the update manifest has no package for {}", s.target));
        entry = &*it;
    }
    auto url = text_member(*entry, "url");
    auto signature = text_member(*entry, "signature");
    if (!url || !signature) return Err(std::string("the update manifest lacks the package url or signature"));

    Update u;
    u.current_version = s.current.to_string();
    u.version = version->to_string();
    u.date = text_member(m, "pub_date");
    u.body = text_member(m, "notes");
    u.url = *url;
    u.signature = *signature;
    u.raw_json = m;
    return std::optional<Update>(std::move(u));
}

core::Result<std::optional<Update>, std::string> check(const Settings& s) {
    std::string last_error = "no update endpoint is configured";
    // Endpoints are tried in order. A transport error or a non-2xx status moves on to the next
    // endpoint, and when none answers, only the last failure is reported.
    for (const auto& endpoint : s.endpoints) {
        net::Request req;
        req.url = endpoint;
        req.timeout = std::chrono::seconds(60);
        req.follow_redirects = true;
        auto r = net::perform(req);
        if (!r) {
            last_error = fmt::format("could not fetch the update manifest: {}", r.error().text);
            spdlog::warn("updater: {}", last_error);
            continue;
        }
        if (r->status == 204) return std::optional<Update>{};
        if (r->status < 200 || r->status >= 300) {
            last_error = fmt::format("the update server answered with status {}", r->status);
            spdlog::warn("updater: {}", last_error);
            continue;
        }
        // The first 2xx body decides the result: a bad manifest there is an error, and later
        // endpoints are not tried.
        return read_manifest(s, r->body);
    }
    return Err(last_error);
}

core::Result<core::Unit, std::string> download_and_install(const Update& u, const std::string& pubkey,
                                                           const std::filesystem::path& target,
                                                           const DownloadEvents& events) {
    // The key is parsed first, so a bad key fails before any download.
    auto key = parse_public_key(pubkey);
    if (!key) return Err(key.error());
    Transfer t;
    t.events = &events;
    auto status = download(u.url, t);
    if (!status) return Err(fmt::format("could not download the update: {}", status.error()));
    if (*status < 200 || *status >= 300)
        return Err(fmt::format("the update download answered with status {}", *status));
    // An empty body never reaches on_data, so started is sent here with 0. Listeners thus get
    // started before finished.
    if (!t.started && events.started) events.started(uint64_t(0));
    if (events.finished) events.finished();
    // Verification runs on the whole body in memory, and nothing is written unless it passes.
    auto checked = verify(*key, t.body, u.signature);
    if (!checked) return Err(checked.error());
    // The verified bytes replace the target through core::replace_file with mode 0755.
    auto replaced = core::replace_file(target, t.body, 0755);
    if (!replaced) return Err("could not install the update: " + replaced.error());
    return core::Unit{};
}

}  // namespace updater
