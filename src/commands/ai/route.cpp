/*
 * Chooses how a review's chat request is sent. load_review_settings reads the provider config, the
 * official-service flag and the language under one lock. run_chat then uses the account bridge's
 * proxy, the user's own provider, or the proxy with the own provider as fallback, and maps proxy
 * failures to AiError codes. is_zh takes the language from the stored setting, or else from the
 * system locale.
 */
#include "commands/ai/route.hpp"

#include <algorithm>
#include <cctype>

#include "ai/chat.hpp"
#include "ai/account_link.hpp"
#include "commands/settings/system.hpp"

namespace commands::ai {
namespace {

core::Result<std::string, AiError> own_provider(const ReviewSettings& s, double temperature, std::string_view system,
                                                std::string_view user) {
    const auto& p = s.provider;
    // Dereferences api_key without a check; run_chat calls this only when has_key is true.
    return ::ai::chat(p.provider, p.base_url, *p.api_key, p.model, system, user, temperature);
}

core::Result<std::string, ProxyError> proxy_chat(app::App& app, std::string_view system, std::string_view user,
                                                 double temperature) {
    // Without an account bridge, the proxy fails with a fixed Other error.
    if (!app.ai_account) return core::Err{ProxyError{ProxyError::Kind::Other, {}, "状态错误: Vel 组件未初始化"}};
    return app.ai_account->chat(system, user, temperature);
}

AiError map_proxy_error(const ProxyError& e) {
    switch (e.kind) {
        case ProxyError::Kind::NotLoggedIn: return AiError::custom("ai.not_logged_in");
        case ProxyError::Kind::Api:
            // Only these two API codes become message keys; AI_QUOTA_EXCEEDED, for example,
            // becomes "ai.ai_quota_exceeded". Any other code falls through to the display text.
            if (e.code == "AI_DISABLED" || e.code == "AI_QUOTA_EXCEEDED") {
                std::string code = e.code;
                std::transform(code.begin(), code.end(), code.begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                return AiError::custom("ai." + code);
            }
            break;
        case ProxyError::Kind::Other: break;
    }
    return AiError::request(e.display);
}

}  // namespace

core::Result<ReviewSettings, AiError> load_review_settings(db::Db& db) {
    auto guard = db.lock();
    try {
        ReviewSettings s;
        s.provider = settings::load_deepseek_config(guard.conn());
        // Only the exact text "1" turns the official service on; a missing setting leaves it off.
        s.use_official = settings::get_setting(guard.conn(), "ai_use_official") == "1";
        s.zh = is_zh(guard.conn());
        return s;
    } catch (const sqlite::Error& e) {
        return core::Err{AiError::sqlite(e.what())};
    }
}

core::Result<std::string, AiError> run_chat(app::App& app, const ReviewSettings& s, double temperature,
                                            std::string_view system, std::string_view user) {
    const bool has_key = s.provider.api_key.has_value();
    // With the official service on, a proxy success is returned as is. A proxy failure goes to the
    // own provider when a key exists, and otherwise becomes the mapped proxy error. With the
    // service off, the own provider is used, or ai_not_configured is returned when there is no
    // key.
    if (s.use_official) {
        auto answer = proxy_chat(app, system, user, temperature);
        if (answer) return std::move(answer).value();
        // With an own key the proxy's failure is dropped on purpose: the
        // user sees only the own provider's outcome.
        if (has_key) return own_provider(s, temperature, system, user);
        return core::Err{map_proxy_error(answer.error())};
    }
    if (!has_key) return core::Err{AiError::custom("ai.ai_not_configured")};
    return own_provider(s, temperature, system, user);
}

bool is_zh(sqlite::Connection& conn) {
    std::optional<std::string> lang;
    try {
        lang = settings::get_setting(conn, "lang");
    } catch (const sqlite::Error&) {
        // An unreadable setting counts as not set.
    }
    // Comparing an empty optional with a string gives false, so an unset or unreadable setting
    // falls through to the locale.
    if (lang == "zh-CN") return true;
    if (lang == "en") return false;
    std::string locale = settings::get_system_locale();
    std::transform(locale.begin(), locale.end(), locale.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // True for a lowercased locale that starts with "zh", such as "zh_TW.UTF-8" or "ZH-cn"; an
    // empty locale gives false.
    return locale.rfind("zh", 0) == 0;
}

}  // namespace commands::ai
