/*
 * Tests the backup document format. It covers write_document's fixed indented layout and escaping,
 * and read_document's acceptance and error texts for the object and array forms. It also checks
 * that read_document_fast agrees with it, that dump_all leaves secrets out, and what count_values
 * counts. Round trips check that writing what was read gives back the same text. A table of cases
 * pairs each input with the expected start of the json::Error message, or with nullptr when it
 * must read.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "backup/store.hpp"

namespace {

using namespace commands::backup;
using backup_test::empty_doc;
using testing::StartsWith;

TEST(BackupDocument, WritesIndentedRecordsWithNullsAndMinimalEscaping) {
    BackupData d = empty_doc();
    ProjectRow p;
    p.id = "p1", p.name = "a\"b\\c\n\x01中", p.icon = "📁", p.priority = 50, p.status = "active";
    p.created_at = p.updated_at = "t";
    d.projects.push_back(p);
    AiPersonalizationRow a;
    a.email = "e", a.tone = "encouraging", a.temperature = 1, a.updated_at = "t";
    d.ai_personalization.push_back(a);
    // Doubles are written with a fractional part, so 1 becomes 1.0 and 0.7 stays 0.7.
    a.temperature = 0.7;
    d.ai_personalization.push_back(a);

    // Fields not set on the rows come out at their defaults: empty strings, 0, and null for unset
    // optionals. Every table appears, an empty one as [].
    std::string expected = R"({
  "version": 1,
  "exportedAt": "2025-01-01T00:00:00+08:00",
  "projects": [
    {
      "id": "p1",
      "name": "a\"b\\c\n\u0001中",
      "icon": "📁",
      "description": "",
      "priority": 50,
      "status": "active",
      "is_default": 0,
      "sort_order": 0,
      "is_core": 0,
      "created_at": "t",
      "updated_at": "t",
      "launched_at": null,
      "archived_at": null,
      "archived_from_status": null
    }
  ],
  "tasks": [],
  "settings": [],
  "analysisReports": [],
  "aiLogs": [],
  "profile": [],
  "soulNotes": [],
  "soulNotesConfig": [],
  "systemAchievements": [],
  "aiPersonalization": [
    {
      "email": "e",
      "enabled": 0,
      "role": "",
      "goals": "",
      "tone": "encouraging",
      "focus": "",
      "temperature": 1.0,
      "updated_at": "t"
    },
    {
      "email": "e",
      "enabled": 0,
      "role": "",
      "goals": "",
      "tone": "encouraging",
      "focus": "",
      "temperature": 0.7,
      "updated_at": "t"
    }
  ],
  "webdavConfig": [],
  "workSchedule": []
})";
    std::string text = write_document(d);
    EXPECT_EQ(text, expected);

    BackupData back = read_document(text);
    EXPECT_EQ(write_document(back), text);
    EXPECT_EQ(back.projects.at(0).name, p.name);
    // A null launched_at reads back as an empty optional.
    EXPECT_FALSE(back.projects.at(0).launched_at);
    EXPECT_EQ(back.ai_personalization.at(1).temperature, 0.7);
}

TEST(BackupDocument, StoreRoundTripsFieldForField) {
    backup_test::Store s;
    s.fill();
    // dump_all reads through a locked connection; it must leave out the API key setting and blank
    // the WebDAV password, so neither secret appears anywhere in the written text.
    BackupData d = dump_all(s.db().lock().conn(), "now");
    ASSERT_EQ(d.projects.size(), 3u);
    for (const auto& st : d.settings) EXPECT_NE(st.key, "deepseek_api_key");
    EXPECT_EQ(d.settings.size(), 2u);
    ASSERT_EQ(d.webdav_config.size(), 1u);
    EXPECT_EQ(d.webdav_config[0].password, "");
    std::string text = write_document(d);
    EXPECT_EQ(text.find("sk-secret-key"), std::string::npos);
    EXPECT_EQ(text.find("dav-secret"), std::string::npos);
    EXPECT_EQ(write_document(read_document(text)), text);
    // Exports take the fast path.
    auto fast = read_document_fast(text);
    // read_document_fast returns an optional; for text from write_document it must succeed and
    // give the same data.
    ASSERT_TRUE(fast);
    EXPECT_EQ(write_document(*fast), text);
}

// A document in one line whose `{}` is replaced by the given members.
std::string doc(const std::string& extra, const std::string& projects = "[]") {
    // Only the five required tables are written; the optional ones are left out, and extra is
    // spliced in before the closing brace.
    return R"({"version":1,"exportedAt":"x","projects":)" + projects +
           R"(,"tasks":[],"settings":[],"analysisReports":[],"aiLogs":[])" + extra + "}";
}

// Nine values of a task in array form; a task must also carry the tenth, completed_at, even as
// null, since a nine-element task is refused.
const std::string kTask = R"("t","p","n","d","normal",1,"pending","c","u")";
// The required project members except priority, which each case adds.
const std::string kProject = R"("id":"p","name":"n","icon":"i","description":"","status":"active",)"
                             R"("is_default":0,"sort_order":0,"is_core":0,"created_at":"c","updated_at":"u")";

struct Case {
    std::string text;
    const char* error;  // nullptr: reads
};

TEST(BackupDocument, ReaderRefusesWithTheReaderTexts) {
    // Unknown members are skipped at any depth, and version is any i32, so 2 and -1 read. The
    // array form needs seven to fourteen entries. Integers must be plain JSON integers; 1.0, "1"
    // and true are refused, and -9223372036854775809 parses as a float. A known field may not
    // repeat, though keys inside an unknown member may. A leading BOM is refused, trailing
    // whitespace allowed. Nesting of 111 levels reads while 131 and 200 are refused.
    const Case cases[] = {
        {doc(""), nullptr},
        {doc(R"(,"later":{"deep":[[[{"x":1}]]]})"), nullptr},
        {R"({"version":2,"exportedAt":"x","projects":[],"tasks":[],"settings":[],"analysisReports":[],"aiLogs":[]})",
         nullptr},
        {R"([1,"x",[],[],[],[],[]])", nullptr},
        {R"([1,"x",[],[],[],[],[],[],[],[],[],[],[],[]])", nullptr},
        {R"([1,"x",[],[],[],[],[],[],[],[],[],[],[],[],[]])", "trailing characters"},
        {R"([1,"x",[],[],[],[]])", "invalid length 6, expected struct BackupData with 14 elements"},
        {R"({"version":1.0})", "invalid type: floating point `1.0`, expected i32 at line 1 column 14"},
        {R"({"version":"1"})", "invalid type: string \"1\", expected i32"},
        {R"({"version":null})", "invalid type: null, expected i32"},
        {R"({"version":4294967296})", "invalid value: integer `4294967296`, expected i32"},
        {R"({"Version":1})", "missing field `version`"},
        {R"({"version":1,"exportedAt":"x","projects":[],"tasks":[],"analysisReports":[],"aiLogs":[]})",
         "missing field `settings`"},
        {doc(R"(,"profile":null)"), "invalid type: null, expected a sequence"},
        {doc(R"(,"projects":[])"), "duplicate field `projects`"},
        {"42", "invalid type: integer `42`, expected struct BackupData"},
        {"", "EOF while parsing a value at line 1 column 0"},
        {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
        {doc("") + "\n  \n", nullptr},
        {doc("") + " {}", "trailing characters"},
        {doc(R"(,"tasks2":[[)" + kTask + ",null]]"), nullptr},
        {R"({"version":1,"exportedAt":"x","projects":[],"tasks":[[)" + kTask + R"(]],"settings":[],"analysisReports":[],"aiLogs":[]})",
         "invalid length 9, expected struct TaskRow with 10 elements"},
        {R"({"version":1,"exportedAt":"x","projects":[],"tasks":[[)" + kTask + R"(,null,1]],"settings":[],"analysisReports":[],"aiLogs":[]})",
         "trailing characters"},
        {R"({"version":1,"exportedAt":"x","projects":[],"tasks":[[)" + kTask + R"(,null]],"settings":[],"analysisReports":[],"aiLogs":[]})",
         nullptr},
        {R"({"version":1,"exportedAt":"x","projects":[],"tasks":[{"id":"t","projectId":"p"}],"settings":[],"analysisReports":[],"aiLogs":[]})",
         "missing field `project_id`"},
        {doc("", "[{" + kProject + R"(,"priority":-1}])"), nullptr},
        {doc("", "[{" + kProject + R"(,"priority":1.0}])"), "invalid type: floating point `1.0`, expected i64"},
        {doc("", "[{" + kProject + R"(,"priority":true}])"), "invalid type: boolean `true`, expected i64"},
        {doc("", "[{" + kProject + R"(,"priority":"1"}])"), "invalid type: string \"1\", expected i64"},
        {doc("", "[{" + kProject + R"(,"priority":1,"name":"again"}])"), "duplicate field `name`"},
        {doc("", "[{" + kProject + R"(,"priority":1,"launched_at":null,"archived_at":"a"}])"), nullptr},
        {doc("", R"(["p"])"), "invalid type: string \"p\", expected struct ProjectRow"},
        {doc(R"(,"aiPersonalization":[["e",1,"r","g","t","f",1,"u"]])"), nullptr},
        {doc(R"(,"aiPersonalization":[["e",1,"r","g","t","f","0.7","u"]])"),
         "invalid type: string \"0.7\", expected f64"},
        {doc(R"(,"soulNotesConfig":[{"email":"e","enabled":true,"interval_secs":1,"seeded":0,"updated_at":"u"}])"),
         "invalid type: boolean `true`, expected i64"},
        {doc(R"(,"soulNotes":[["e","i","t",0,"c"]])"), "invalid length 5, expected struct SoulNoteRow with 6 elements"},
        {doc(R"(,"webdavConfig":[{"email":"e","enabled":1,"url":"u","username":"n","updated_at":"u"}])"),
         "missing field `password`"},
        {doc(R"(,"profile":[{"Email":"e","updated_at":"u"}])"), "missing field `email`"},
        {doc(R"(,"profile":[{"email":"e","updated_at":"u","nickname":null}])"), nullptr},
        {std::string(200, '[') + std::string(200, ']'), "recursion limit exceeded"},
        {doc(R"(,"x":)" + std::string(110, '[') + std::string(110, ']')), nullptr},
        {doc(R"(,"x":)" + std::string(130, '[') + std::string(130, ']')), "recursion limit exceeded"},
        {doc(R"(,"x":{"projects":1,"projects":2,"a":[{"version":"z"}]})"), nullptr},
        {R"({"version":-1,"exportedAt":"x","projects":[],"tasks":[],"settings":[],"analysisReports":[],"aiLogs":[]})",
         nullptr},
        {doc("", "[{" + kProject + R"(,"priority":9223372036854775808}])"),
         "invalid value: integer `9223372036854775808`, expected i64"},
        {doc("", "[{" + kProject + R"(,"priority":-9223372036854775809}])"), "invalid type: floating point"},
        {doc(R"(,"aiPersonalization":[{"email":"e\u0000\/\ud83d\ude00","enabled":-0,"role":"","goals":"",)"
             R"("tone":"","focus":"","temperature":7e-1,"updated_at":"u"}])"),
         nullptr},
        {doc(R"(,"aiPersonalization":[{"email":"e","enabled":0,"role":"","goals":"","tone":"","focus":"",)"
             R"("temperature":1e999,"updated_at":"u"}])"),
         "number out of range"},
        {doc(R"(,"profile":[{"email":"\ud83d","updated_at":"u"}])"), "lone leading surrogate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            BackupData d = read_document(c.text);
            // For a case that must fail, reading without an exception is itself a failure.
            if (c.error) ADD_FAILURE() << "read";
        } catch (const json::Error& e) {
            if (!c.error) ADD_FAILURE() << e.what();
            else EXPECT_THAT(e.what(), StartsWith(c.error));
        }
        // The fast reader takes only what the tree reader takes, with the same values.
        if (auto fast = read_document_fast(c.text)) {
            EXPECT_EQ(c.error, nullptr);
            // The fast result is compared with decoding the parsed tree directly, both written
            // back to text so every field is compared.
            EXPECT_EQ(write_document(*fast), write_document(json::decode<BackupData>(json::parse(c.text))));
        }
    }
}

TEST(BackupDocument, ArrayFormAndVersionsReadAsValues) {
    // The array form lists fields in declaration order: version, exportedAt, projects, tasks,
    // settings, analysisReports, aiLogs, with the optional tables after them and read as empty
    // when left off. Here the task carries its tenth value, completed_at, and version 2 reads as
    // given.
    BackupData d = read_document(R"([2,"x",[],[[)" + kTask + R"(,"done"]],[["lang","en"]],[],[]])");
    EXPECT_EQ(d.version, 2);
    ASSERT_EQ(d.tasks.size(), 1u);
    EXPECT_EQ(d.tasks[0].completed_at, "done");
    EXPECT_EQ(d.settings.at(0).value, "en");
    EXPECT_TRUE(d.profile.empty());

    // An integer 1 where temperature, an f64, is expected reads as 1.0.
    d = read_document(doc(R"(,"aiPersonalization":[["e",1,"r","g","t","f",1,"u"]])"));
    EXPECT_EQ(d.ai_personalization.at(0).temperature, 1.0);
}

TEST(BackupDocument, CountValuesIgnoresStructureInsideStrings) {
    EXPECT_EQ(count_values("{}"), 2u);
    EXPECT_EQ(count_values(R"([1,2,3])"), 4u);
    // Only structural characters outside strings count: this gives the same 2 as {}, because the
    // brackets, braces and commas inside both strings, including after the escaped quote, are
    // skipped.
    EXPECT_EQ(count_values(R"({"a,[{":"\",[{"})"), 2u);
}

}  // namespace
