/*
 * Backup tests build on a Store that opens a real database in a folder named TallyLoom under a
 * temporary directory and serves short query helpers, each taking the database lock for its own
 * call. fill() puts fixed rows in every table and writes the log files its ai_logs rows name, and
 * snapshot() prints the same tables in a fixed order, so two stores can be compared as plain
 * strings. The archive helpers build ZIP bytes from name and content pairs, read central-directory
 * fields back by their fixed offsets, and overwrite size fields so headers claim a size that
 * differs from the stored content.
 */
#pragma once
// A real store in a temporary data folder, with helpers to fill every table
// and to compare tables, plus raw views of ZIP archives.
#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "commands/backup/backup.hpp"
#include "commands/backup/document.hpp"
#include "db/db.hpp"
#include "support/temp_dir.hpp"
#include "zip/archive.hpp"

namespace backup_test {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes; a path that cannot be opened gives an empty string rather
// than an error.
inline std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Creates the parent folders first, so a nested path such as logs/p-core/2025-01-02.md can be
// written into a fresh data folder; binary mode keeps line breaks byte for byte, and the temporary
// stream is flushed and closed at the end of the statement.
inline void write_file(const fs::path& p, const std::string& data) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << data;
}

class Store {
public:
    // data_ is computed from dir_ in this list, which works only because dir_ is declared before
    // data_; a failed init throws with the error's display text, so no helper runs with an empty
    // db_.
    Store() : data_(dir_.path() / "TallyLoom") {
        auto opened = db::init_at(data_);
        if (!opened) throw std::runtime_error(opened.error().display());
        db_ = std::move(opened.value());
    }
    db::Db& db() { return *db_; }
    const fs::path& data() const { return data_; }
    fs::path tmp(const std::string& name) const { return dir_.path() / name; }

    // exec and count hold the lock only for the one call, since the guard returned by lock() is a
    // temporary that ends with the statement.
    void exec(const std::string& sql) { db_->lock()->exec(sql); }
    int64_t count(const std::string& sql) { return db_->lock()->query_int(sql); }
    std::string text(const std::string& sql) {
        auto g = db_->lock();
        auto st = g->prepare(sql);
        return st.step() ? (st.is_null(0) ? "NULL" : st.text(0)) : "<none>";
    }

    // Every row of a query as "v1|v2|…" lines, NULL shown as NULL.
    std::string rows(const std::string& sql) {
        auto g = db_->lock();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(g->handle(), sql.c_str(), -1, &st, nullptr);
        std::string out;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                // The separator goes before every column except the first, so a row never ends in
                // a bar.
                if (i) out += '|';
                if (sqlite3_column_type(st, i) == SQLITE_NULL) out += "NULL";
                else out += reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            }
            out += '\n';
        }
        sqlite3_finalize(st);
        return out;
    }

    // The user tables (and settings) in a stable order, without row numbers.
    std::string snapshot() {
        // Each block is the query text followed by its rows, so a mismatch between two snapshots
        // points at its table. The ORDER BY keys make the text independent of insertion order, and
        // analysis_reports and ai_logs name their columns instead of using *.
        std::string out;
        for (const char* sql : {
                 "SELECT * FROM projects ORDER BY id",
                 "SELECT * FROM tasks ORDER BY id",
                 "SELECT * FROM settings ORDER BY key",
                 "SELECT type, period_key, content, created_at FROM analysis_reports ORDER BY type, period_key",
                 "SELECT project_id, log_date, file_path, created_at FROM ai_logs ORDER BY project_id, log_date",
                 "SELECT * FROM profile ORDER BY email",
                 "SELECT * FROM soul_notes ORDER BY email, id",
                 "SELECT * FROM soul_notes_config ORDER BY email",
                 "SELECT * FROM system_achievements ORDER BY id",
                 "SELECT * FROM ai_personalization ORDER BY email",
                 "SELECT * FROM webdav_config ORDER BY email",
                 "SELECT * FROM work_schedule ORDER BY email",
             })
            out += std::string(sql) + "\n" + rows(sql);
        return out;
    }

    // One row in every table, a log file per ai_logs row, and secrets.
    void fill() {
        // Only projects is cleared before inserting; the other tables take these rows on top of
        // what init left. The values cover NULLs, emoji, Chinese text and a description with a
        // real line break and tab, while the \n inside this raw string stays the two characters
        // backslash and n.
        exec(R"(
DELETE FROM projects;
INSERT INTO projects (id, name, icon, description, priority, status, is_default, sort_order, is_core,
  created_at, updated_at, launched_at, archived_at, archived_from_status) VALUES
 ('p-default', '默认项目', '📁', '', 50, 'active', 1, 0, 0, '2025-01-01T08:00:00+08:00', '2025-01-01T08:00:00+08:00', NULL, NULL, NULL),
 ('p-core', 'Core "quoted"\n', '🚀', 'line1
line2	tab', 10, 'live', 0, 1, 1, '2025-01-02T08:00:00+08:00', '2025-01-03T08:00:00+08:00', '2025-01-03T08:00:00+08:00', NULL, NULL),
 ('p-old', 'Old', '📦', '', 99, 'archived', 0, 2, 0, '2025-01-02T08:00:00+08:00', '2025-01-04T08:00:00+08:00', NULL, '2025-01-04T08:00:00+08:00', 'active');
INSERT INTO tasks VALUES
 ('t1', 'p-core', '写代码', '', 'critical', 5, 'done', '2025-01-02T09:00:00+08:00', '2025-01-02T10:00:00+08:00', '2025-01-02T10:00:00+08:00'),
 ('t2', 'p-core', 'Pending', 'desc', 'normal', 1, 'pending', '2025-01-02T09:00:00+08:00', '2025-01-02T09:00:00+08:00', NULL),
 ('t3', 'p-old', 'Old one', '', 'important', 2, 'done', '2025-01-02T09:00:00+08:00', '2025-01-02T09:30:00+08:00', '2025-01-02T09:30:00+08:00');
INSERT INTO settings VALUES ('lang', 'zh-CN'), ('ai_provider', 'anthropic'), ('deepseek_api_key', 'sk-secret-key');
INSERT INTO analysis_reports (type, period_key, content, created_at) VALUES
 ('today', '2025-01-02', '# 今日回顾', '2025-01-02T20:00:00+08:00'),
 ('week', '2025-W01', 'weekly', '2025-01-05T20:00:00+08:00');
INSERT INTO ai_logs (project_id, log_date, file_path, created_at) VALUES
 ('p-core', '2025-01-02', 'logs/p-core/2025-01-02.md', '2025-01-02T21:00:00+08:00'),
 ('p-old', '2025-01-03', 'logs/p-old/2025-01-03.md', '2025-01-03T21:00:00+08:00');
INSERT INTO profile VALUES ('a@x.io', NULL, NULL, '2025-01-01T00:00:00+08:00'), ('b@x.io', 'Bee', 'data:image/png;base64,AAAA', '2025-01-01T00:00:00+08:00');
INSERT INTO soul_notes VALUES ('a@x.io', 'n1', '行百里者半九十', 0, '2025-01-01T00:00:00+08:00', '2025-01-01T00:00:00+08:00');
INSERT INTO soul_notes_config VALUES ('a@x.io', 1, 300, 1, '2025-01-01T00:00:00+08:00');
-- Every unlock the rows above earn, so the silent evaluation after an import adds none.
INSERT INTO system_achievements VALUES ('first_task', '2025-01-02T10:00:00+08:00'), ('unknown_future_id', '2025-01-02T10:00:00+08:00'),
 ('first_critical', '2025-01-02T10:00:00+08:00'), ('first_live', '2025-01-03T08:00:00+08:00'),
 ('first_review', '2025-01-02T20:00:00+08:00'), ('first_core', '2025-01-03T08:00:00+08:00');
INSERT INTO ai_personalization VALUES ('a@x.io', 1, 'dev', 'ship', 'direct', 'code', 0.7, '2025-01-01T00:00:00+08:00');
INSERT INTO webdav_config VALUES ('a@x.io', 1, 'https://dav.example/backup', 'alice', 'dav-secret', NULL, '2025-01-01T00:00:00+08:00');
INSERT INTO work_schedule VALUES ('a@x.io', '1,1,1,1,1,1,0', '08:30', '17:30', '2025-01-01T00:00:00+08:00');
)");
        // Each file sits at the file_path of one ai_logs row above, taken relative to the data
        // folder.
        write_file(data_ / "logs/p-core/2025-01-02.md", "# Review\n核心项目\n");
        write_file(data_ / "logs/p-old/2025-01-03.md", "old review\n");
    }

private:
    // Members are built in declaration order and destroyed in reverse, so db_ is closed before
    // dir_ removes the temporary folder.
    testing_support::TempDir dir_;
    fs::path data_;
    std::unique_ptr<db::Db> db_;
};

// An archive written member by member (names and contents as given).
inline std::string make_zip(const std::vector<std::pair<std::string, std::string>>& members) {
    // Every member gets the same timestamp, the current time turned into DOS date and time, and
    // members are added in the order given; finish returns the archive bytes.
    zipio::Writer w(zipio::dos_time_utc(core::now()));
    for (const auto& [name, data] : members) w.add(name, data);
    return w.finish();
}

inline std::string doc_text(const commands::backup::BackupData& d) { return commands::backup::write_document(d); }

// A minimal valid document.
inline commands::backup::BackupData empty_doc() {
    // Only exported_at is set; every other field keeps its default value.
    commands::backup::BackupData d;
    d.exported_at = "2025-01-01T00:00:00+08:00";
    return d;
}

// One central-directory entry of an archive, read from its bytes.
struct RawEntry {
    std::string name;
    uint16_t method = 0, time = 0, date = 0;
    // local_offset is read from the entry and points at the member's local header.
    uint32_t compressed = 0, size = 0, local_offset = 0;
    // cd_offset is where this central header starts in the archive bytes, so its fields can be
    // rewritten in place.
    size_t cd_offset = 0;
};

// Reads an n-byte little-endian number, starting from the last byte so earlier bytes end up
// lowest: bytes 34 12 with n = 2 give 0x1234. The unsigned char cast stops bytes of 0x80 and above
// from sign-extending.
inline uint32_t le(const std::string& b, size_t at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}
// Writes v as four little-endian bytes over bytes already present at at; it does not grow the
// string.
inline void put_le32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

// The last end-of-central-directory signature is used; its entry count sits at offset 10 and the
// directory's start at offset 16. Each central header gives method, time and date at 10, 12 and
// 14, compressed and uncompressed sizes at 20 and 24, the three variable lengths at 28, 30 and 32,
// the local header offset at 42 and the name from 46. Bytes without the signature give an empty
// list.
inline std::vector<RawEntry> central_directory(const std::string& b) {
    std::vector<RawEntry> out;
    size_t eocd = b.rfind(std::string("PK\x05\x06", 4));
    if (eocd == std::string::npos) return out;
    size_t count = le(b, eocd + 10, 2);
    size_t i = le(b, eocd + 16, 4);
    for (size_t k = 0; k < count; ++k) {
        RawEntry e;
        e.cd_offset = i;
        e.method = static_cast<uint16_t>(le(b, i + 10, 2));
        e.time = static_cast<uint16_t>(le(b, i + 12, 2));
        e.date = static_cast<uint16_t>(le(b, i + 14, 2));
        e.compressed = le(b, i + 20, 4);
        e.size = le(b, i + 24, 4);
        size_t name_len = le(b, i + 28, 2), extra = le(b, i + 30, 2), comment = le(b, i + 32, 2);
        e.local_offset = le(b, i + 42, 4);
        e.name = b.substr(i + 46, name_len);
        out.push_back(e);
        // The next header follows the fixed 46 bytes plus the name, extra field and comment of
        // this one.
        i += 46 + name_len + extra + comment;
    }
    return out;
}

// Makes every header of `name` claim `size` uncompressed bytes.
inline void claim_size(std::string& b, const std::string& name, uint32_t size) {
    // The uncompressed size sits at offset 24 of the central header and 22 of the local header;
    // the data and all other fields stay as they were, so the headers disagree with the stored
    // content. Each entry with a matching name is changed.
    for (const auto& e : central_directory(b)) {
        if (e.name != name) continue;
        put_le32(b, e.cd_offset + 24, size);
        put_le32(b, e.local_offset + 22, size);
    }
}

}  // namespace backup_test
