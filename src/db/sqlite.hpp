#pragma once
// A small RAII layer over the SQLite C API. Failures throw sqlite::Error with
// SQLite's own message; command bodies turn it into their error type.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace sqlite {

class Error : public std::runtime_error {
public:
    Error(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

class Statement;

class Connection {
public:
    // Opens (creating when missing) a file for reading and writing, with URI
    // names allowed and without SQLite's own per-connection mutex.
    static Connection open(const std::string& path);

    Connection(Connection&& other) noexcept : db_(other.db_) { other.db_ = nullptr; }
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    // Runs a batch of statements without results.
    void exec(std::string_view sql);
    Statement prepare(std::string_view sql);

    int64_t changes() const;
    int64_t last_insert_rowid() const;
    // First column of the first row of a query, as integer.
    int64_t query_int(std::string_view sql);
    sqlite3* handle() const { return db_; }

private:
    explicit Connection(sqlite3* db) : db_(db) {}
    sqlite3* db_ = nullptr;
};

class Statement {
public:
    Statement(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Parameters are numbered from 1 (?1, ?2 …).
    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
    Statement& bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
    Statement& bind(int index, int64_t value);
    Statement& bind(int index, int value) { return bind(index, static_cast<int64_t>(value)); }
    Statement& bind(int index, bool value) { return bind(index, static_cast<int64_t>(value ? 1 : 0)); }
    Statement& bind(int index, double value);
    Statement& bind_null(int index);
    template <class T>
    Statement& bind(int index, const std::optional<T>& value) {
        return value ? bind(index, *value) : bind_null(index);
    }
    // Binds the values to ?1, ?2, … in order.
    template <class... Args>
    Statement& bind_all(const Args&... args) {
        int i = 0;
        (bind(++i, args), ...);
        return *this;
    }

    // Steps once; true while a row is available.
    bool step();
    // Steps to completion (statements without rows).
    void run();
    void reset();

    // Columns by name (or index) of the current row. Text is UTF-8 checked:
    // invalid bytes are replaced, never thrown.
    std::string text(std::string_view column) const;
    std::optional<std::string> opt_text(std::string_view column) const;
    int64_t integer(std::string_view column) const;
    double real(std::string_view column) const;
    bool is_null(std::string_view column) const;
    std::string text(int index) const;
    // The column's bytes as stored, unchecked; valid until the next step or
    // reset. For comparisons and lookups in hot loops.
    std::string_view text_view(int index) const;
    std::optional<std::string> opt_text(int index) const;
    int64_t integer(int index) const;
    double real(int index) const;
    bool is_null(int index) const;

private:
    friend class Connection;
    Statement(sqlite3* db, sqlite3_stmt* stmt);
    int index_of(std::string_view column) const;
    void check(int rc) const;

    sqlite3* db_;
    sqlite3_stmt* stmt_;
    std::unordered_map<std::string, int> columns_;
};

// A transaction that rolls back unless committed.
class Transaction {
public:
    explicit Transaction(Connection& conn, const char* begin = "BEGIN DEFERRED");
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();
    void commit();

private:
    Connection& conn_;
    bool open_ = true;
};

// A savepoint: nested-safe unit that is rolled back unless released.
class Savepoint {
public:
    Savepoint(Connection& conn, std::string name);
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;
    ~Savepoint();
    void release();

private:
    Connection& conn_;
    std::string name_;
    bool open_ = true;
};

}  // namespace sqlite
