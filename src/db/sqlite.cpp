/*
 * Wraps the SQLite C API in RAII types that throw Error on failure. Connection owns the sqlite3
 * handle and creates Statement objects through prepare. Statement binds parameters, steps rows,
 * and reads columns by position or by name through a map built when it is prepared. Transaction
 * and Savepoint run their opening statement on construction and roll back on destruction unless
 * commit or release ran first, so an exception leaves no partial writes. text and opt_text pass
 * column text through sanitize_utf8, while text_view does not.
 */
#include "db/sqlite.hpp"

#include <sqlite3.h>

#include "core/text.hpp"

namespace sqlite {
namespace {

[[noreturn]] void fail(sqlite3* db, int rc) {
    // The connection's message describes its latest error; without a handle, only the generic text
    // for the code is available.
    throw Error(rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
}

}  // namespace

Connection Connection::open(const std::string& path) {
    sqlite3* db = nullptr;
    // NOMUTEX leaves the connection unserialised by SQLite, so callers must serialise access, as
    // Db does with its mutex.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open can still allocate a handle, so the message is copied before sqlite3_close
        // frees it.
        std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        throw Error(rc, msg);
    }
    // Error then carries primary result codes only.
    sqlite3_extended_result_codes(db, 0);
    return Connection(db);
}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        // The old handle is closed before the other one is taken, and the source is left null so
        // its destructor closes nothing.
        sqlite3_close_v2(db_);
        db_ = other.db_;
        other.db_ = nullptr;
    }
    return *this;
}

Connection::~Connection() { sqlite3_close_v2(db_); }

void Connection::exec(std::string_view sql) {
    // sqlite3_exec needs a NUL-terminated string. It runs every statement in the text, which the
    // multi-statement migration scripts rely on.
    std::string text(sql);
    char* err = nullptr;
    int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        throw Error(rc, msg);
    }
}

Statement Connection::prepare(std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    // The explicit length means no NUL is needed, but only the first statement is compiled,
    // because the tail is discarded; multi-statement text belongs to exec.
    int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) fail(db_, rc);
    return Statement(db_, stmt);
}

int64_t Connection::changes() const { return sqlite3_changes64(db_); }
int64_t Connection::last_insert_rowid() const { return sqlite3_last_insert_rowid(db_); }

int64_t Connection::query_int(std::string_view sql) {
    Statement st = prepare(sql);
    // Returns the first column of the first row, or 0 when there is no row. COUNT(*) always
    // returns a row, and user_version reads 0 on a new database.
    return st.step() ? st.integer(0) : 0;
}

Statement::Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {
    int n = sqlite3_column_count(stmt_);
    // emplace keeps the first of duplicate names, so in SELECT a.id, b.id the name id means column
    // 0.
    for (int i = 0; i < n; ++i) columns_.emplace(sqlite3_column_name(stmt_, i), i);
}

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), stmt_(other.stmt_), columns_(std::move(other.columns_)) {
    // The source is left null, so its destructor finalizes nothing.
    other.stmt_ = nullptr;
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

void Statement::check(int rc) const {
    if (rc != SQLITE_OK) fail(db_, rc);
}

Statement& Statement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the viewed buffer may be freed after the
    // call.
    check(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
    return *this;
}
Statement& Statement::bind(int index, int64_t value) {
    check(sqlite3_bind_int64(stmt_, index, value));
    return *this;
}
Statement& Statement::bind(int index, double value) {
    check(sqlite3_bind_double(stmt_, index, value));
    return *this;
}
Statement& Statement::bind_null(int index) {
    check(sqlite3_bind_null(stmt_, index));
    return *this;
}

bool Statement::step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Any result other than a row or completion becomes an Error carrying the connection's
    // message.
    fail(db_, rc);
}

// Steps to completion and discards any rows.
void Statement::run() {
    while (step()) {
    }
}

void Statement::reset() {
    sqlite3_reset(stmt_);
    // Clearing leaves every parameter NULL, so each reuse must bind them all again.
    sqlite3_clear_bindings(stmt_);
}

int Statement::index_of(std::string_view column) const {
    auto it = columns_.find(std::string(column));
    // An unknown column name throws with SQLITE_RANGE instead of reading a wrong index.
    if (it == columns_.end()) throw Error(SQLITE_RANGE, "no such column: " + std::string(column));
    return it->second;
}

std::string Statement::text(int index) const {
    auto p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
    if (!p) return {};
    // NULL gives an empty string. The byte count is read after sqlite3_column_text, so it measures
    // the same text form.
    return core::sanitize_utf8(std::string_view(p, sqlite3_column_bytes(stmt_, index)));
}
// The view points into SQLite's buffer and stays valid only until the next step, reset or
// finalize. Its bytes are not sanitized.
std::string_view Statement::text_view(int index) const {
    auto p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
    if (!p) return {};
    return std::string_view(p, sqlite3_column_bytes(stmt_, index));
}
// Unlike text, this separates NULL from an empty string.
std::optional<std::string> Statement::opt_text(int index) const {
    if (is_null(index)) return std::nullopt;
    return text(index);
}
// NULL reads as 0 and 0.0 here.
int64_t Statement::integer(int index) const { return sqlite3_column_int64(stmt_, index); }
double Statement::real(int index) const { return sqlite3_column_double(stmt_, index); }
bool Statement::is_null(int index) const { return sqlite3_column_type(stmt_, index) == SQLITE_NULL; }

std::string Statement::text(std::string_view c) const { return text(index_of(c)); }
std::optional<std::string> Statement::opt_text(std::string_view c) const { return opt_text(index_of(c)); }
int64_t Statement::integer(std::string_view c) const { return integer(index_of(c)); }
double Statement::real(std::string_view c) const { return real(index_of(c)); }
bool Statement::is_null(std::string_view c) const { return is_null(index_of(c)); }

Transaction::Transaction(Connection& conn, const char* begin) : conn_(conn) { conn_.exec(begin); }

Transaction::~Transaction() {
    // Only a transaction that was not committed is rolled back.
    if (open_) {
        try {
            conn_.exec("ROLLBACK");
        } catch (const Error&) {
            // The transaction may already be gone (SQLite rolls back on some errors).
        }
    }
}

// If COMMIT throws, open_ stays true and the destructor attempts the rollback.
void Transaction::commit() {
    conn_.exec("COMMIT");
    open_ = false;
}

Savepoint::Savepoint(Connection& conn, std::string name) : conn_(conn), name_(std::move(name)) {
    // The name is concatenated into the SQL unquoted, so it must be a plain identifier.
    conn_.exec("SAVEPOINT " + name_);
}

Savepoint::~Savepoint() {
    if (open_) {
        try {
            // ROLLBACK TO undoes the changes but leaves the savepoint open, so RELEASE then
            // removes it.
            conn_.exec("ROLLBACK TO " + name_);
            conn_.exec("RELEASE " + name_);
        } catch (const Error&) {
            // Nothing more can be done while unwinding.
        }
    }
}

void Savepoint::release() {
    conn_.exec("RELEASE " + name_);
    open_ = false;
}

}  // namespace sqlite
