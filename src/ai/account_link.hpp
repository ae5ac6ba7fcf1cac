#pragma once
// What the AI reviews use of the account bridge: the account's
// personalisation and work schedule, and the chat through the account
// service's AI proxy. The bridge registers an implementation on app::App
// when it starts; without one the reviews run unpersonalised on the default
// schedule, and the proxy route fails as "not initialised".
#include <optional>
#include <string>
#include <string_view>

#include "commands/work_schedule/work_schedule.hpp"
#include "core/result.hpp"

namespace ai {

struct PersonalizationPrompt {
    std::string system_extra;  // appended to the system prompt
    std::string user_extra;    // appended to the user message
    double temperature = 0.7;
    bool has_goals = false;  // the goals check-in is asked for
};

// A failed proxy chat, as the account error reports it.
struct ProxyError {
    enum class Kind { NotLoggedIn, Api, Other };
    Kind kind = Kind::Other;
    std::string code;     // the service's error code (Api)
    std::string display;  // the account error's display text
};

class AccountLink {
public:
    virtual ~AccountLink() = default;
    // Both read through host callbacks that lock Db themselves: the caller
    // must not hold it. Neither fails; a failed read gives the neutral
    // result (none for the schedule).
    virtual PersonalizationPrompt personalization_prompt(bool zh, bool with_goals) = 0;
    virtual std::optional<commands::work_schedule::WorkScheduleRow> work_schedule() = 0;
    // One chat turn through the AI proxy; blocks until it ends, with no
    // time limit of its own.
    virtual core::Result<std::string, ProxyError> chat(std::string_view system, std::string_view user,
                                                       double temperature) = 0;
};

}  // namespace ai
