/*
 * POSIX file helpers: an atomic write through a temporary sibling file renamed over the target, a
 * whole-file read that accepts only regular files, and a UTF-8 check. The descriptor holder Fd
 * closes its descriptor on scope exit unless fd has been set to -1.
 */
#include "commands/backup/files.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/text.hpp"

namespace commands::backup {
namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

// Closes a descriptor when it goes out of scope.
struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

std::error_code write_file_atomic(const std::filesystem::path& target, std::string_view data) {
    std::string name = ".";
    name += target.filename().string();
    // mkostemp replaces the six X's, giving a hidden file in the target's own directory, so the
    // final rename stays within one file system.
    name += ".tmp-XXXXXX";
    std::string tmpl = (target.parent_path() / name).string();
    Fd f{::mkostemp(tmpl.data(), O_CLOEXEC)};  // created 0600
    if (f.fd < 0) return last_error();
    auto fail = [&] {
        // errno is read before unlink, which may change it, so the caller sees the step that
        // failed.
        std::error_code ec = last_error();
        ::unlink(tmpl.c_str());
        return ec;
    };
    for (size_t done = 0; done < data.size();) {
        ssize_t n = ::write(f.fd, data.data() + done, data.size() - done);
        if (n < 0) {
            // An interrupted write is retried; a short write continues from where it stopped.
            if (errno == EINTR) continue;
            return fail();
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(f.fd) != 0) return fail();
    int fd = f.fd;
    // The holder is disarmed first so the descriptor is closed once and a close failure can still
    // be reported.
    f.fd = -1;
    if (::close(fd) != 0) return fail();
    if (::rename(tmpl.c_str(), target.c_str()) != 0) return fail();
    return {};
}

std::optional<std::string> read_regular_file(const std::filesystem::path& path, std::error_code& ec) {
    Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (f.fd < 0) {
        ec = last_error();
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) {
        ec = last_error();
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        ec = std::make_error_code(std::errc::is_a_directory);
        return std::nullopt;
    }
    std::string out;
    // st_size only sizes the reserve; reading goes on until read returns 0.
    out.reserve(static_cast<size_t>(st.st_size));
    char buf[64 * 1024];
    while (true) {
        ssize_t n = ::read(f.fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            ec = last_error();
            return std::nullopt;
        }
        if (n == 0) return out;
        out.append(buf, static_cast<size_t>(n));
    }
}

bool valid_utf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        size_t at = i;
        // A decoded U+FFFD is an error unless the text spells it.
        if (core::next_code_point(s, i) == 0xFFFD && s.compare(at, 3, "\xEF\xBF\xBD") != 0) return false;
    }
    return true;
}

}  // namespace commands::backup
