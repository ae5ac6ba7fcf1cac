/*
 * The constructor binds a listening socket on a free loopback port and starts one thread that
 * serves connections one at a time. Each connection is read to the end of its header block and its
 * Content-Length body, recorded, answered with the next queued reply and closed. Tests call
 * reply() before a request and requests() after it; both lock the mutex the server thread uses.
 * Destruction shuts the listening socket to end the loop, then joins the thread.
 */
#pragma once
// A scripted HTTP/1.1 server on 127.0.0.1 for the services that cannot run
// here. It records every request (method, target, headers, body) and sends
// the queued replies in order; with none queued it answers 200 "{}".
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testing_support {

struct RecordedRequest {
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // Lowercases ASCII letters so header names compare case-insensitively.
    static std::string lower(std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s;
    }
    // First header of that name (case-insensitive), or nullopt.
    std::optional<std::string> header(const std::string& name) const {
        for (const auto& [k, v] : headers)
            if (lower(k) == lower(name)) return v;
        return std::nullopt;
    }
};

// The defaults form the 200 "{}" JSON answer used when nothing is queued.
struct ScriptedReply {
    int status = 200;
    std::string reason = "OK";
    std::string body = "{}";
    std::string content_type = "application/json";
    // Extra headers, written after Content-Type in the order given.
    std::vector<std::pair<std::string, std::string>> headers;
};

class LoopbackHttp {
public:
    LoopbackHttp() {
        // addr is zero-initialised, so port 0 lets the kernel choose a free port, which
        // getsockname reads back.
        listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listen_fd_, 16);
        socklen_t len = sizeof addr;
        ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // The thread starts last, after the socket is listening and the port is known.
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackHttp() {
        // Wakes the blocked accept().
        ::shutdown(listen_fd_, SHUT_RDWR);
        // The join comes before the close, so the descriptor is not closed while the server thread
        // may still be using it.
        thread_.join();
        ::close(listen_fd_);
    }
    LoopbackHttp(const LoopbackHttp&) = delete;
    LoopbackHttp& operator=(const LoopbackHttp&) = delete;

    uint16_t port() const { return port_; }
    std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    void reply(ScriptedReply r) {
        std::lock_guard lock(mutex_);
        replies_.push_back(std::move(r));
    }
    // Returns a copy, so the caller can read it while the server thread keeps appending.
    std::vector<RecordedRequest> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    void serve() {
        for (;;) {
            // accept fails once the listening socket is shut down, which ends the thread.
            int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) return;
            handle(fd);
            ::close(fd);
        }
    }

    // Appends up to 4096 bytes; returns false on end of stream or on error.
    static bool read_more(int fd, std::string& buf) {
        char chunk[4096];
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        buf.append(chunk, static_cast<size_t>(n));
        return true;
    }

    void handle(int fd) {
        std::string buf;
        size_t head_end;
        // Reads until the blank line ending the headers. A peer that closes before then is dropped
        // with no record and no reply.
        while ((head_end = buf.find("\r\n\r\n")) == std::string::npos)
            if (!read_more(fd, buf)) return;
        RecordedRequest req;
        std::string head = buf.substr(0, head_end);
        size_t line_end = head.find("\r\n");
        std::string request_line = head.substr(0, line_end);
        // The method is the text before the first space and the target lies between the first and
        // last spaces, so "PUT /dav/file.bin HTTP/1.1" gives PUT and /dav/file.bin.
        size_t sp1 = request_line.find(' '), sp2 = request_line.rfind(' ');
        req.method = request_line.substr(0, sp1);
        req.target = request_line.substr(sp1 + 1, sp2 - sp1 - 1);
        size_t content_length = 0;
        // Header lines start just past the request line's CR LF.
        size_t pos = line_end == std::string::npos ? head.size() : line_end + 2;
        while (pos < head.size()) {
            size_t next = head.find("\r\n", pos);
            if (next == std::string::npos) next = head.size();
            std::string line = head.substr(pos, next - pos);
            size_t colon = line.find(':');
            std::string name = line.substr(0, colon);
            std::string value = colon == std::string::npos ? "" : line.substr(colon + 1);
            // Spaces after the colon are stripped; trailing spaces stay in the value.
            value.erase(0, value.find_first_not_of(' '));
            req.headers.emplace_back(name, value);
            if (RecordedRequest::lower(name) == "content-length") content_length = std::stoul(value);
            pos = next + 2;
        }
        // Bytes already read past the blank line are the start of the body.
        std::string body = buf.substr(head_end + 4);
        // Keeps reading until Content-Length bytes have arrived. If the peer closes early, the
        // short body is kept as received.
        while (body.size() < content_length)
            if (!read_more(fd, body)) break;
        // Bytes beyond Content-Length are dropped.
        req.body = body.substr(0, content_length);

        // A default-constructed reply is used when the queue is empty.
        ScriptedReply r;
        {
            // Recording the request and taking the reply under one lock pairs the nth request with
            // the nth queued reply.
            std::lock_guard lock(mutex_);
            requests_.push_back(req);
            if (!replies_.empty()) {
                r = std::move(replies_.front());
                replies_.pop_front();
            }
        }
        std::string out = "HTTP/1.1 " + std::to_string(r.status) + " " + r.reason + "\r\n";
        out += "Content-Type: " + r.content_type + "\r\n";
        for (const auto& [name, value] : r.headers) out += name + ": " + value + "\r\n";
        // Connection: close matches closing the socket after a single exchange, so each request
        // arrives on a new connection.
        out += "Content-Length: " + std::to_string(r.body.size()) + "\r\nConnection: close\r\n\r\n" + r.body;
        // Loops over partial sends. MSG_NOSIGNAL keeps a peer that has gone away from raising
        // SIGPIPE, and the loop stops on an error.
        for (size_t sent = 0; sent < out.size();) {
            ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
    }

    int listen_fd_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::deque<ScriptedReply> replies_;
    std::vector<RecordedRequest> requests_;
};

// A loopback port with nothing listening on it.
inline uint16_t closed_port() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

}  // namespace testing_support
