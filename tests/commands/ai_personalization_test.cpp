/*
 * Tests how save_personalization checks and normalises a personalization entry and how
 * load_personalization reads it back, against a real database in a temporary folder. The
 * table-driven test clears the table, saves one case and reloads it, expecting either the named
 * error and no row or the normalised row. The other tests check that a second save replaces only
 * its own e-mail's row with a fresh updated_at, that load returns stored values unchanged, and
 * that a database failure returns SQLite's text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "commands/ai_personalization/personalization.hpp"
#include "db/db.hpp"
#include "support/clock.hpp"
#include "support/temp_dir.hpp"

using commands::ai_personalization::AiPersonalizationRow;
using commands::ai_personalization::load_personalization;
using commands::ai_personalization::save_personalization;

namespace {

// Builds inputs right at and just past the length limits.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The defaults pass every check unchanged, so each case varies only the field it tests.
AiPersonalizationRow entry(std::string role = "", std::string goals = "", std::string tone = "encouraging",
                           std::string focus = "", double temperature = 0.7) {
    AiPersonalizationRow r;
    r.enabled = true;
    r.role = std::move(role);
    r.goals = std::move(goals);
    r.tone = std::move(tone);
    r.focus = std::move(focus);
    r.temperature = temperature;
    return r;
}

class PersonalizationTest : public ::testing::Test {
protected:
    // ASSERT in SetUp stops the test before db is used if the database cannot be opened.
    void SetUp() override {
        auto opened = db::init_at(dir.path());
        ASSERT_TRUE(opened.ok());
        db = std::move(opened.value());
    }
    testing_support::TempDir dir;
    std::unique_ptr<db::Db> db;
};

struct Case {
    const char* name;
    AiPersonalizationRow input;
    const char* error;  // nullptr: saved
    // The expected normalised row; left empty and unused when error is set.
    AiPersonalizationRow stored;
};

// Tone is replaced by encouraging when it is not an exact known value, with no trimming or case
// folding; focus items are trimmed and unknown or repeated ones dropped, so learning, quality
// ,speed,learning becomes learning,quality. Temperature must lie in 0 to 2 inclusive, NaN failing,
// and the role is checked before it.
TEST_F(PersonalizationTest, ValidatesAndNormalizesEntries) {
    // The role limit counts characters, not bytes, so 60 Chinese characters pass, and trimming
    // includes the ideographic space. Goals split on line breaks, CRLF included, with blank and
    // repeated lines dropped before the limit of three; a 61-character goal reports goal_too_long
    // even after four distinct goals, so length is checked first.
    const Case cases[] = {
        {"role of 60 chars", entry(repeat("a", 60)), nullptr, entry(repeat("a", 60))},
        {"role of 60 Chinese chars", entry(repeat("中", 60)), nullptr, entry(repeat("中", 60))},
        {"role of 61 chars", entry(repeat("a", 61)), "ai_personalization.role_too_long", {}},
        {"role trimmed before measuring", entry("  " + repeat("a", 60) + "\u3000"), nullptr, entry(repeat("a", 60))},
        {"goals: blanks and repeats do not count", entry("", "A\n\nB\r\nA\n  C  "), nullptr, entry("", "A\nB\nC")},
        {"four distinct goals", entry("", "A\nB\nC\nD"), "ai_personalization.too_many_goals", {}},
        {"four lines, two equal", entry("", "A\nB\nA\nC"), nullptr, entry("", "A\nB\nC")},
        {"overlong fifth goal", entry("", "A\nB\nC\nD\n" + repeat("x", 61)), "ai_personalization.goal_too_long", {}},
        {"tone with capital", entry("", "", "Direct"), nullptr, entry("", "", "encouraging")},
        {"tone with blank", entry("", "", " direct"), nullptr, entry("", "", "encouraging")},
        {"empty tone", entry("", "", ""), nullptr, entry("", "", "encouraging")},
        {"concise kept", entry("", "", "concise"), nullptr, entry("", "", "concise")},
        {"focus filtered", entry("", "", "direct", "learning, quality ,speed,learning"), nullptr,
         entry("", "", "direct", "learning,quality")},
        {"focus only unknown", entry("", "", "direct", "speed, ,fun"), nullptr, entry("", "", "direct", "")},
        {"temperature 0", entry("", "", "direct", "", 0.0), nullptr, entry("", "", "direct", "", 0.0)},
        {"temperature 2", entry("", "", "direct", "", 2.0), nullptr, entry("", "", "direct", "", 2.0)},
        {"temperature 2.01", entry("", "", "direct", "", 2.01), "ai_personalization.temperature_out_of_range", {}},
        {"temperature -0.1", entry("", "", "direct", "", -0.1), "ai_personalization.temperature_out_of_range", {}},
        {"temperature NaN", entry("", "", "direct", "", std::nan("")), "ai_personalization.temperature_out_of_range",
         {}},
        {"first failing check wins", entry(repeat("a", 61), "", "direct", "", 3.0), "ai_personalization.role_too_long",
         {}},
    };
    auto g = db->lock();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the table each round keeps an earlier case's row from being read as this case's
        // result.
        g->exec("DELETE FROM ai_personalization");
        auto saved = save_personalization(g.conn(), "a@example.com", c.input);
        auto row = load_personalization(g.conn(), "a@example.com");
        if (c.error) {
            ASSERT_FALSE(saved.ok());
            EXPECT_EQ(saved.error(), c.error);
            EXPECT_FALSE(row.has_value());
            continue;
        }
        ASSERT_TRUE(saved.ok()) << saved.error();
        ASSERT_TRUE(row.has_value());
        EXPECT_TRUE(row->enabled);
        EXPECT_EQ(row->role, c.stored.role);
        EXPECT_EQ(row->goals, c.stored.goals);
        EXPECT_EQ(row->tone, c.stored.tone);
        EXPECT_EQ(row->focus, c.stored.focus);
        EXPECT_EQ(row->temperature, c.stored.temperature);
    }
}

TEST_F(PersonalizationTest, SecondSaveReplacesTheRowAndKeepsOtherAccounts) {
    // The zone and fixed clock make updated_at come out as 2026-03-05T10:00:00+08:00 once the
    // clock moves to 10:00.
    testing_support::ZoneGuard zone("Asia/Shanghai");
    testing_support::FixedClock clock(testing_support::local_time(2026, 3, 5, 9, 0, 0));
    auto g = db->lock();
    ASSERT_TRUE(save_personalization(g.conn(), "a@example.com", entry("dev", "ship")).ok());
    ASSERT_TRUE(save_personalization(g.conn(), "b@example.com", entry("writer")).ok());
    clock.set(testing_support::local_time(2026, 3, 5, 10, 0, 0));
    auto second = entry("lead", "", "direct", "balance", 1.2);
    // enabled false is still saved, as 0, and the empty goals replace ship rather than merging
    // with it.
    second.enabled = false;
    ASSERT_TRUE(save_personalization(g.conn(), "a@example.com", second).ok());

    EXPECT_EQ(g->query_int("SELECT COUNT(*) FROM ai_personalization"), 2);
    auto st = g->prepare("SELECT enabled, role, goals, updated_at FROM ai_personalization WHERE email = ?1");
    st.bind_all("a@example.com");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.integer(0), 0);
    EXPECT_EQ(st.text(1), "lead");
    EXPECT_EQ(st.text(2), "");
    EXPECT_EQ(st.text(3), "2026-03-05T10:00:00+08:00");
    EXPECT_EQ(load_personalization(g.conn(), "b@example.com")->role, "writer");
}

TEST_F(PersonalizationTest, LoadReturnsStoredRowsUnchanged) {
    auto g = db->lock();
    EXPECT_FALSE(load_personalization(g.conn(), "nobody@example.com").has_value());
    // A row restored from a backup is not normalised on the way out.
    g->exec(
        "INSERT INTO ai_personalization (email, enabled, role, goals, tone, focus, temperature, updated_at) "
        "VALUES ('r@example.com', 1, ' r ', 'a\nb\nc\nd\ne\nf', 'Loud', 'speed', 3, 'x')");
    // Values the save checks would reject, such as temperature 3, six goals and the tone Loud,
    // come back as stored.
    auto row = load_personalization(g.conn(), "r@example.com");
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->role, " r ");
    EXPECT_EQ(row->goals, "a\nb\nc\nd\ne\nf");
    EXPECT_EQ(row->tone, "Loud");
    EXPECT_EQ(row->focus, "speed");
    EXPECT_EQ(row->temperature, 3.0);
}

TEST_F(PersonalizationTest, DatabaseErrorIsItsText) {
    auto g = db->lock();
    g->exec("DROP TABLE ai_personalization");
    // With the table dropped the save fails and returns SQLite's message unchanged as its error.
    auto saved = save_personalization(g.conn(), "a@example.com", entry());
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(), "no such table: ai_personalization");
}

}  // namespace
