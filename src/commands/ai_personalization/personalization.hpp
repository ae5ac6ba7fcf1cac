#pragma once
// The per-account AI personalisation rows (table ai_personalization). Only
// the account bridge's host callbacks reach them; the caller holds the Db
// lock and passes the open connection.
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "db/sqlite.hpp"

namespace commands::ai_personalization {

// As entered, goals is free text with one goal per line and focus holds
// comma-separated keys; as loaded, both are the stored joined forms.
struct AiPersonalizationRow {
    bool enabled = false;
    std::string role;
    std::string goals;
    std::string tone = "encouraging";
    std::string focus;
    double temperature = 0.7;
};

// The stored row of an address exactly as stored, or none. Throws
// sqlite::Error.
std::optional<AiPersonalizationRow> load_personalization(sqlite::Connection& conn, std::string_view email);

// Validates and normalises the entry, then replaces the address's row. The
// error is a code such as "ai_personalization.role_too_long" (nothing is
// written) or the database error's text.
core::Status<std::string> save_personalization(sqlite::Connection& conn, std::string_view email,
                                               const AiPersonalizationRow& input);

// The normalised form of an entry, or the first failing check's code.
core::Result<AiPersonalizationRow, std::string> normalize_personalization(const AiPersonalizationRow& input);

}  // namespace commands::ai_personalization
