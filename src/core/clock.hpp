#pragma once
// The one clock of the program. Time stamps, period keys, streaks and file
// names all read it, so tests can set it.
#include <chrono>
#include <ctime>
#include <optional>
#include <string>

namespace core {

using TimePoint = std::chrono::system_clock::time_point;

TimePoint now();

// Tests pin the clock; nullopt returns to the system clock.
void set_clock(std::optional<TimePoint> fixed);

// Local broken-down time of a time point (uses the process's TZ).
std::tm local_tm(TimePoint t);

// "2025-03-01T09:15:02+08:00": local time, whole seconds, numeric offset.
std::string format_iso(TimePoint t);
std::string now_iso();

// strftime over local time.
std::string format_local(TimePoint t, const char* pattern);

// Local midnight-independent calendar date "%Y-%m-%d" of now.
std::string today_key();

}  // namespace core
