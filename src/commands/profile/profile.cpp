/*
 * Reads and writes the profile row for one e-mail address. load_profile returns nothing when no
 * row matches, and an empty field for a NULL column. save_profile inserts the row or, for an
 * existing e-mail, replaces nickname, avatar and update time in one statement.
 */
#include "commands/profile/profile.hpp"

#include "db/db.hpp"

namespace commands::profile {

std::optional<ProfileRow> load_profile(sqlite::Connection& conn, const std::string& email) {
    auto st = conn.prepare("SELECT nickname, avatar FROM profile WHERE email = ?1");
    st.bind(1, email);
    if (!st.step()) return std::nullopt;
    return ProfileRow{st.opt_text(0), st.opt_text(1)};
}

void save_profile(sqlite::Connection& conn, const std::string& email, const std::optional<std::string>& nickname,
                  const std::optional<std::string>& avatar) {
    conn.prepare(
            "INSERT INTO profile (email, nickname, avatar, updated_at) VALUES (?1, ?2, ?3, ?4) "
            "ON CONFLICT(email) DO UPDATE SET nickname = excluded.nickname, avatar = excluded.avatar, "
            "updated_at = excluded.updated_at")
        .bind_all(email, nickname, avatar, db::now_iso())
        .run();
}

}  // namespace commands::profile
