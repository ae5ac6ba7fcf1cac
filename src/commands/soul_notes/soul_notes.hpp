#pragma once
// The signed-in account's soul notes and their rotation settings, keyed by
// e-mail. Reached through the account host callbacks; functions throw
// sqlite::Error.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/sqlite.hpp"

namespace commands::soul_notes {

struct SoulNote {
    std::string id;
    std::string text;
};

struct SoulNotesRow {
    bool enabled = false;
    int64_t interval_secs = 300;
    bool seeded = false;
    std::vector<SoulNote> notes;  // display order
};

struct UpsertResult {
    std::string id;
    int64_t count = 0;  // the e-mail's notes afterwards
};

SoulNotesRow load_soul_notes(sqlite::Connection& conn, const std::string& email);

// Stores the starter notes once per e-mail (never again, even after every
// note was deleted) and switches rotation off at 300 s. All or nothing.
void seed_soul_notes(sqlite::Connection& conn, const std::string& email, const std::vector<std::string>& texts);

int64_t count_soul_notes(sqlite::Connection& conn, const std::string& email);

// A new note (no id, or an unknown one) goes last; an existing one keeps
// its place and creation time.
UpsertResult upsert_soul_note(sqlite::Connection& conn, const std::string& email,
                              const std::optional<std::string>& id, const std::string& text);

// Returns the remaining count; an unknown id is no error.
int64_t delete_soul_note(sqlite::Connection& conn, const std::string& email, const std::string& id);

void save_soul_notes_config(sqlite::Connection& conn, const std::string& email, bool enabled, int64_t interval_secs,
                            bool seeded);

}  // namespace commands::soul_notes
