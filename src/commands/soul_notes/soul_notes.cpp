/*
 * Stores the soul notes and rotation settings for each e-mail in two tables, soul_notes and
 * soul_notes_config. load_soul_notes reads both. upsert_soul_note places each new note after the
 * current highest sort_order. seed_soul_notes runs inside a savepoint and is guarded by the config
 * row's seeded flag. The writes that change the notes return the e-mail's count afterwards, so
 * callers get the new size without a second query.
 */
#include "commands/soul_notes/soul_notes.hpp"

#include "core/uuid.hpp"
#include "db/db.hpp"

namespace commands::soul_notes {

SoulNotesRow load_soul_notes(sqlite::Connection& conn, const std::string& email) {
    SoulNotesRow out;
    auto cfg = conn.prepare("SELECT enabled, interval_secs, seeded FROM soul_notes_config WHERE email = ?1");
    cfg.bind(1, email);
    // Without a config row, the SoulNotesRow defaults stand: rotation off, 300 seconds, not
    // seeded.
    if (cfg.step()) {
        out.enabled = cfg.integer(0) != 0;
        out.interval_secs = cfg.integer(1);
        out.seeded = cfg.integer(2) != 0;
    }
    auto notes =
        conn.prepare("SELECT id, text FROM soul_notes WHERE email = ?1 ORDER BY sort_order ASC, created_at ASC");
    notes.bind(1, email);
    while (notes.step()) out.notes.push_back({notes.text(0), notes.text(1)});
    return out;
}

namespace {
bool already_seeded(sqlite::Connection& conn, const std::string& email) {
    auto st = conn.prepare("SELECT seeded FROM soul_notes_config WHERE email = ?1");
    st.bind(1, email);
    // A missing config row reads as not seeded.
    return st.step() && st.integer(0) != 0;
}
}  // namespace

void seed_soul_notes(sqlite::Connection& conn, const std::string& email, const std::vector<std::string>& texts) {
    // One unit: a failure part-way must not leave notes behind that the next
    // attempt would store a second time.
    sqlite::Savepoint unit(conn, "seed_soul_notes");
    // Checked inside the savepoint, so the flag check and the writes after it form one unit.
    if (already_seeded(conn, email)) return;
    for (const auto& text : texts) upsert_soul_note(conn, email, std::nullopt, text);
    save_soul_notes_config(conn, email, false, 300, true);
    unit.release();
}

int64_t count_soul_notes(sqlite::Connection& conn, const std::string& email) {
    auto st = conn.prepare("SELECT COUNT(*) FROM soul_notes WHERE email = ?1");
    st.bind(1, email);
    return st.step() ? st.integer(0) : 0;
}

UpsertResult upsert_soul_note(sqlite::Connection& conn, const std::string& email,
                              const std::optional<std::string>& id, const std::string& text) {
    // A given id that matches no row is inserted under that id rather than replaced by a new one.
    std::string note_id = id ? *id : core::new_uuid();
    std::string now = db::now_iso();
    // The sort_order subquery only matters for an insert; the first note for an e-mail gets
    // COALESCE(NULL, 0) + 1 = 1, and after notes at 1 and 3 the next gets 4. On conflict, only
    // text and updated_at change.
    conn.prepare(
            "INSERT INTO soul_notes (email, id, text, sort_order, created_at, updated_at) "
            "VALUES (?1, ?2, ?3, (SELECT COALESCE(MAX(sort_order), 0) + 1 FROM soul_notes WHERE email = ?1), "
            "?4, ?4) "
            "ON CONFLICT(email, id) DO UPDATE SET text = excluded.text, updated_at = excluded.updated_at")
        .bind_all(email, note_id, text, now)
        .run();
    return {note_id, count_soul_notes(conn, email)};
}

int64_t delete_soul_note(sqlite::Connection& conn, const std::string& email, const std::string& id) {
    // Deleting leaves gaps in sort_order and renumbers nothing; later inserts still go after the
    // highest value left.
    conn.prepare("DELETE FROM soul_notes WHERE email = ?1 AND id = ?2").bind_all(email, id).run();
    return count_soul_notes(conn, email);
}

void save_soul_notes_config(sqlite::Connection& conn, const std::string& email, bool enabled, int64_t interval_secs,
                            bool seeded) {
    // Overwrites all three settings at once, so a caller changing one must pass the current values
    // of the others.
    conn.prepare(
            "INSERT INTO soul_notes_config (email, enabled, interval_secs, seeded, updated_at) "
            "VALUES (?1, ?2, ?3, ?4, ?5) "
            "ON CONFLICT(email) DO UPDATE SET enabled = excluded.enabled, interval_secs = excluded.interval_secs, "
            "seeded = excluded.seeded, updated_at = excluded.updated_at")
        .bind_all(email, enabled, interval_secs, seeded, db::now_iso())
        .run();
}

}  // namespace commands::soul_notes
