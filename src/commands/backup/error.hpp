#pragma once
// The one error type of the backup operations (export, preview, import,
// clear). The page receives its display text.
#include <string>
#include <system_error>

namespace commands::backup {

struct BackupError {
    enum class Kind { Invalid, UnsupportedVersion, InvalidMode, Json, Zip, Io, Sqlite, Db };
    Kind kind;
    std::string detail;  // the payload's own display text

    static BackupError invalid(std::string d) { return {Kind::Invalid, std::move(d)}; }
    static BackupError unsupported_version() { return {Kind::UnsupportedVersion, {}}; }
    static BackupError invalid_mode() { return {Kind::InvalidMode, {}}; }
    static BackupError json(std::string d) { return {Kind::Json, std::move(d)}; }
    static BackupError zip(std::string d) { return {Kind::Zip, std::move(d)}; }
    static BackupError io(std::string d) { return {Kind::Io, std::move(d)}; }
    static BackupError io(const std::error_code& ec);
    static BackupError sqlite(std::string d) { return {Kind::Sqlite, std::move(d)}; }
    // `d` is the data-store error's display text, prefix included.
    static BackupError db(std::string d) { return {Kind::Db, std::move(d)}; }

    std::string display() const;
};

// "Permission denied (os error 13)": the system's text of an I/O failure.
std::string io_text(const std::error_code& ec);

}  // namespace commands::backup
