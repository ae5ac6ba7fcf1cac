#pragma once
// User preferences as rows of the `settings` table: the interface language
// and the user's own AI provider. The API key is write-only: no result of
// this module carries it.
#include <optional>
#include <string>
#include <string_view>

#include "ai/error.hpp"
#include "core/result.hpp"
#include "db/db.hpp"
#include "json/decode.hpp"

namespace commands::settings {

inline constexpr const char* kDefaultBaseUrl = "https://api.deepseek.com";
inline constexpr const char* kDefaultModel = "deepseek-chat";

struct SettingsError {
    enum class Kind { Sqlite, InvalidLanguage };
    Kind kind;
    std::string detail;  // the SQLite text or the rejected language; not sent

    std::string display() const;
};
// The page receives only the code.
std::string wire_text(const SettingsError& e);

struct DeepSeekConfig {
    std::string provider;
    std::string base_url;
    std::string model;
    std::optional<std::string> api_key;
};

struct DeepSeekConfigView {
    bool has_api_key = false;
    std::string base_url;
    std::string model;
    std::string provider;
};
json::Json to_json(const DeepSeekConfigView& v);

struct SetDeepSeekConfigInput {
    static constexpr const char* kJsonName = "SetDeepSeekConfigInput";
    std::string base_url;
    std::string model;
    std::optional<std::string> api_key;
    std::optional<std::string> provider;
    void fields(json::Fields& f) {
        f.req("baseUrl", base_url);
        f.req("model", model);
        f.opt("apiKey", api_key);
        f.opt("provider", provider);
    }
};

// On an open connection (the caller holds the Db lock); throw sqlite::Error.
std::optional<std::string> get_setting(sqlite::Connection& conn, std::string_view key);
void set_setting(sqlite::Connection& conn, std::string_view key, std::string_view value);
DeepSeekConfig load_deepseek_config(sqlite::Connection& conn);

// Commands: each locks the Db for its whole body.
core::Result<std::string, SettingsError> get_language(db::Db& db);
core::Status<SettingsError> set_language(db::Db& db, std::string_view lang);
core::Result<DeepSeekConfigView, SettingsError> get_deepseek_config(db::Db& db);
core::Status<SettingsError> set_deepseek_config(db::Db& db, const SetDeepSeekConfigInput& input);
// Holds the lock across the chat request (at most its 90-second limit).
core::Result<std::string, ::ai::AiError> test_deepseek_connection(db::Db& db);

}  // namespace commands::settings
