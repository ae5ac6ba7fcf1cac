/*
 * Sends one blocking HTTP request through a fresh libcurl easy handle and collects the whole
 * reply. perform checks and adds the caller's headers to the Easy wrapper, which owns both the
 * handle and the header list, then sets transport limits, authentication, redirect and cancel
 * options. on_body appends each chunk of the reply to a local string. on_progress polls the
 * caller's cancel flag. A transport failure becomes an HttpError; any HTTP status, including 4xx
 * and 5xx, becomes a Response.
 */
#include "net/http.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace net {
namespace {

// call_once makes concurrent perform calls run curl_global_init exactly once per process, before
// any easy handle is created.
void global_init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// Owns one easy handle and the header list it points into.
class Easy {
public:
    // handle_ is null when curl_easy_init fails, and operator bool reports that case.
    Easy() : handle_(curl_easy_init()) {}
    explicit operator bool() const { return handle_ != nullptr; }
    CURL* get() const { return handle_.get(); }

    template <class T>
    void set(CURLoption opt, T value) {
        // Options set here are known to the linked libcurl; a failure would
        // surface as a transfer error, so the code is not kept.
        (void)curl_easy_setopt(handle_.get(), opt, value);
    }
    // The old head is released before reset because `next` is the same list with one more node,
    // and reset alone would free it. When the append fails, the original list is left untouched
    // and headers_ still owns it.
    void add_header(const std::string& line) {
        curl_slist* next = curl_slist_append(headers_.get(), line.c_str());
        if (!next) throw std::bad_alloc();
        (void)headers_.release();
        headers_.reset(next);
    }
    curl_slist* headers() const { return headers_.get(); }

private:
    std::unique_ptr<CURL, EasyDeleter> handle_;
    std::unique_ptr<curl_slist, ListDeleter> headers_;
};

// Returning fewer bytes than size * count would make libcurl end the transfer with a write error.
size_t on_body(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// A non-zero return aborts the transfer with CURLE_ABORTED_BY_CALLBACK.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* cancel = static_cast<const std::atomic<bool>*>(user);
    return cancel->load() ? 1 : 0;
}

// CR, LF and NUL would split a header line into two.
bool safe_header_text(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) == s.npos; }

}  // namespace

core::Result<Response, HttpError> perform(const Request& req) {
    global_init();
    Easy easy;
    if (!easy) return core::Err{HttpError{"failed to create the HTTP client"}};

    // An empty name, or CR, LF or NUL in a name or value, refuses the whole request before
    // anything is sent; for example "a\r\nHost: x" is refused.
    for (const auto& [name, value] : req.headers) {
        if (!safe_header_text(name) || !safe_header_text(value) || name.empty())
            return core::Err{HttpError{"invalid HTTP header value"}};
        easy.add_header(name + ": " + value);
    }
    if (req.bearer) {
        if (!safe_header_text(*req.bearer)) return core::Err{HttpError{"invalid HTTP header value"}};
        easy.add_header("Authorization: Bearer " + *req.bearer);
    }
    // No "Expect: 100-continue" round trip before bodies.
    easy.add_header("Expect:");

    // libcurl writes its detailed message here while the transfer runs. The buffer starts zeroed,
    // so a leading NUL means no message was written.
    char error_buffer[CURL_ERROR_SIZE] = {};
    std::string body;
    easy.set(CURLOPT_ERRORBUFFER, error_buffer);
    easy.set(CURLOPT_URL, req.url.c_str());
    // Only http and https are allowed, for the first URL and for every redirect target.
    easy.set(CURLOPT_PROTOCOLS_STR, "http,https");
    easy.set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    easy.set(CURLOPT_NOSIGNAL, 1L);
    easy.set(CURLOPT_SSL_VERIFYPEER, 1L);
    easy.set(CURLOPT_SSL_VERIFYHOST, 2L);
    // kConnectTimeout is 15 s, so this sets 15000 ms whatever the overall timeout is.
    easy.set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::chrono::milliseconds(kConnectTimeout).count()));
    if (req.timeout.count() > 0) easy.set(CURLOPT_TIMEOUT_MS, static_cast<long>(req.timeout.count()));
    if (req.abort_when_slow) {
        easy.set(CURLOPT_LOW_SPEED_LIMIT, 1024L);
        easy.set(CURLOPT_LOW_SPEED_TIME, 30L);
    }
    // Header names are compared case-insensitively, so a "cookie" header also counts. Any
    // credential turns redirect following off, even when follow_redirects is set.
    bool credentialed = req.basic || req.bearer;
    for (const auto& h : req.headers)
        credentialed = credentialed || curl_strequal(h.first.c_str(), "Authorization") ||
                       curl_strequal(h.first.c_str(), "x-api-key") || curl_strequal(h.first.c_str(), "Cookie");
    easy.set(CURLOPT_FOLLOWLOCATION, req.follow_redirects && !credentialed ? 1L : 0L);
    if (req.basic) {
        easy.set(CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        easy.set(CURLOPT_USERNAME, req.basic->user.c_str());
        easy.set(CURLOPT_PASSWORD, req.basic->password.c_str());
    }
    if (req.cancel) {
        easy.set(CURLOPT_NOPROGRESS, 0L);
        easy.set(CURLOPT_XFERINFOFUNCTION, &on_progress);
        easy.set(CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(req.cancel));
    }

    // HEAD sends no body. GET without a body keeps libcurl's default. Any other method is sent as
    // a custom request unless it is POST. For example, DELETE without a body is sent as a bare
    // custom DELETE, PUT without a body sends a zero-length body, and GET with a body sends that
    // body under the custom method "GET".
    if (req.method == "HEAD") {
        easy.set(CURLOPT_NOBODY, 1L);
    } else if (req.method != "GET" || req.body) {
        if (req.method != "POST") easy.set(CURLOPT_CUSTOMREQUEST, req.method.c_str());
        if (req.body || req.method == "POST" || req.method == "PUT") {
            // The body stays owned by the request until the transfer ends.
            const char* data = req.body ? req.body->data() : "";
            size_t size = req.body ? req.body->size() : 0;
            // The size is set explicitly, so a body that contains NUL bytes is sent in full rather
            // than cut at the first NUL.
            easy.set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(size));
            easy.set(CURLOPT_POSTFIELDS, data);
            // libcurl would label a body as a form; only the caller's type is sent.
            bool typed = false;
            for (const auto& h : req.headers) typed = typed || curl_strequal(h.first.c_str(), "Content-Type");
            // A header name with a colon and no value removes that header from the request.
            if (!typed) easy.add_header("Content-Type:");
        }
    }
    // This is set after the last add_header call, so the list includes the Content-Type removal.
    easy.set(CURLOPT_HTTPHEADER, easy.headers());
    easy.set(CURLOPT_WRITEFUNCTION, &on_body);
    easy.set(CURLOPT_WRITEDATA, &body);

    CURLcode rc = curl_easy_perform(easy.get());
    if (rc != CURLE_OK) {
        // The error buffer's text comes first, with libcurl's generic text for the code as the
        // fallback.
        std::string text = error_buffer[0] ? std::string(error_buffer) : curl_easy_strerror(rc);
        // An abort counts as a cancel only when the flag is actually set at this point.
        if (rc == CURLE_ABORTED_BY_CALLBACK && req.cancel && req.cancel->load()) text = "request cancelled";
        return core::Err{HttpError{std::move(text)}};
    }
    Response out;
    // CURLINFO_RESPONSE_CODE writes a long, which is why Response::status is a long.
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &out.status);
    out.body = std::move(body);
    return out;
}

}  // namespace net
