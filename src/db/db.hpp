#pragma once
// The program's one database connection and how it is opened.
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>

#include "core/clock.hpp"
#include "core/result.hpp"
#include "db/sqlite.hpp"

namespace db {

struct DbError {
    enum class Kind { Env, Io, Sqlite };
    Kind kind;
    std::string detail;

    static DbError env(std::string d) { return {Kind::Env, std::move(d)}; }
    static DbError io(std::string d) { return {Kind::Io, std::move(d)}; }
    static DbError sqlite(std::string d) { return {Kind::Sqlite, std::move(d)}; }
    std::string display() const;
};

// Thrown by Db::lock when an earlier holder left by an exception.
class Poisoned : public std::runtime_error {
public:
    Poisoned() : std::runtime_error("db mutex poisoned") {}
};

// Text host callbacks give instead of failing on a poisoned lock.
inline constexpr const char* kLockFailed = "数据库锁获取失败";

// One SQLite connection behind one mutex. A holder that leaves by an
// exception poisons it; later lockers get Poisoned.
class Db {
public:
    explicit Db(sqlite::Connection conn) : conn_(std::move(conn)) {}

    class Guard {
    public:
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        Guard(Guard&& o) noexcept : db_(o.db_), lock_(std::move(o.lock_)), exceptions_(o.exceptions_) {}
        ~Guard();
        sqlite::Connection& conn() { return db_->conn_; }
        sqlite::Connection* operator->() { return &db_->conn_; }

    private:
        friend class Db;
        explicit Guard(Db& db);
        Db* db_;
        std::unique_lock<std::mutex> lock_;
        int exceptions_;
    };

    Guard lock();
    bool poisoned() const;

private:
    mutable std::mutex mutex_;
    bool poisoned_ = false;
    sqlite::Connection conn_;
};

// $XDG_DATA_HOME/TallyLoom, else $HOME/.local/share/TallyLoom. Creates nothing.
core::Result<std::filesystem::path, DbError> data_dir();

// Opens the data folder, "logs" and "tally.db", migrates, seeds.
core::Result<std::unique_ptr<Db>, DbError> init();
// The same on a given folder (tests and the test host).
core::Result<std::unique_ptr<Db>, DbError> init_at(const std::filesystem::path& dir);

// Creates the default project when the projects table is empty.
void seed_default_project(sqlite::Connection& conn);

// Brings the schema to the current version; throws sqlite::Error.
void migrate(sqlite::Connection& conn);
// Runs the steps up to `target` only (tests build older databases with it).
void migrate_to(sqlite::Connection& conn, int target);
inline constexpr int kSchemaVersion = 15;

inline std::string now_iso() { return core::now_iso(); }

}  // namespace db
