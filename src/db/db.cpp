/*
 * Locates the per-user data folder, creates it with private permissions, opens and prepares the
 * SQLite database, and serialises access to the single connection. init resolves the folder with
 * data_dir and passes it to init_at. init_at creates the folder and its logs subfolder, opens
 * tally.db under a restrictive umask, tightens any existing database files, migrates, and seeds a
 * default project. Db::lock returns a Guard holding the mutex, and a Guard destroyed while a new
 * exception unwinds marks the Db poisoned, so later lock calls throw. sqlite::Error thrown during
 * setup becomes a DbError value.
 */
#include "db/db.hpp"

#include <cstdlib>
#include <exception>
#include <fmt/format.h>
#include <sys/stat.h>
#include <system_error>

#include "core/uuid.hpp"

namespace fs = std::filesystem;

namespace db {

std::string DbError::display() const {
    // Env and Io get their own prefixes, while Sqlite falls through to the generic database text.
    switch (kind) {
        case Kind::Env: return fmt::format("无法解析应用数据目录: {}", detail);
        case Kind::Io: return fmt::format("创建数据目录失败: {}", detail);
        case Kind::Sqlite: break;
    }
    return fmt::format("数据库错误: {}", detail);
}

// The count of in-flight exceptions is recorded so the destructor poisons only when an exception
// began after this Guard was taken. A Guard used inside a destructor that runs during unwinding
// then releases without poisoning.
Db::Guard::Guard(Db& db) : db_(&db), lock_(db.mutex_), exceptions_(std::uncaught_exceptions()) {}

Db::Guard::~Guard() {
    // A moved-from Guard no longer owns the lock, so only the live holder can poison.
    if (lock_.owns_lock() && std::uncaught_exceptions() > exceptions_) db_->poisoned_ = true;
}

// The mutex is taken before poisoned_ is read. When poisoned, g unwinds with the throw and
// releases the lock again.
Db::Guard Db::lock() {
    Guard g(*this);
    if (poisoned_) throw Poisoned();
    return g;
}

// std::mutex is not recursive, so this must not be called while the same thread holds a Guard.
bool Db::poisoned() const {
    std::lock_guard l(mutex_);
    return poisoned_;
}

core::Result<fs::path, DbError> data_dir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // An empty or relative XDG_DATA_HOME is ignored in favour of the HOME path.
    if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "TallyLoom";
    const char* home = std::getenv("HOME");
    if (!home || !*home) return core::Err{DbError::env("无法解析系统数据目录")};
    return fs::path(home) / ".local" / "share" / "TallyLoom";
}

namespace {

// Creates a folder and its parents; the data folder is private to the user.
std::error_code make_private_dir(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return ec;
    // Rejects a path that already exists as something other than a folder.
    if (!fs::is_directory(dir, ec)) return std::make_error_code(std::errc::not_a_directory);
    ::chmod(dir.c_str(), 0700);
    return {};
}

std::string io_text(const std::error_code& ec) {
    return fmt::format("{} (os error {})", ec.message(), ec.value());
}

// The database and its journal files are the user's alone.
void restrict_db_files(const fs::path& dir) {
    for (const char* name : {"tally.db", "tally.db-wal", "tally.db-shm"}) {
        fs::path p = dir / name;
        // WAL mode creates the -wal and -shm files beside the database, and only the files present
        // are touched.
        if (fs::exists(p)) ::chmod(p.c_str(), 0600);
    }
}

}  // namespace

core::Result<std::unique_ptr<Db>, DbError> init_at(const fs::path& dir) {
    if (auto ec = make_private_dir(dir)) return core::Err{DbError::io(io_text(ec))};
    if (auto ec = make_private_dir(dir / "logs")) return core::Err{DbError::io(io_text(ec))};
    try {
        // New files are created 0600 from the start.
        mode_t old_mask = ::umask(0077);
        sqlite::Connection conn = [&] {
            struct Restore {
                mode_t m;
                ~Restore() { ::umask(m); }
            } restore{old_mask};
            auto c = sqlite::Connection::open((dir / "tally.db").string());
            // Foreign-key enforcement is a per-connection setting, so it is set on every open.
            c.exec("PRAGMA foreign_keys = ON");
            c.exec("PRAGMA journal_mode = WAL");
            // Room for a large store's tasks table, so listing totals scans memory.
            c.exec("PRAGMA cache_size = -65536");
            return c;
        }();
        // Covers files left from earlier runs that were created before the umask applied.
        restrict_db_files(dir);
        migrate(conn);
        // Runs after migrate, because it needs the projects table.
        seed_default_project(conn);
        return std::make_unique<Db>(std::move(conn));
    } catch (const sqlite::Error& e) {
        return core::Err{DbError::sqlite(e.what())};
    }
}

core::Result<std::unique_ptr<Db>, DbError> init() {
    auto dir = data_dir();
    if (!dir) return core::Err{dir.error()};
    return init_at(*dir);
}

void seed_default_project(sqlite::Connection& conn) {
    if (conn.query_int("SELECT COUNT(*) FROM projects") != 0) return;
    std::string now = now_iso();
    // ?2 fills both timestamps, and the row is the default project, with priority 50.
    conn.prepare(
            "INSERT INTO projects (id, name, icon, description, priority, status, is_default, "
            "created_at, updated_at) VALUES (?1, '默认项目', '📁', '', 50, 'active', 1, ?2, ?2)")
        .bind_all(core::new_uuid(), now)
        .run();
}

}  // namespace db
