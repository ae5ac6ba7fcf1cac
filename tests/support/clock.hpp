/*
 * local_time builds a time point from calendar fields in the current zone. FixedClock holds core's
 * clock at a given point until it is destroyed. ZoneGuard sets the TZ variable for its lifetime.
 */
#pragma once
// Pins the program clock (and optionally the time zone) for one test.
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "core/clock.hpp"

namespace testing_support {

// Local wall-clock time in the current zone.
inline core::TimePoint local_time(int y, int mo, int d, int h = 12, int mi = 0, int s = 0) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // -1 lets mktime work out daylight saving for the given date and zone.
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

class FixedClock {
public:
    explicit FixedClock(core::TimePoint t) { core::set_clock(t); }
    // Passes nullopt on destruction to release the pinned time.
    ~FixedClock() { core::set_clock(std::nullopt); }
    void set(core::TimePoint t) { core::set_clock(t); }
};

class ZoneGuard {
public:
    explicit ZoneGuard(const char* zone) {
        // The previous TZ is saved so the destructor can restore it, or unset TZ if there was
        // none. tzset follows each change so the C time functions read the new zone.
        if (const char* old = std::getenv("TZ")) old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ZoneGuard() {
        if (old_) ::setenv("TZ", old_->c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> old_;
};

}  // namespace testing_support
