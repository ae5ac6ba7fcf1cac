/*
 * Keeps preferences as key/value rows of the settings table and tests the configured AI
 * connection. get_setting and set_setting work on a connection whose Db lock the caller already
 * holds. The commands take that lock, catch sqlite::Error, and turn it into a SettingsError, or an
 * AiError for the connection test. Missing rows fall back to defaults when read, and those
 * defaults are never written back.
 */
#include "commands/settings/settings.hpp"

#include <fmt/format.h>

#include "ai/chat.hpp"
#include "core/text.hpp"

namespace commands::settings {

std::string SettingsError::display() const {
    if (kind == Kind::InvalidLanguage) return fmt::format("invalid language: {}", detail);
    return fmt::format("sqlite error: {}", detail);
}

std::string wire_text(const SettingsError& e) {
    return e.kind == SettingsError::Kind::InvalidLanguage ? "settings.invalid_language" : "settings.sqlite";
}

json::Json to_json(const DeepSeekConfigView& v) {
    json::Json j;
    j["hasApiKey"] = v.has_api_key;
    j["baseUrl"] = v.base_url;
    j["model"] = v.model;
    j["provider"] = v.provider;
    return j;
}

std::optional<std::string> get_setting(sqlite::Connection& conn, std::string_view key) {
    auto st = conn.prepare("SELECT value FROM settings WHERE key = ?1");
    st.bind(1, key);
    // No row gives an empty optional, so each caller chooses its own default.
    if (!st.step()) return std::nullopt;
    return st.text(0);
}

void set_setting(sqlite::Connection& conn, std::string_view key, std::string_view value) {
    // Insert-or-replace keeps one row per key; ?2 is reused in the update branch, so both branches
    // store the same value.
    conn.prepare("INSERT INTO settings (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = ?2")
        .bind_all(key, value)
        .run();
}

DeepSeekConfig load_deepseek_config(sqlite::Connection& conn) {
    DeepSeekConfig c;
    auto provider = get_setting(conn, "ai_provider");
    // Rows the provider migration missed read the same way.
    c.provider = !provider || *provider == "tallyloom" ? "openai_compatible" : *provider;
    c.api_key = get_setting(conn, "deepseek_api_key");
    // The default base URL and model apply only to this read; the table keeps no row for them.
    c.base_url = get_setting(conn, "deepseek_base_url").value_or(kDefaultBaseUrl);
    c.model = get_setting(conn, "deepseek_model").value_or(kDefaultModel);
    return c;
}

namespace {
SettingsError sqlite_error(const sqlite::Error& e) { return {SettingsError::Kind::Sqlite, e.what()}; }
}  // namespace

core::Result<std::string, SettingsError> get_language(db::Db& db) {
    auto g = db.lock();
    try {
        return get_setting(g.conn(), "lang").value_or("auto");
    } catch (const sqlite::Error& e) {
        return core::Err{sqlite_error(e)};
    }
}

core::Status<SettingsError> set_language(db::Db& db, std::string_view lang) {
    auto g = db.lock();
    // Trimmed before the check and stored trimmed, so " en " is saved as "en".
    std::string trimmed = core::trim(lang);
    // An exact, case-sensitive match: "EN" is rejected, and the trimmed text becomes the error
    // detail.
    if (trimmed != "zh-CN" && trimmed != "en" && trimmed != "auto")
        return core::Err{SettingsError{SettingsError::Kind::InvalidLanguage, trimmed}};
    try {
        set_setting(g.conn(), "lang", trimmed);
    } catch (const sqlite::Error& e) {
        return core::Err{sqlite_error(e)};
    }
    return core::Unit{};
}

core::Result<DeepSeekConfigView, SettingsError> get_deepseek_config(db::Db& db) {
    auto g = db.lock();
    try {
        DeepSeekConfig c = load_deepseek_config(g.conn());
        // Only whether a key exists leaves this function; the key itself stays in c.
        return DeepSeekConfigView{c.api_key.has_value(), c.base_url, c.model, c.provider};
    } catch (const sqlite::Error& e) {
        return core::Err{sqlite_error(e)};
    }
}

core::Status<SettingsError> set_deepseek_config(db::Db& db, const SetDeepSeekConfigInput& input) {
    auto g = db.lock();
    auto& conn = g.conn();
    // Each write stands on its own: a later failure keeps the earlier ones.
    try {
        if (input.api_key) {
            std::string key = core::trim(*input.api_key);
            // An empty key never clears the stored one.
            if (!key.empty()) set_setting(conn, "deepseek_api_key", key);
        }
        std::string base = core::trim(input.base_url);
        // A blank or all-space base URL stores the default instead of an empty string, and the
        // model below is handled the same way.
        set_setting(conn, "deepseek_base_url", base.empty() ? kDefaultBaseUrl : base);
        std::string model = core::trim(input.model);
        set_setting(conn, "deepseek_model", model.empty() ? kDefaultModel : model);
        if (input.provider) {
            std::string provider = core::trim(*input.provider);
            // An unknown provider name is silently skipped, which leaves the stored provider as it
            // was.
            if (provider == "anthropic" || provider == "openai_compatible") set_setting(conn, "ai_provider", provider);
        }
    } catch (const sqlite::Error& e) {
        return core::Err{sqlite_error(e)};
    }
    return core::Unit{};
}

core::Result<std::string, ai::AiError> test_deepseek_connection(db::Db& db) {
    auto g = db.lock();
    DeepSeekConfig c;
    try {
        c = load_deepseek_config(g.conn());
    } catch (const sqlite::Error& e) {
        // The function's error type is AiError, so a failed settings read is wrapped as its sqlite
        // kind.
        return core::Err{ai::AiError::sqlite(e.what())};
    }
    // Checked before any network request, so a missing key never reaches ai::chat.
    if (!c.api_key) return core::Err{ai::AiError{ai::AiError::Kind::NoApiKey, {}}};
    auto reply = ai::chat(c.provider, c.base_url, *c.api_key, c.model, "你是一个连通性测试助手。",
                          "请只回复两个字：正常", 0.7);
    // A failure from the provider is passed on unchanged.
    if (!reply) return core::Err{std::move(reply.error())};
    return std::string("连接成功，API 可用");
}

}  // namespace commands::settings
