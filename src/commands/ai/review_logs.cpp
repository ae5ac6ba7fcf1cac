/*
 * Stores and reads the project review logs. write_log_file creates the folder chain one level at a
 * time and replaces the file through core::replace_file. get_project_log resolves a date to the
 * stored relative path, checks it with backup::safe_log_rel and reads the file with plain POSIX
 * calls. list_project_logs returns the rows newest date first, and the to_json overloads build the
 * camelCase objects the commands return.
 */
#include "commands/ai/review_logs.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include "commands/backup/backup.hpp"
#include "core/atomic_file.hpp"
#include "core/text.hpp"

namespace fs = std::filesystem;

namespace commands::ai {
namespace {

// Gives the strerror text followed by the error number in parentheses.
std::string os_error_text(int err) { return fmt::format("{} (os error {})", std::strerror(err), err); }

// Creates one folder level, private to the user; an existing folder is fine.
bool make_dir(const fs::path& dir, std::string& error) {
    // The 0700 mode is further narrowed by the process umask.
    if (::mkdir(dir.c_str(), 0700) == 0) return true;
    int err = errno;
    struct stat st {};
    // An existing entry counts only when stat shows a folder; a file in the way is reported with
    // the ENOTDIR text instead of EEXIST.
    if (err == EEXIST && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
    error = os_error_text(err == EEXIST ? ENOTDIR : err);
    return false;
}

core::Result<std::string, std::string> read_file(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return core::Err{os_error_text(errno)};
    std::string text;
    char buf[8192];
    // Reads in 8 KiB chunks until end of file; a read interrupted by a signal is retried rather
    // than treated as a failure.
    while (true) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            return core::Err{os_error_text(err)};
        }
        if (n == 0) break;
        text.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    // Any text that sanitize_utf8 would change counts as invalid, so the whole file is rejected
    // instead of being returned in part.
    if (core::sanitize_utf8(text) != text) return core::Err{std::string("stream did not contain valid UTF-8")};
    return text;
}

}  // namespace

json::Json to_json(const AiLogEntry& e) {
    json::Json j = json::Json::object();
    j["projectId"] = e.project_id;
    j["logDate"] = e.log_date;
    j["content"] = e.content;
    j["createdAt"] = e.created_at;
    return j;
}

json::Json to_json(const AiLogMeta& m) {
    json::Json j = json::Json::object();
    j["logDate"] = m.log_date;
    j["filePath"] = m.file_path;
    j["createdAt"] = m.created_at;
    return j;
}

json::Json to_json(const std::vector<AiLogMeta>& list) {
    json::Json a = json::Json::array();
    for (const auto& m : list) a.push_back(to_json(m));
    return a;
}

std::string log_rel_path(std::string_view project_id, std::string_view date) {
    return fmt::format("logs/{}/{}.md", project_id, date);
}

core::Status<std::string> write_log_file(const fs::path& data_dir, std::string_view rel, std::string_view text) {
    const fs::path target = data_dir / fs::path(rel);
    std::string error;
    fs::path dir = data_dir;
    if (!make_dir(dir, error)) return core::Err{error};
    // Example: rel "logs/p1/D.md" creates data_dir, then data_dir/logs, then data_dir/logs/p1.
    // data_dir itself is made as a single level, so its own parent must already exist.
    for (const auto& part : fs::path(rel).parent_path()) {
        dir /= part;
        if (!make_dir(dir, error)) return core::Err{error};
    }

    return core::replace_file(target, text, 0600);
}

core::Result<fs::path, AiError> review_data_dir(const fs::path& registered) {
    // An empty path means no folder was registered.
    if (!registered.empty()) return registered;
    auto dir = db::data_dir();
    // A failure to find the system folder is reported as a request error.
    if (!dir) return core::Err{AiError::request(dir.error().display())};
    return dir.value();
}

core::Result<std::string, AiError> get_project_log(db::Db& db, const fs::path& data_dir, std::string_view project_id,
                                                   std::string_view log_date) {
    auto guard = db.lock();
    std::string rel;
    try {
        auto st = guard->prepare("SELECT file_path FROM ai_logs WHERE project_id = ?1 AND log_date = ?2");
        st.bind_all(project_id, log_date);
        // A missing row and a stored path that fails safe_log_rel both give LogNotFound.
        if (!st.step()) return core::Err{AiError{AiError::Kind::LogNotFound, {}}};
        rel = st.text(0);
    } catch (const sqlite::Error& e) {
        return core::Err{AiError::sqlite(e.what())};
    }
    // The path comes from the database and is checked before it is joined to the data folder.
    if (!backup::safe_log_rel(rel)) return core::Err{AiError{AiError::Kind::LogNotFound, {}}};
    auto dir = review_data_dir(data_dir);
    if (!dir) return core::Err{dir.error()};
    auto text = read_file(dir.value() / fs::path(rel));
    if (!text) return core::Err{AiError::io(text.error())};
    return std::move(text).value();
}

core::Result<std::vector<AiLogMeta>, AiError> list_project_logs(db::Db& db, std::string_view project_id) {
    auto guard = db.lock();
    try {
        auto st = guard->prepare(
            "SELECT log_date, file_path, created_at FROM ai_logs\n"
            "         WHERE project_id = ?1 ORDER BY log_date DESC");
        st.bind_all(project_id);
        std::vector<AiLogMeta> list;
        while (st.step()) list.push_back({st.text(0), st.text(1), st.text(2)});
        return list;
    } catch (const sqlite::Error& e) {
        return core::Err{AiError::sqlite(e.what())};
    }
}

}  // namespace commands::ai
