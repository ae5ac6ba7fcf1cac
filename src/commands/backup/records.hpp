/*
 * Declares one struct per table row of the backup document, plus BackupData for the top level,
 * which holds a vector per section. Each struct names its type in kJsonName and walks its keys in
 * a fields template. Plain members go through req, OptText members through opt, and BackupData's
 * last seven sections through def. The import code reads these structs directly, binding their
 * members to the matching columns. Keeping each fields order stable matters, because the existing
 * comment ties the array form and the writer to it.
 */
#pragma once
// The records of the backup document data.json: one per table row, keys
// named after the columns. Each declares its fields once for the reader
// (object or array form); the writer lists the same keys in the same order.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/decode.hpp"

namespace commands::backup {

using OptText = std::optional<std::string>;

struct ProjectRow {
    static constexpr const char* kJsonName = "ProjectRow";
    std::string id, name, icon, description;
    int64_t priority = 0;
    std::string status;
    // The flags are plain integers. The import treats only is_core == 1 as marking the core
    // project.
    int64_t is_default = 0, sort_order = 0, is_core = 0;
    std::string created_at, updated_at;
    // On import, an archived_from_status of "completed" is stored as null and the other values are
    // kept.
    OptText launched_at, archived_at, archived_from_status;
    // Keys are listed in the same order as the projects columns. The three OptText members use opt
    // and everything else uses req.
    template <class F>
    void fields(F& f) {
        f.req("id", id); f.req("name", name); f.req("icon", icon); f.req("description", description);
        f.req("priority", priority); f.req("status", status); f.req("is_default", is_default);
        f.req("sort_order", sort_order); f.req("is_core", is_core); f.req("created_at", created_at);
        f.req("updated_at", updated_at); f.opt("launched_at", launched_at); f.opt("archived_at", archived_at);
        f.opt("archived_from_status", archived_from_status);
    }
};

struct TaskRow {
    static constexpr const char* kJsonName = "TaskRow";
    // value is text while score is an integer.
    std::string id, project_id, name, description, value;
    int64_t score = 0;
    std::string status, created_at, updated_at;
    OptText completed_at;
    template <class F>
    void fields(F& f) {
        f.req("id", id); f.req("project_id", project_id); f.req("name", name);
        f.req("description", description); f.req("value", value); f.req("score", score);
        f.req("status", status); f.req("created_at", created_at); f.req("updated_at", updated_at);
        f.opt("completed_at", completed_at);
    }
};

struct SettingRow {
    static constexpr const char* kJsonName = "SettingRow";
    std::string key, value;
    template <class F>
    void fields(F& f) { f.req("key", key); f.req("value", value); }
};

struct ReportRow {
    static constexpr const char* kJsonName = "ReportRow";
    std::string type, period_key, content, created_at;
    template <class F>
    void fields(F& f) {
        f.req("type", type); f.req("period_key", period_key); f.req("content", content);
        f.req("created_at", created_at);
    }
};

struct LogRow {
    static constexpr const char* kJsonName = "LogRow";
    // file_path is read, but the import ignores it and builds the path from project_id and
    // log_date.
    std::string project_id, log_date, file_path, created_at;
    template <class F>
    void fields(F& f) {
        f.req("project_id", project_id); f.req("log_date", log_date); f.req("file_path", file_path);
        f.req("created_at", created_at);
    }
};

struct ProfileRow {
    static constexpr const char* kJsonName = "ProfileRow";
    std::string email;
    // nickname and avatar may be absent. Both email and updated_at are required.
    OptText nickname, avatar;
    std::string updated_at;
    template <class F>
    void fields(F& f) {
        f.req("email", email); f.opt("nickname", nickname); f.opt("avatar", avatar);
        f.req("updated_at", updated_at);
    }
};

struct SoulNoteRow {
    static constexpr const char* kJsonName = "SoulNoteRow";
    std::string email, id, text;
    int64_t sort_order = 0;
    std::string created_at, updated_at;
    template <class F>
    void fields(F& f) {
        // The import identifies a note by email and id together.
        f.req("email", email); f.req("id", id); f.req("text", text); f.req("sort_order", sort_order);
        f.req("created_at", created_at); f.req("updated_at", updated_at);
    }
};

struct SoulNotesConfigRow {
    static constexpr const char* kJsonName = "SoulNotesConfigRow";
    std::string email;
    // These flags and the interval are integers, not booleans.
    int64_t enabled = 0, interval_secs = 0, seeded = 0;
    std::string updated_at;
    template <class F>
    void fields(F& f) {
        f.req("email", email); f.req("enabled", enabled); f.req("interval_secs", interval_secs);
        f.req("seeded", seeded); f.req("updated_at", updated_at);
    }
};

struct SystemAchievementRow {
    static constexpr const char* kJsonName = "SystemAchievementRow";
    // On import, an id that is already stored keeps its stored unlocked_at.
    std::string id, unlocked_at;
    template <class F>
    void fields(F& f) { f.req("id", id); f.req("unlocked_at", unlocked_at); }
};

struct AiPersonalizationRow {
    static constexpr const char* kJsonName = "AiPersonalizationRow";
    std::string email;
    int64_t enabled = 0;
    std::string role, goals, tone, focus;
    // temperature is the only floating-point field in the document.
    double temperature = 0;
    std::string updated_at;
    template <class F>
    void fields(F& f) {
        f.req("email", email); f.req("enabled", enabled); f.req("role", role); f.req("goals", goals);
        f.req("tone", tone); f.req("focus", focus); f.req("temperature", temperature);
        f.req("updated_at", updated_at);
    }
};

struct WebdavConfigRow {
    static constexpr const char* kJsonName = "WebdavConfigRow";
    std::string email;
    int64_t enabled = 0;
    std::string url, username;
    std::string password;  // always written empty
    OptText last_success_at;
    std::string updated_at;
    template <class F>
    void fields(F& f) {
        f.req("email", email); f.req("enabled", enabled); f.req("url", url); f.req("username", username);
        // password is a required key even though exports leave it empty. The import then falls
        // back to the stored password for the same url and username.
        f.req("password", password); f.opt("last_success_at", last_success_at);
        f.req("updated_at", updated_at);
    }
};

struct WorkScheduleRow {
    static constexpr const char* kJsonName = "WorkScheduleRow";
    std::string email, workdays, start, end, updated_at;
    template <class F>
    void fields(F& f) {
        f.req("email", email); f.req("workdays", workdays); f.req("start", start); f.req("end", end);
        f.req("updated_at", updated_at);
    }
};

// The document's top level. The first seven keys are required, the seven
// account and achievement sections read as empty when absent.
struct BackupData {
    static constexpr const char* kJsonName = "BackupData";
    // The version defaults to 1, but the key is required, so a decoded document always carries its
    // own value.
    int32_t version = 1;
    // Top-level keys are camelCase ("exportedAt", "analysisReports"), while row keys keep the
    // column names.
    std::string exported_at;
    std::vector<ProjectRow> projects;
    std::vector<TaskRow> tasks;
    std::vector<SettingRow> settings;
    std::vector<ReportRow> analysis_reports;
    std::vector<LogRow> ai_logs;
    std::vector<ProfileRow> profile;
    std::vector<SoulNoteRow> soul_notes;
    std::vector<SoulNotesConfigRow> soul_notes_config;
    std::vector<SystemAchievementRow> system_achievements;
    std::vector<AiPersonalizationRow> ai_personalization;
    std::vector<WebdavConfigRow> webdav_config;
    std::vector<WorkScheduleRow> work_schedule;

    // kRequired is the number of req keys and kKeys the total number of keys in fields. Both must
    // change when a key is added.
    static constexpr size_t kRequired = 7;
    static constexpr size_t kKeys = 14;
    // The seven req keys come first and the seven def keys after them. This is what lets the array
    // form stop after any of the optional sections.
    template <class F>
    void fields(F& f) {
        f.req("version", version); f.req("exportedAt", exported_at); f.req("projects", projects);
        f.req("tasks", tasks); f.req("settings", settings); f.req("analysisReports", analysis_reports);
        f.req("aiLogs", ai_logs); f.def("profile", profile); f.def("soulNotes", soul_notes);
        f.def("soulNotesConfig", soul_notes_config); f.def("systemAchievements", system_achievements);
        f.def("aiPersonalization", ai_personalization); f.def("webdavConfig", webdav_config);
        f.def("workSchedule", work_schedule);
    }
};

}  // namespace commands::backup

namespace json {
// The array form of the top level may leave the optional sections off the end.
template <>
struct Decode<commands::backup::BackupData> {
    static commands::backup::BackupData get(const Node& n);
};
}  // namespace json
