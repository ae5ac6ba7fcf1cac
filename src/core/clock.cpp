/*
 * Keeps one process-wide clock that returns the time pinned by set_clock when there is one, and
 * the system time otherwise. A mutex guards it, so tests can change it while other threads read
 * it. The formatting helpers convert a time point to local broken-down time with localtime_r and
 * print it.
 */
#include "core/clock.hpp"

#include <atomic>
#include <cstdlib>
#include <fmt/format.h>
#include <mutex>

namespace core {
namespace {
std::mutex g_clock_mutex;
std::optional<TimePoint> g_fixed;
}  // namespace

TimePoint now() {
    std::lock_guard lock(g_clock_mutex);
    return g_fixed ? *g_fixed : std::chrono::system_clock::now();
}

void set_clock(std::optional<TimePoint> fixed) {
    std::lock_guard lock(g_clock_mutex);
    g_fixed = fixed;
}

std::tm local_tm(TimePoint t) {
    std::time_t secs = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&secs, &tm);
    return tm;
}

std::string format_local(TimePoint t, const char* pattern) {
    std::tm tm = local_tm(t);
    char buf[128];
    // strftime returns 0 when the result does not fit in 128 bytes, which gives an empty string.
    size_t n = std::strftime(buf, sizeof buf, pattern, &tm);
    return std::string(buf, n);
}

std::string format_iso(TimePoint t) {
    std::tm tm = local_tm(t);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    // tm_gmtoff is the local offset east of UTC in seconds; for example, -12600 gives the sign '-'
    // and "03:30".
    long off = tm.tm_gmtoff;
    char sign = off < 0 ? '-' : '+';
    if (off < 0) off = -off;
    return fmt::format("{}{}{:02}:{:02}", buf, sign, off / 3600, (off % 3600) / 60);
}

std::string now_iso() { return format_iso(now()); }

std::string today_key() { return format_local(now(), "%Y-%m-%d"); }

}  // namespace core
