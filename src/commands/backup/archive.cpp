// Writing and reading backup archives.
#include <algorithm>
#include <fmt/format.h>
#include <set>

#include "commands/backup/backup.hpp"
#include "commands/backup/document.hpp"
#include "commands/backup/files.hpp"
#include "zip/archive.hpp"

namespace fs = std::filesystem;

namespace commands::backup {

// The name has one-second resolution, so two exports within the same second get the same name.
std::string export_file_name() {
    return fmt::format("TallyLoom-backup-{}.zip", core::format_local(core::now(), "%Y%m%d-%H%M%S"));
}

core::Result<std::string, BackupError> build_backup_zip(db::Db& db, const fs::path& data_dir) {
    // The lock is held through the dump, the log file reads and the archive build.
    auto guard = db.lock();
    BackupData doc;
    try {
        doc = dump_all(guard.conn(), core::now_iso());
    } catch (const sqlite::Error& e) {
        return core::Err{BackupError::sqlite(e.what())};
    }
    try {
        zipio::Writer zip(zipio::dos_time_utc(core::now()));
        zip.add("data.json", write_document(doc));
        // Log paths that fail safe_log_rel are skipped, and written keeps two rows pointing at one
        // file from adding it twice.
        std::set<std::string> written;
        for (const auto& log : doc.ai_logs) {
            auto rel = safe_log_rel(log.file_path);
            if (!rel || !written.insert(*rel).second) continue;
            std::error_code ec;
            // The error code is not inspected; any failure simply yields no bytes.
            auto bytes = read_regular_file(data_dir / *rel, ec);
            // A log that was deleted or cannot be read is left out on purpose.
            if (!bytes) continue;
            zip.add(*rel, std::move(*bytes));
        }
        // finish returns the whole archive as a byte string.
        return zip.finish();
    } catch (const zipio::Error& e) {
        return core::Err{BackupError::zip(e.what())};
    }
}

std::optional<std::string> safe_log_rel(std::string_view path) {
    // Rejects absolute paths and any path containing "..", even inside a name such as "a..b".
    if (path.empty() || path.front() == '/') return std::nullopt;
    if (path.find("..") != std::string_view::npos) return std::nullopt;
    // The first component, with repeated separators collapsed; "." counts
    // only at the very start.
    std::string_view first;
    // Only a leading "." and empty components are skipped. "./logs/x" and "logs//x" pass, while
    // "x/./logs" has first component "x" and fails. The path is returned unchanged, including its
    // "./".
    for (size_t i = 0; i < path.size();) {
        size_t j = std::min(path.find('/', i), path.size());
        std::string_view comp = path.substr(i, j - i);
        bool at_start = i == 0;
        i = j + 1;
        if (comp.empty() || (comp == "." && !at_start)) continue;
        first = comp;
        break;
    }
    if (first != "logs") return std::nullopt;
    return std::string(path);
}

core::Result<BackupData, BackupError> parse_backup(const std::string& path, const ReadLimits& limits) {
    std::string text;
    try {
        auto reader = zipio::Reader::open(path);
        // Both a missing entry and a member that cannot be opened give the "missing data.json"
        // error. The read stops at document_bytes.
        auto index = reader.locate("data.json");
        auto member = index ? reader.open_member(*index) : std::nullopt;
        if (!member) return core::Err{BackupError::invalid("缺少 data.json")};
        text = member->read_all(limits.document_bytes);
    } catch (const std::system_error& e) {
        return core::Err{BackupError::io(e.code())};
    } catch (const zipio::TooLarge&) {
        return core::Err{BackupError::invalid(fmt::format("data.json 超过 {} 字节的上限", limits.document_bytes))};
    } catch (const zipio::ReadError& e) {
        return core::Err{BackupError::io(e.what())};
    } catch (const zipio::Error& e) {
        return core::Err{BackupError::zip(e.what())};
    }
    // The text is checked as UTF-8 before parsing, and read_document caps the number of values at
    // document_values.
    if (!valid_utf8(text)) return core::Err{BackupError::io("stream did not contain valid UTF-8")};
    BackupData doc;
    try {
        doc = read_document(text, limits.document_values);
    } catch (const json::Error& e) {
        return core::Err{BackupError::invalid(e.what())};
    }
    // The version is checked only after the full parse, and only version 1 is accepted.
    if (doc.version != 1) return core::Err{BackupError::unsupported_version()};
    return doc;
}

}  // namespace commands::backup
