#include <array>
#include <fmt/format.h>
#include <string>
#include <vector>

#include "db/db.hpp"

namespace db {
namespace {

// Created by step 1 beside the first projects table. tasks and ai_logs reference projects with ON
// DELETE RESTRICT, so while enforcement is on, a project that still has tasks or logs cannot be
// deleted. The value check lists the same three texts as kValueTexts. analysis_reports keeps one
// report per type and period key, and ai_logs one per project and day.
constexpr const char* kTasks = R"(
CREATE TABLE tasks (
  id TEXT PRIMARY KEY,
  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE RESTRICT,
  name TEXT NOT NULL,
  description TEXT NOT NULL DEFAULT '',
  value TEXT NOT NULL DEFAULT 'normal' CHECK (value IN ('normal','important','critical')),
  score INTEGER NOT NULL DEFAULT 1 CHECK (score > 0),
  status TEXT NOT NULL DEFAULT 'pending' CHECK (status IN ('pending','done')),
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  completed_at TEXT
);
CREATE INDEX idx_tasks_project ON tasks(project_id);
CREATE INDEX idx_tasks_status ON tasks(status);
CREATE INDEX idx_tasks_completed_at ON tasks(completed_at);
CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE analysis_reports (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  type TEXT NOT NULL CHECK (type IN ('today','yesterday','week','last_week')),
  period_key TEXT NOT NULL,
  content TEXT NOT NULL,
  created_at TEXT NOT NULL,
  UNIQUE (type, period_key)
);
CREATE TABLE ai_logs (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE RESTRICT,
  log_date TEXT NOT NULL,
  file_path TEXT NOT NULL,
  created_at TEXT NOT NULL,
  UNIQUE (project_id, log_date)
);
)";

// The projects table in its successive forms; `{}` is the table name.
constexpr const char* kProjectsV1 = R"(
CREATE TABLE {} (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  icon TEXT NOT NULL DEFAULT '📁',
  description TEXT NOT NULL DEFAULT '',
  priority INTEGER NOT NULL DEFAULT 1 CHECK (priority BETWEEN 1 AND 99),
  status TEXT NOT NULL DEFAULT 'active' CHECK (status IN ('active','completed','archived')),
  is_default INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  completed_at TEXT,
  archived_at TEXT,
  archived_from_status TEXT CHECK (archived_from_status IN ('active','completed'))
);)";

// Differs from V1 only in priority: default 50, range 0 to 99. A CHECK cannot be altered in place,
// so step 2 rebuilds the table.
constexpr const char* kProjectsV2 = R"(
CREATE TABLE {} (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  icon TEXT NOT NULL DEFAULT '📁',
  description TEXT NOT NULL DEFAULT '',
  priority INTEGER NOT NULL DEFAULT 50 CHECK (priority BETWEEN 0 AND 99),
  status TEXT NOT NULL DEFAULT 'active' CHECK (status IN ('active','completed','archived')),
  is_default INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  completed_at TEXT,
  archived_at TEXT,
  archived_from_status TEXT CHECK (archived_from_status IN ('active','completed'))
);)";

// Adds the 'live' status, sort_order, is_core and launched_at to the V2 shape.
constexpr const char* kProjectsV5 = R"(
CREATE TABLE {} (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  icon TEXT NOT NULL DEFAULT '📁',
  description TEXT NOT NULL DEFAULT '',
  priority INTEGER NOT NULL DEFAULT 50 CHECK (priority BETWEEN 0 AND 99),
  status TEXT NOT NULL DEFAULT 'active' CHECK (status IN ('active','live','completed','archived')),
  is_default INTEGER NOT NULL DEFAULT 0,
  sort_order INTEGER NOT NULL DEFAULT 0,
  is_core INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  completed_at TEXT,
  launched_at TEXT,
  archived_at TEXT,
  archived_from_status TEXT CHECK (archived_from_status IN ('active','live','completed'))
);)";

// Drops the 'completed' status and the completed_at column.
constexpr const char* kProjectsFinal = R"(
CREATE TABLE {} (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  icon TEXT NOT NULL DEFAULT '📁',
  description TEXT NOT NULL DEFAULT '',
  priority INTEGER NOT NULL DEFAULT 50 CHECK (priority BETWEEN 0 AND 99),
  status TEXT NOT NULL DEFAULT 'active' CHECK (status IN ('active','live','archived')),
  is_default INTEGER NOT NULL DEFAULT 0,
  sort_order INTEGER NOT NULL DEFAULT 0,
  is_core INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  launched_at TEXT,
  archived_at TEXT,
  archived_from_status TEXT CHECK (archived_from_status IN ('active','live'))
);)";

constexpr const char* kStatusIndex = "CREATE INDEX idx_projects_status ON projects(status);";
// A partial unique index, so at most one project has is_core = 1; rows with 0 are not indexed.
constexpr const char* kCoreIndex =
    "CREATE UNIQUE INDEX idx_projects_core ON projects(is_core) WHERE is_core = 1;";

// Create-copy-drop-rename, so that the foreign keys of tasks and ai_logs,
// which name "projects", point at the new table afterwards.
std::string rebuild(const char* definition, const char* copy, bool core_index) {
    // The definition is instantiated as projects_new, and the copy text is spliced after INSERT
    // INTO projects_new. Dropping the old table drops its indexes, so the status index is
    // recreated. The core index is added only for shapes that have is_core (steps 5 and 7); step 2
    // appends an empty string.
    return fmt::format(fmt::runtime(definition), "projects_new") +
           fmt::format(
               "\nINSERT INTO projects_new {}\nDROP TABLE projects;\n"
               "ALTER TABLE projects_new RENAME TO projects;\n{}\n{}",
               copy, kStatusIndex, core_index ? kCoreIndex : "");
}

// One default note text and the text that replaces it.
struct SoulPair {
    const char* old_text;
    const char* new_text;
};

// Each set holds five pairs, matched against one address's notes as a group.
constexpr std::array<SoulPair, 5> kSoulZh{{
    {"每一步完成，都是来时路上的一枚脚印。", "行百里者半九十"},
    {"日拱一卒，回头看时已是千里。", "不忘初心，方得始终"},
    {"没有直接产出的付出，同样值得被记录。", "一张一弛，文武之道也"},
    {"你比自己以为的走得更远——回看记录便知。", "临渊羡鱼，不如退而结网"},
    {"认真做事，然后让记录替你讲述。", "学而不思则罔，思而不学则殆"},
}};
constexpr std::array<SoulPair, 5> kSoulEn{{
    {"Progress is made one completed task at a time.", "The darkest hour is just before the dawn."},
    {"Small steps every day add up to a long road behind you.", "Where there's a will, there's a way."},
    {"Effort without visible output still counts — record it.", "All work and no play makes Jack a dull boy."},
    {"You have come further than you think. Look back and see.", "If wishes were horses, beggars would ride."},
    {"Do the work, then let the record tell your story.", "A little learning is a dangerous thing."},
}};

// Replaces the old default notes of an address that still holds each of
// them exactly once; other addresses are left alone.
void replace_soul_defaults(sqlite::Connection& conn, const std::array<SoulPair, 5>& pairs) {
    const char* in_list = "text IN (?1, ?2, ?3, ?4, ?5)";
    // WHERE keeps only old default texts, then HAVING requires all five, each once. An address
    // with the five plus its own notes qualifies. One that holds a default twice (count 6) or only
    // four of them is skipped.
    auto qualifying = conn.prepare(fmt::format(
        "SELECT email FROM soul_notes WHERE {} GROUP BY email "
        "HAVING COUNT(*) = 5 AND COUNT(DISTINCT text) = 5",
        in_list));
    for (int i = 0; i < 5; ++i) qualifying.bind(i + 1, pairs[i].old_text);
    std::vector<std::string> emails;
    while (qualifying.step()) emails.push_back(qualifying.text(0));
    auto update = conn.prepare("UPDATE soul_notes SET text = ?1 WHERE email = ?2 AND text = ?3");
    for (const auto& email : emails) {
        for (const auto& p : pairs) {
            // Reset and clear bindings before each reuse; a statement that has run to completion
            // must be reset before it can step again.
            update.reset();
            // Matching on the old text rewrites each default note on its own and leaves the
            // address's other notes as they are.
            update.bind_all(p.new_text, email, p.old_text).run();
        }
    }
}

void run_step(sqlite::Connection& conn, int n) {
    switch (n) {
        case 1:
            // A fresh database: the V1 projects table under its real name, its status index, and
            // every table in kTasks.
            conn.exec(fmt::format(fmt::runtime(kProjectsV1), "projects") + "\n" + kStatusIndex + kTasks);
            break;
        case 2:
            // The V2 table takes every V1 column unchanged; is_core does not exist yet, so no core
            // index.
            conn.exec(rebuild(kProjectsV2,
                              "(id, name, icon, description, priority, status, is_default, created_at, "
                              "updated_at, completed_at, archived_at, archived_from_status)\n"
                              "SELECT id, name, icon, description, priority, status, is_default, "
                              "created_at, updated_at, completed_at, archived_at, archived_from_status "
                              "FROM projects;",
                              false));
            break;
        case 3:
            // Completed projects return to active with their completion data cleared. sort_order
            // is then numbered by priority, creation time and rowid: projects with priorities 50,
            // 10 and 50, the first 50 created earlier, get 2, 1 and 3.
            conn.exec(R"(
ALTER TABLE projects ADD COLUMN sort_order INTEGER NOT NULL DEFAULT 0;
UPDATE projects SET status = 'active', completed_at = NULL, archived_from_status = NULL
  WHERE status = 'completed';
UPDATE projects SET sort_order = (
  SELECT n FROM (SELECT rowid AS r, ROW_NUMBER() OVER (ORDER BY priority ASC, created_at ASC, rowid ASC) AS n
                 FROM projects) WHERE r = projects.rowid);
)");
            break;
        case 4:
            // All rows start with is_core = 0, so the unique partial index builds without
            // conflict.
            conn.exec(std::string("ALTER TABLE projects ADD COLUMN is_core INTEGER NOT NULL DEFAULT 0;\n") +
                      kCoreIndex);
            break;
        case 5:
            // launched_at starts NULL for every project.
            conn.exec(rebuild(kProjectsV5,
                              "(id, name, icon, description, priority, status, is_default, sort_order, "
                              "is_core, created_at, updated_at, completed_at, launched_at, archived_at, "
                              "archived_from_status)\n"
                              "SELECT id, name, icon, description, priority, status, is_default, sort_order, "
                              "is_core, created_at, updated_at, completed_at, NULL, archived_at, "
                              "archived_from_status FROM projects;",
                              true));
            break;
        case 6:
            conn.exec(R"(
CREATE TABLE profile (email TEXT PRIMARY KEY, nickname TEXT, avatar TEXT, updated_at TEXT NOT NULL);
)");
            break;
        case 7:
            // The final CHECKs reject 'completed', so such statuses become 'active' and such
            // archive origins become NULL. completed_at is not copied, so the column is dropped.
            conn.exec(rebuild(
                kProjectsFinal,
                "(id, name, icon, description, priority, status, is_default, sort_order, is_core, "
                "created_at, updated_at, launched_at, archived_at, archived_from_status)\n"
                "SELECT id, name, icon, description, priority, "
                "CASE WHEN status = 'completed' THEN 'active' ELSE status END, is_default, sort_order, "
                "is_core, created_at, updated_at, launched_at, archived_at, "
                "CASE WHEN archived_from_status = 'completed' THEN NULL ELSE archived_from_status END "
                "FROM projects;",
                true));
            break;
        case 8:
            // Notes are keyed per address and note id; each address also gets a single config row,
            // with a 300-second interval by default.
            conn.exec(R"(
CREATE TABLE soul_notes (
  email TEXT NOT NULL,
  id TEXT NOT NULL,
  text TEXT NOT NULL,
  sort_order INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  PRIMARY KEY (email, id)
);
CREATE INDEX idx_soul_notes_email ON soul_notes(email);
CREATE TABLE soul_notes_config (
  email TEXT PRIMARY KEY,
  enabled INTEGER NOT NULL DEFAULT 0,
  interval_secs INTEGER NOT NULL DEFAULT 300,
  seeded INTEGER NOT NULL DEFAULT 0,
  updated_at TEXT NOT NULL
);
)");
            break;
        case 9:
            // The Chinese set runs first, then the English; each has its own qualifying check.
            replace_soul_defaults(conn, kSoulZh);
            replace_soul_defaults(conn, kSoulEn);
            break;
        case 10:
            // The INSERT runs first, while the old provider text is still present, and records the
            // official-service flag. OR IGNORE keeps an existing flag. The UPDATE then renames the
            // provider.
            conn.exec(R"(
INSERT OR IGNORE INTO settings (key, value)
  SELECT 'ai_use_official', '1' WHERE EXISTS
    (SELECT 1 FROM settings WHERE key = 'ai_provider' AND value = 'tallyloom');
UPDATE settings SET value = 'openai_compatible' WHERE key = 'ai_provider' AND value = 'tallyloom';
)");
            break;
        case 11:
            conn.exec("CREATE TABLE system_achievements (id TEXT PRIMARY KEY, unlocked_at TEXT NOT NULL);");
            break;
        case 12:
            conn.exec(R"(
CREATE TABLE ai_personalization (
  email TEXT PRIMARY KEY,
  enabled INTEGER NOT NULL DEFAULT 0,
  role TEXT NOT NULL DEFAULT '',
  goals TEXT NOT NULL DEFAULT '',
  tone TEXT NOT NULL DEFAULT 'encouraging',
  focus TEXT NOT NULL DEFAULT '',
  temperature REAL NOT NULL DEFAULT 0.7,
  updated_at TEXT NOT NULL
);
)");
            break;
        case 13:
            conn.exec(R"(
CREATE TABLE webdav_config (
  email TEXT PRIMARY KEY,
  enabled INTEGER NOT NULL DEFAULT 0,
  url TEXT NOT NULL DEFAULT '',
  username TEXT NOT NULL DEFAULT '',
  password TEXT NOT NULL DEFAULT '',
  last_success_at TEXT,
  updated_at TEXT NOT NULL
);
)");
            break;
        case 14:
            break;
        case 15:
            // end is quoted because END is an SQL keyword. workdays holds seven comma-separated
            // flags, five of them on by default.
            conn.exec(R"(
CREATE TABLE work_schedule (
  email TEXT PRIMARY KEY,
  workdays TEXT NOT NULL DEFAULT '1,1,1,1,1,0,0',
  start TEXT NOT NULL DEFAULT '09:00',
  "end" TEXT NOT NULL DEFAULT '18:00',
  updated_at TEXT NOT NULL
);
)");
            break;
    }
}

}  // namespace

// Each step runs in its own transaction with user_version set inside it, so
// a failure leaves the database at the last completed step.
void migrate_to(sqlite::Connection& conn, int target) {
    // A new database reads 0 here, so step 1 runs first.
    int version = static_cast<int>(conn.query_int("PRAGMA user_version"));
    // A database already at or past target, including one newer than this program, is left as it
    // is.
    if (version >= target) return;
    // Only honoured outside a transaction.
    conn.exec("PRAGMA foreign_keys = OFF");
    // Example: version 12 with target 15 runs steps 13, 14 and 15.
    for (int n = version + 1; n <= target; ++n) {
        // If run_step throws, the Transaction destructor rolls back and the stored version stays
        // at n - 1.
        sqlite::Transaction tx(conn);
        run_step(conn, n);
        conn.exec(fmt::format("PRAGMA user_version = {};", n));
        tx.commit();
    }
    conn.exec("PRAGMA foreign_keys = ON");
}

// Query indexes beside the numbered schema: the achievement statistics and
// the period analysis read done tasks by value and by completion day from
// these alone. Created when missing, so the schema version stays; a newer
// database than this program knows is left untouched.
constexpr const char* kQueryIndexes = R"(
CREATE INDEX IF NOT EXISTS idx_tasks_status_value ON tasks(status, value);
CREATE INDEX IF NOT EXISTS idx_tasks_status_day
  ON tasks(status, substr(completed_at, 1, 10), value, score, completed_at);
CREATE INDEX IF NOT EXISTS idx_tasks_status_project
  ON tasks(status, project_id, value, score);
)";

void migrate(sqlite::Connection& conn) {
    migrate_to(conn, kSchemaVersion);
    if (conn.query_int("PRAGMA user_version") == kSchemaVersion) conn.exec(kQueryIndexes);
}

}  // namespace db
