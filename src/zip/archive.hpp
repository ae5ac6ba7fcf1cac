#pragma once
// A small RAII layer over libzip: an in-memory archive writer and a file
// reader with bounded member reads. libzip's failures become zipio::Error
// carrying its own message.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/clock.hpp"

struct zip;
struct zip_source;

namespace zipio {

// A failure of libzip itself (archive structure, compression).
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failure reading a member's data (I/O, checksum, size limit).
class ReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A member larger than the reader's limit.
class TooLarge : public ReadError {
public:
    using ReadError::ReadError;
};

// The ZIP's DOS date and time fields (two-second resolution) of a UTC time.
struct DosTime {
    uint16_t time = 0;
    uint16_t date = 0;
};
DosTime dos_time_utc(core::TimePoint t);

// Builds an archive in memory. Members are written in the order added,
// Deflate-compressed, all with the same modification time.
class Writer {
public:
    explicit Writer(DosTime mtime);
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    ~Writer();

    // Takes the data; it is compressed when the archive is finished.
    void add(const std::string& name, std::string data);
    // Writes the central directory and returns the archive's bytes.
    std::string finish();

private:
    DosTime mtime_;
    zip_source* buffer_ = nullptr;
    ::zip* archive_ = nullptr;
    std::deque<std::string> data_;  // must outlive the archive until finish
};

// Reads an archive file.
class Reader {
public:
    // Fails with std::system_error when the file cannot be opened and with
    // zipio::Error when it is not a readable archive.
    static Reader open(const std::filesystem::path& path);
    Reader(Reader&& other) noexcept : archive_(other.archive_) { other.archive_ = nullptr; }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    ~Reader();

    // The member's index, or nullopt when there is none by that exact name.
    std::optional<uint64_t> locate(const std::string& name) const;

    // A member opened for reading, or nullopt when it cannot be opened
    // (encrypted, damaged, unsupported method).
    class Member;
    std::optional<Member> open_member(uint64_t index) const;

    uint64_t size() const;

private:
    explicit Reader(::zip* archive) : archive_(archive) {}
    ::zip* archive_;
};

class Reader::Member {
public:
    Member(Member&& other) noexcept : file_(other.file_), claimed_(other.claimed_) { other.file_ = nullptr; }
    Member(const Member&) = delete;
    Member& operator=(const Member&) = delete;
    ~Member();

    // Reads the whole member, decompressing at most `limit` bytes whatever
    // the header claims; more fails with ReadError, as do I/O and checksum
    // failures.
    std::string read_all(size_t limit);

private:
    friend class Reader;
    Member(void* file, uint64_t claimed) : file_(file), claimed_(claimed) {}
    void* file_;
    uint64_t claimed_;  // the size the headers claim: a hint, never trusted
};

}  // namespace zipio
