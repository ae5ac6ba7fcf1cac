#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for tests: fixed answers by path, one
// connection at a time, "Connection: close".
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace testing_support {

class LoopbackHttp {
public:
    struct Answer {
        int status = 200;
        std::string body;
    };

    LoopbackHttp() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        ::listen(fd_, 8);
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackHttp() {
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }

    void set(const std::string& path, Answer a) {
        std::lock_guard lock(mutex_);
        answers_[path] = std::move(a);
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    void serve() {
        while (!stop_) {
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            std::string req;
            char buf[4096];
            while (req.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = ::read(c, buf, sizeof buf);
                if (n <= 0) break;
                req.append(buf, size_t(n));
            }
            size_t sp1 = req.find(' '), sp2 = req.find(' ', sp1 + 1);
            std::string path = sp1 == std::string::npos ? "" : req.substr(sp1 + 1, sp2 - sp1 - 1);
            Answer a{404, "not found"};
            {
                std::lock_guard lock(mutex_);
                if (auto it = answers_.find(path); it != answers_.end()) a = it->second;
            }
            std::string head = "HTTP/1.1 " + std::to_string(a.status) + " X\r\nContent-Length: " +
                               std::to_string(a.status == 204 ? 0 : a.body.size()) + "\r\nConnection: close\r\n\r\n";
            std::string out = head + (a.status == 204 ? "" : a.body);
            size_t done = 0;
            while (done < out.size()) {
                ssize_t n = ::write(c, out.data() + done, out.size() - done);
                if (n <= 0) break;
                done += size_t(n);
            }
            ::close(c);
        }
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::map<std::string, Answer> answers_;
    std::thread thread_;
};

}  // namespace testing_support
