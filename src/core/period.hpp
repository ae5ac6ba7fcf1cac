#pragma once
// Period keys read from the program clock in local time: day keys
// "%Y-%m-%d" and ISO week keys "{year}-W{week:02}".
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace period {

using Date = std::chrono::year_month_day;

// The local calendar date of now.
Date today();

std::string day_key(const Date& d);
// ISO week-numbering year and week of a date, as "2025-W01".
std::string week_key(const Date& d);

std::string today_key();
std::string yesterday_key();
std::string this_week_key();
std::string last_week_key();

// Monday and Sunday of an ISO week key; none for a malformed key or a week
// that does not exist.
std::optional<std::pair<Date, Date>> week_range(std::string_view key);

}  // namespace period
