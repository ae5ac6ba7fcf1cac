/*
 * Wraps libzip so an archive can be built entirely in memory, and an archive file can be read
 * member by member with a cap on how much each member decompresses to. Writer keeps its buffer
 * source alive past zip_close, and it keeps every added member's bytes in a deque until finish,
 * which closes the archive and copies the finished bytes back out of the buffer. Calling add or
 * finish after finish throws. Reader owns the handle returned by zip_fdopen, and each Member it
 * opens owns a zip_file_t read through that handle.
 */
#include "zip/archive.hpp"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>
#include <zip.h>

namespace zipio {
namespace {

std::string error_text(zip_error_t* e) { return zip_error_strerror(e); }

[[noreturn]] void fail(::zip* za) { throw Error(zip_strerror(za)); }

// Deflate at zlib's default level.
constexpr zip_uint32_t kLevel = 6;

}  // namespace

// Packs the broken-down UTC time into DOS fields. Any time before 1980 becomes midnight on
// 1980-01-01: year offset 0, month 1, day 1.
DosTime dos_time_utc(core::TimePoint t) {
    std::time_t secs = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    ::gmtime_r(&secs, &tm);
    // DOS dates start in 1980.
    if (tm.tm_year < 80) return {0, static_cast<uint16_t>((1 << 5) | 1)};
    DosTime d;
    // The seconds are halved. For example, 09:15:02 gives (9<<11)|(15<<5)|1 = 18913, and year
    // 2025, month 3, day 5 gives (45<<9)|(3<<5)|5 = 23141.
    d.time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    d.date = static_cast<uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    return d;
}

// A destructor does not run when a constructor throws, so every failure path here frees by hand
// whatever it has created.
Writer::Writer(DosTime mtime) : mtime_(mtime) {
    zip_error_t err;
    zip_error_init(&err);
    buffer_ = zip_source_buffer_create(nullptr, 0, 0, &err);
    if (!buffer_) {
        std::string msg = error_text(&err);
        zip_error_fini(&err);
        throw Error(msg);
    }
    // The buffer outlives zip_close, which would otherwise free it.
    zip_source_keep(buffer_);
    // ZIP_TRUNCATE opens the empty buffer as a new, empty archive.
    archive_ = zip_open_from_source(buffer_, ZIP_TRUNCATE, &err);
    if (!archive_) {
        std::string msg = error_text(&err);
        zip_error_fini(&err);
        zip_source_free(buffer_);
        throw Error(msg);
    }
    zip_error_fini(&err);
}

// After a successful finish, archive_ is null and only the kept buffer is left to free. An
// unfinished or failed archive is discarded without being written.
Writer::~Writer() {
    if (archive_) zip_discard(archive_);
    if (buffer_) zip_source_free(buffer_);
}

void Writer::add(const std::string& name, std::string data) {
    if (!archive_) throw Error("archive already finished");
    // A deque does not move its existing elements on emplace_back, so the pointers handed to
    // earlier zip_source_buffer calls stay valid until zip_close reads them.
    const std::string& kept = data_.emplace_back(std::move(data));
    zip_source_t* src = zip_source_buffer(archive_, kept.data(), kept.size(), 0);
    if (!src) fail(archive_);
    zip_int64_t idx = zip_file_add(archive_, name.c_str(), src, ZIP_FL_ENC_UTF_8);
    // A failed add leaves the source with us, so it is freed here. After a successful add, the
    // archive owns it.
    if (idx < 0) {
        zip_source_free(src);
        fail(archive_);
    }
    auto i = static_cast<zip_uint64_t>(idx);
    if (zip_set_file_compression(archive_, i, ZIP_CM_DEFLATE, kLevel) < 0) fail(archive_);
    if (zip_file_set_dostime(archive_, i, mtime_.time, mtime_.date, 0) < 0) fail(archive_);
}

std::string Writer::finish() {
    if (!archive_) throw Error("archive already finished");
    if (zip_close(archive_) < 0) fail(archive_);
    // A successful zip_close frees the handle, so archive_ is cleared to keep the destructor from
    // discarding it. If the close fails, archive_ stays set and the destructor discards it.
    archive_ = nullptr;
    data_.clear();

    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(buffer_, &st) < 0 || zip_source_open(buffer_) < 0)
        throw Error(zip_error_strerror(zip_source_error(buffer_)));
    // The output is sized from the buffer's stat, and a short read is treated as a failure below.
    std::string out(static_cast<size_t>(st.size), '\0');
    zip_int64_t n = zip_source_read(buffer_, out.data(), out.size());
    zip_source_close(buffer_);
    if (n < 0 || static_cast<zip_uint64_t>(n) != st.size)
        throw Error(zip_error_strerror(zip_source_error(buffer_)));
    return out;
}

Reader Reader::open(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::system_error(errno, std::generic_category());
    int code = 0;
    ::zip* za = zip_fdopen(fd, ZIP_RDONLY, &code);
    if (!za) {
        ::close(fd);  // zip_fdopen keeps the descriptor only on success
        zip_error_t err;
        zip_error_init_with_code(&err, code);
        std::string msg = error_text(&err);
        zip_error_fini(&err);
        throw Error(msg);
    }
    return Reader(za);
}

Reader::~Reader() {
    if (archive_) zip_discard(archive_);
}

std::optional<uint64_t> Reader::locate(const std::string& name) const {
    zip_int64_t idx = zip_name_locate(archive_, name.c_str(), ZIP_FL_ENC_RAW);
    if (idx < 0) return std::nullopt;
    return static_cast<uint64_t>(idx);
}

uint64_t Reader::size() const { return static_cast<uint64_t>(zip_get_num_entries(archive_, 0)); }

std::optional<Reader::Member> Reader::open_member(uint64_t index) const {
    zip_file_t* f = zip_fopen_index(archive_, index, 0);
    if (!f) return std::nullopt;
    zip_stat_t st;
    zip_stat_init(&st);
    // If the stat fails or reports no size, the claimed size falls back to 0. It is only used as a
    // reserve hint.
    uint64_t claimed = zip_stat_index(archive_, index, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    return Member(f, claimed);
}

Reader::Member::~Member() {
    if (file_) zip_fclose(static_cast<zip_file_t*>(file_));
}

std::string Reader::Member::read_all(size_t limit) {
    auto* f = static_cast<zip_file_t*>(file_);
    std::string out;
    // Reserving min(claimed, limit) stops a false header size from forcing a large allocation.
    out.reserve(static_cast<size_t>(std::min<uint64_t>(claimed_, limit)));
    char chunk[64 * 1024];
    while (true) {
        zip_int64_t n = zip_fread(f, chunk, sizeof chunk);
        if (n < 0) throw ReadError(zip_file_strerror(f));
        if (n == 0) return out;
        // The limit is checked before appending, so out never holds more than limit bytes. With
        // limit 10 and reads of 8 then 4, the second read throws at 12.
        if (out.size() + static_cast<size_t>(n) > limit)
            throw TooLarge("member exceeds the size limit of " + std::to_string(limit) + " bytes");
        out.append(chunk, static_cast<size_t>(n));
    }
}

}  // namespace zipio
