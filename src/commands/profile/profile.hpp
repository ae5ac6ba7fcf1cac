#pragma once
// The signed-in account's profile row, keyed by e-mail. Reached through the
// account host callbacks; functions throw sqlite::Error.
#include <optional>
#include <string>

#include "db/sqlite.hpp"

namespace commands::profile {

struct ProfileRow {
    std::optional<std::string> nickname;
    std::optional<std::string> avatar;  // image data URL
};

std::optional<ProfileRow> load_profile(sqlite::Connection& conn, const std::string& email);
void save_profile(sqlite::Connection& conn, const std::string& email, const std::optional<std::string>& nickname,
                  const std::optional<std::string>& avatar);

}  // namespace commands::profile
