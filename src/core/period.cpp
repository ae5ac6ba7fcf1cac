/*
 * Computes day keys and ISO week keys from chrono dates, and turns a week key back into its Monday
 * and Sunday. Dates come from the program clock through core::local_tm, so pinning the clock pins
 * every key. iso_week finds the Thursday of the date's week: its year is the ISO year, and its
 * distance from January 1 gives the week number. week_range works the other way, starting from
 * January 4.
 */
#include "core/period.hpp"

#include <charconv>
#include <cstdint>
#include <fmt/format.h>

#include "core/clock.hpp"

namespace period {

using namespace std::chrono;

namespace {

struct IsoWeek {
    int year;
    unsigned week;
};

IsoWeek iso_week(const Date& d) {
    sys_days day{d};
    // The Thursday of the date's week decides the ISO year.
    unsigned wd = weekday{day}.iso_encoding();  // Monday 1 … Sunday 7
    // For example, Monday 2024-12-30 has wd 1, so thursday is 2025-01-02; that gives year 2025 and
    // week 1/7 + 1 = 1, so the key is 2025-W01.
    sys_days thursday = day - days{wd - 1} + days{3};
    year y = year_month_day{thursday}.year();
    sys_days jan1{y / January / 1};
    return {static_cast<int>(y), static_cast<unsigned>((thursday - jan1).count() / 7 + 1)};
}

// Optional sign then at least one ASCII digit, nothing else.
template <class T>
std::optional<T> parse_number(std::string_view s, bool allow_minus) {
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || (allow_minus && s[0] == '-'))) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    // A lone sign or empty text is refused.
    if (s.empty()) return std::nullopt;
    // This digit check rejects spaces and a second sign before from_chars runs.
    for (char c : s)
        if (c < '0' || c > '9') return std::nullopt;
    uint64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || p != s.data() + s.size()) return std::nullopt;
    if (negative) {
        // The negative limit is one more than max, so "-2147483648" still fits int32_t.
        if (v > static_cast<uint64_t>(std::numeric_limits<T>::max()) + 1) return std::nullopt;
        return static_cast<T>(-static_cast<int64_t>(v));
    }
    if (v > static_cast<uint64_t>(std::numeric_limits<T>::max())) return std::nullopt;
    return static_cast<T>(v);
}

}  // namespace

Date today() {
    std::tm tm = core::local_tm(core::now());
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets.
    return year{tm.tm_year + 1900} / month{static_cast<unsigned>(tm.tm_mon + 1)} /
           day{static_cast<unsigned>(tm.tm_mday)};
}

std::string day_key(const Date& d) {
    return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(d.year()), static_cast<unsigned>(d.month()),
                       static_cast<unsigned>(d.day()));
}

std::string week_key(const Date& d) {
    IsoWeek w = iso_week(d);
    return fmt::format("{}-W{:02}", w.year, w.week);
}

std::string today_key() { return day_key(today()); }

// Stepping back through sys_days crosses month and year boundaries; for example, 2025-03-01 gives
// 2025-02-28.
std::string yesterday_key() { return day_key(Date{sys_days{today()} - days{1}}); }

std::string this_week_key() { return week_key(today()); }

std::string last_week_key() { return week_key(Date{sys_days{today()} - days{7}}); }

std::optional<std::pair<Date, Date>> week_range(std::string_view key) {
    // The year part may carry a sign; for example, "2025-W01" splits into 2025 and 1.
    size_t at = key.find("-W");
    if (at == std::string_view::npos) return std::nullopt;
    auto y = parse_number<int32_t>(key.substr(0, at), true);
    auto w = parse_number<uint32_t>(key.substr(at + 2), false);
    // Week numbers outside 1..53 are refused here; a week 53 that does not exist is caught further
    // down.
    if (!y || !w || *w < 1 || *w > 53) return std::nullopt;
    if (*y < static_cast<int>(year::min()) || *y > static_cast<int>(year::max())) return std::nullopt;
    year yr{*y};
    sys_days jan4{yr / January / 4};
    // For example, for "2025-W01", January 4 2025 is a Saturday (ISO 6), so monday is January 4
    // minus 5 days, 2024-12-30, and sun is 2025-01-05.
    sys_days monday = jan4 - days{weekday{jan4}.iso_encoding() - 1} + days{7 * (*w - 1)};
    Date mon{monday};
    Date sun{monday + days{6}};
    // ok() refuses dates pushed past the range that year can hold near year::max().
    if (!mon.ok() || !sun.ok()) return std::nullopt;
    if (iso_week(mon).year != *y) return std::nullopt;  // week 53 of a 52-week year
    return std::make_pair(mon, sun);
}

}  // namespace period
