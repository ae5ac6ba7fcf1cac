/*
 * Writes the bytes to a hidden temporary file beside the target, sets its mode, flushes it, closes
 * it and renames it over the target. Each failing step removes the temporary file and returns a
 * message that includes the errno text.
 */
#include "core/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace core {

Status<std::string> replace_file(const std::filesystem::path& target, std::string_view bytes, mode_t mode) {
    struct stat st {};
    // An existing target's permission bits, including setuid, setgid and sticky (07777), override
    // the mode argument.
    if (::stat(target.c_str(), &st) == 0) mode = st.st_mode & 07777;
    // The temporary file sits in the same folder, so the rename stays within one file system.
    // mkstemp fills in the XXXXXX inside tmpl itself.
    std::string tmpl = (target.parent_path() / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return Err(std::string("cannot create a temporary file: ") + std::strerror(errno));
    auto fail = [&](const char* what) -> Status<std::string> {
        std::string msg = std::string(what) + ": " + std::strerror(errno);
        ::close(fd);
        ::unlink(tmpl.c_str());
        return Err(msg);
    };
    size_t done = 0;
    // write may store fewer bytes than asked, so the loop resumes from done; a write interrupted
    // by a signal (EINTR) is retried.
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("cannot write the temporary file");
        }
        done += size_t(n);
    }
    // mkstemp creates the file with mode 0600, so the wanted mode has to be set explicitly.
    if (::fchmod(fd, mode) != 0) return fail("cannot set the file mode");
    if (::fsync(fd) != 0) return fail("cannot flush the temporary file");
    // This step does not use fail, which would close the descriptor a second time.
    if (::close(fd) != 0) {
        std::string msg = std::string("cannot close the temporary file: ") + std::strerror(errno);
        ::unlink(tmpl.c_str());
        return Err(msg);
    }
    // rename replaces the target in one step; if it fails, the target keeps its old content.
    if (::rename(tmpl.c_str(), target.c_str()) != 0) {
        std::string msg = std::string("cannot rename the temporary file: ") + std::strerror(errno);
        ::unlink(tmpl.c_str());
        return Err(msg);
    }
    return Unit{};
}

}  // namespace core
