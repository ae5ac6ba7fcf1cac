#include "http_mode.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <future>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "addons.hpp"
#include "app/command_table.hpp"

namespace testhost {

namespace {

// kMaxHeader caps how much is buffered while waiting for the blank line that ends the headers;
// kMaxBody caps the Content-Length a request may declare.
constexpr size_t kMaxHeader = 64 * 1024;
constexpr size_t kMaxBody = 64 * 1024 * 1024;

// A single send may write only part of the data, so this loops until everything is out, and
// returns false on the first error or zero-byte write. MSG_NOSIGNAL turns a write to a closed peer
// into an error return instead of a SIGPIPE.
bool send_all(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Only the method, path and body survive parsing; every header other than Content-Length is
// dropped.
struct Request {
    std::string method;
    std::string path;  // without query
    std::string body;
};

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Reads one request: first until "\r\n\r\n", then until the body holds Content-Length bytes.
// Returns nullopt if the peer closes early, the headers grow past kMaxHeader, the declared length
// exceeds kMaxBody, or the length does not parse.
std::optional<Request> read_request(int fd) {
    std::string buf;
    char chunk[8192];
    size_t header_end;
    while ((header_end = buf.find("\r\n\r\n")) == std::string::npos) {
        if (buf.size() > kMaxHeader) return std::nullopt;
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return std::nullopt;
        buf.append(chunk, static_cast<size_t>(n));
    }
    std::istringstream head(buf.substr(0, header_end));
    Request req;
    std::string target, line;
    head >> req.method >> target;
    // Discards the rest of the request line, such as the HTTP version, so the loop below starts at
    // the first header.
    std::getline(head, line);
    size_t length = 0;
    while (std::getline(head, line)) {
        auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        if (lower(line.substr(0, colon)) == "content-length") {
            try {
                // Header lines still end in '\r' because getline splits on '\n' only; stoul skips
                // the leading space and stops at the '\r', so ": 12\r" gives 12.
                length = std::stoul(line.substr(colon + 1));
            } catch (const std::exception&) {
                return std::nullopt;
            }
        }
    }
    if (length > kMaxBody) return std::nullopt;
    // The path is cut at the first '?' or '#', so "/invoke?x=1" routes as "/invoke".
    req.path = target.substr(0, target.find_first_of("?#"));
    // Body bytes that arrived in the same reads as the headers start 4 bytes past the separator
    // and are kept.
    req.body = buf.substr(header_end + 4);
    while (req.body.size() < length) {
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return std::nullopt;
        req.body.append(chunk, static_cast<size_t>(n));
    }
    // Drops any bytes past Content-Length. With no Content-Length the length stays 0 and the body
    // is empty.
    req.body.resize(length);
    return req;
}

void respond(int fd, int status, std::string_view type, std::string_view body) {
    // Only 200, 400 and 404 get their own reason phrase; any other status is sent as "Error".
    const char* reason = status == 200 ? "OK" : status == 400 ? "Bad Request" : status == 404 ? "Not Found" : "Error";
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: " + std::string(type) +
                       "\r\nContent-Length: " + std::to_string(body.size()) +
                       "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
    // The body is sent only if the whole head went out.
    if (send_all(fd, head)) send_all(fd, body);
}

void respond_json(int fd, const json::Json& j) { respond(fd, 200, "application/json", json::dump(j)); }

// Returns nullopt for a missing path or a directory; the error_code overload keeps is_regular_file
// from throwing.
std::optional<std::string> read_file(const std::filesystem::path& p) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(p, ec)) return std::nullopt;
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Picks the type by extension, matched case-sensitively; any other extension is served as
// application/octet-stream.
std::string content_type(const std::filesystem::path& p) {
    auto ext = p.extension().string();
    if (ext == ".js") return "text/javascript";
    if (ext == ".css") return "text/css";
    if (ext == ".html") return "text/html; charset=utf-8";
    if (ext == ".svg") return "image/svg+xml";
    if (ext == ".png") return "image/png";
    if (ext == ".json") return "application/json";
    if (ext == ".woff2") return "font/woff2";
    return "application/octet-stream";
}

// Open event streams; each fd is removed before its connection closes.
class EventHub {
public:
    void add(int fd) {
        std::lock_guard lock(mutex_);
        fds_.push_back(fd);
    }
    void remove(int fd) {
        std::lock_guard lock(mutex_);
        std::erase(fds_, fd);
    }
    // Each message becomes one server-sent-events frame ending in a blank line. Sends run under
    // the mutex, so a connection thread calling remove waits until the broadcast is done, and its
    // fd is not closed mid-send.
    void broadcast(const json::Json& message) {
        std::string frame = "data: " + json::dump(message) + "\n\n";
        std::lock_guard lock(mutex_);
        // A client that went away is dropped by its own connection thread.
        for (int fd : fds_) send_all(fd, frame);
    }

private:
    std::mutex mutex_;
    std::vector<int> fds_;
};

class Server {
public:
    // The event hook captures this, so events the platform emits reach this Server's hub while it
    // lives.
    Server(app::App& app, ScriptedPlatform& platform, std::filesystem::path dist)
        : app_(app), platform_(platform), dist_(std::move(dist)) {
        platform_.on_event = [this](const json::Json& m) { hub_.broadcast(m); };
    }

    // Each connection carries exactly one request and is closed afterwards, matching the
    // "Connection: close" that respond sends.
    void handle(int fd) {
        if (auto req = read_request(fd)) route(fd, *req);
        else respond(fd, 400, "text/plain", "bad request");
        ::close(fd);
    }

private:
    // Routes are tried in order. Any GET that matches none of them falls through to serve_file, so
    // only unmatched non-GET requests get a 404 here.
    void route(int fd, const Request& req) {
        if (req.method == "POST" && req.path == "/invoke") return invoke(fd, req.body);
        if (req.method == "GET" && req.path == "/events") return stream_events(fd);
        if (req.method == "POST" && req.path == "/test/dialog") {
            auto body = parse(fd, req.body);
            if (!body) return;
            // A missing or non-string "answer" is queued as nullopt, which is what the next
            // pick_file or save_file call then returns.
            const auto& a = body->contains("answer") ? (*body)["answer"] : json::Json(nullptr);
            platform_.queue(a.is_string() ? std::optional<std::string>(a.get<std::string>()) : std::nullopt);
            return respond_json(fd, nullptr);
        }
        if (req.method == "GET" && req.path == "/test/opened") return respond_json(fd, platform_.opened());
        if (req.method == "POST" && req.path == "/test/emit") {
            auto body = parse(fd, req.body);
            if (!body) return;
            // A missing "event" is sent with an empty name, and a missing "payload" is sent as
            // null.
            platform_.emit(body->value("event", ""), body->contains("payload") ? (*body)["payload"] : nullptr);
            return respond_json(fd, nullptr);
        }
        if (req.method == "GET") return serve_file(fd, req.path);
        respond(fd, 404, "text/plain", "not found");
    }

    // Sends the 400 itself, so callers only return on nullopt. Valid JSON that is not an object,
    // such as [1], is refused too.
    std::optional<json::Json> parse(int fd, const std::string& body) {
        try {
            auto j = json::Json::parse(body);
            if (j.is_object()) return j;
        } catch (const std::exception&) {
            // Answered below.
        }
        respond(fd, 400, "text/plain", "expected a JSON object");
        return std::nullopt;
    }

    // Add-ons answer first; a name they do not claim goes to the core command table. Both paths
    // produce the same {"ok","value"} or {"ok":false,"error"} reply.
    void invoke(int fd, const std::string& body) {
        auto msg = parse(fd, body);
        if (!msg) return;
        std::string name = msg->value("cmd", "");
        json::Json args = msg->contains("args") ? (*msg)["args"] : json::Json::object();
        app::Outcome outcome;
        if (auto addon = call_addon(name, args, platform_)) {
            outcome = std::move(*addon);
        } else {
            const app::Command* cmd = app::commands().find(name);
            // A name missing from the table is handled like a Sync command and takes the lock as
            // well.
            bool sync = !cmd || cmd->mode == app::Mode::Sync;
            std::promise<app::Outcome> done;
            {
                // Core commands run one at a time, like on the program's core thread.
                std::unique_lock core(core_mutex_, std::defer_lock);
                // The lock covers only the dispatch call and is released before the wait below.
                // This keeps Sync commands from different connections from running their dispatch
                // at the same time.
                if (sync) core.lock();
                app::commands().dispatch(app_, name, json::dump(args),
                                         [&done](app::Outcome o) { done.set_value(std::move(o)); });
            }
            // Blocks this connection's thread until the dispatch callback sets the promise.
            outcome = done.get_future().get();
        }
        json::Json reply;
        reply["ok"] = outcome.ok;
        if (outcome.ok) reply["value"] = outcome.value;
        else reply["error"] = outcome.error;
        respond_json(fd, reply);
    }

    // The stream gets no Content-Length and stays open. The ": open" comment line reaches the
    // browser at once, and the fd joins the hub only after the headers, so no event frame can
    // precede them.
    void stream_events(int fd) {
        if (!send_all(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-store\r\n"
                          "Connection: keep-alive\r\n\r\n: open\n\n"))
            return;
        hub_.add(fd);
        char sink[256];
        // The browser sends nothing more; a read of 0 means it went away.
        while (::recv(fd, sink, sizeof sink, 0) > 0) {
        }
        // Removed here, before handle closes the fd.
        hub_.remove(fd);
    }

    void serve_file(int fd, const std::string& path) {
        // rfind at position 0 only tests whether path starts with "/assets/".
        bool asset = path.rfind("/assets/", 0) == 0;
        if (asset) {
            // Only plain names below dist/assets; nothing outside the build output.
            if (path.find("..") != std::string::npos || path.find('\\') != std::string::npos ||
                path.find('%') != std::string::npos) {
                return respond(fd, 404, "text/plain", "not found");
            }
            // substr(1) drops the leading '/', so "/assets/app.js" joins as dist/assets/app.js; an
            // absolute right operand would replace dist_ entirely.
            auto file = dist_ / path.substr(1);
            if (auto data = read_file(file)) return respond(fd, 200, content_type(file), *data);
            return respond(fd, 404, "text/plain", "not found");
        }
        // Every other path is the page, as the program's asset fallback does.
        auto page = read_file(dist_ / "index.html");
        if (!page) return respond(fd, 404, "text/plain", "no built page in " + dist_.string());
        // The flag script goes right after the 6 characters of "<head>", ahead of any script later
        // in the page. A page without "<head>" is served unchanged.
        auto head = page->find("<head>");
        if (head != std::string::npos)
            page->insert(head + 6, "<script>window.__TALLY_HTTP__=true</script>");
        respond(fd, 200, "text/html; charset=utf-8", *page);
    }

    app::App& app_;
    ScriptedPlatform& platform_;
    std::filesystem::path dist_;
    EventHub hub_;
    // Shared by all connection threads, so it serializes Sync core commands across connections.
    std::mutex core_mutex_;
};

}  // namespace

// Listens on the loopback address only and returns 1 if socket, bind, listen or accept fails;
// otherwise it loops forever.
int run_http(app::App& app, ScriptedPlatform& platform, int port, const std::filesystem::path& dist) {
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener < 0) {
        std::cerr << "socket: " << std::strerror(errno) << "\n";
        return 1;
    }
    int yes = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener, 64) != 0) {
        std::cerr << "bind 127.0.0.1:" << port << ": " << std::strerror(errno) << "\n";
        ::close(listener);
        return 1;
    }
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    // getsockname reports the real port when 0 was requested. The flush makes the line visible at
    // once to a test reading stdout.
    std::cout << "listening http://127.0.0.1:" << ntohs(addr.sin_port) << "\n" << std::flush;

    Server server(app, platform, dist);
    for (;;) {
        int fd = ::accept(listener, nullptr, nullptr);
        if (fd < 0) {
            // An accept interrupted by a signal is retried rather than ending the server.
            if (errno == EINTR) continue;
            std::cerr << "accept: " << std::strerror(errno) << "\n";
            ::close(listener);
            return 1;
        }
        // Each connection gets its own detached thread holding a reference to server, which stays
        // alive because this loop never exits.
        std::thread([&server, fd] { server.handle(fd); }).detach();
    }
}

}  // namespace testhost
