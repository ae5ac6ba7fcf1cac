/*
 * Tests the per-account rows kept by e-mail: work schedule text parsing and validation, profile
 * save and load, and soul note seeding, upsert and delete. The AccountRows fixture opens a
 * database in a temporary folder and holds its lock for the whole test, so every call goes through
 * the one connection from conn(), while a fixed clock sets the time. Several tests run their steps
 * in sequence on that database, so later checks depend on the rows earlier steps left.
 */
#include <gtest/gtest.h>

#include "commands/profile/profile.hpp"
#include "commands/soul_notes/soul_notes.hpp"
#include "commands/work_schedule/work_schedule.hpp"
#include "db/db.hpp"
#include "support/clock.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace commands;
using testing_support::TempDir;

class AccountRows : public ::testing::Test {
protected:
    // guard_ locks db_ and so must follow it in declaration order; in reverse it is released
    // before db_ and dir_ go away.
    AccountRows() : db_(std::move(db::init_at(dir_.path()).value())), guard_(db_->lock()) {}
    sqlite::Connection& conn() { return guard_.conn(); }

    TempDir dir_;
    std::unique_ptr<db::Db> db_;
    db::Db::Guard guard_;
    // Fixes the current time at 2025-03-01 09:15 local for the whole test.
    testing_support::FixedClock clock_{testing_support::local_time(2025, 3, 1, 9, 15)};
};

// Turns 0/1 flags into the bool vector that text_to_workdays returns and save_work_schedule takes;
// any nonzero flag counts as a workday.
std::vector<bool> days(std::initializer_list<int> flags) {
    std::vector<bool> out;
    for (int f : flags) out.push_back(f != 0);
    return out;
}

TEST(WorkScheduleText, WorkdaysAndTimes) {
    using work_schedule::parse_hhmm;
    using work_schedule::text_to_workdays;
    // Items are trimmed, a short list is padded with false up to seven days, items past the
    // seventh are dropped, and an item that is not a number, such as yes, counts as false.
    EXPECT_EQ(text_to_workdays("1,1,1,1,1,0,0"), days({1, 1, 1, 1, 1, 0, 0}));
    EXPECT_EQ(text_to_workdays(" 1 , 1, 0"), days({1, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(text_to_workdays(""), days({0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(text_to_workdays("1,1,1,1,1,1,1,1,1"), days({1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(text_to_workdays("yes,1"), days({0, 1, 0, 0, 0, 0, 0}));

    // The result is minutes since midnight: 09:00 gives 9 × 60 = 540 and 23:59 gives 1439.
    EXPECT_EQ(parse_hhmm("09:00"), 540);
    EXPECT_EQ(parse_hhmm("23:59"), 1439);
    EXPECT_EQ(parse_hhmm("00:00"), 0);
    // Only two ASCII digits, a colon and two ASCII digits pass, with hours up to 23 and minutes up
    // to 59; signs, spaces, other separators and full-width digits all fail.
    for (const char* bad : {"9:00", "24:00", "12:60", "12:5", "+5:30", "-5:30", "12-30", " 09:00", "", "１２:00"})
        EXPECT_EQ(parse_hhmm(bad), std::nullopt) << bad;
}

TEST_F(AccountRows, WorkScheduleValidation) {
    struct Case {
        std::vector<bool> workdays;
        const char* start;
        const char* end;
        const char* error;  // nullptr: stored
    };
    // The cases show the order of checks: the day count comes before the times, no workdays before
    // the time format, and the end must be strictly later than the start. The last case shows that
    // start and end are trimmed, tab and ideographic space included, before they are parsed.
    const Case cases[] = {
        {days({1, 1, 1, 1, 1, 0}), "xx", "yy", "work_schedule.invalid_days"},
        {days({1, 1, 1, 1, 1, 0, 0, 0}), "09:00", "18:00", "work_schedule.invalid_days"},
        {days({0, 0, 0, 0, 0, 0, 0}), "xx", "18:00", "work_schedule.no_workdays"},
        {days({1, 0, 0, 0, 0, 0, 0}), "9:00", "18:00", "work_schedule.invalid_time"},
        {days({1, 0, 0, 0, 0, 0, 0}), "09:00", "24:00", "work_schedule.invalid_time"},
        {days({1, 0, 0, 0, 0, 0, 0}), "18:00", "09:00", "work_schedule.end_not_after_start"},
        {days({1, 0, 0, 0, 0, 0, 0}), "09:00", "09:00", "work_schedule.end_not_after_start"},
        {days({0, 1, 0, 1, 0, 0, 1}), " 09:00 ", "\t17:30\u3000", nullptr},
    };
    // A rejected save must leave no row, checked after each case; the only passing case is the
    // last, so the row loaded after the loop comes from it.
    for (const auto& c : cases) {
        auto r = work_schedule::save_work_schedule(conn(), "a@x.org", {c.workdays, c.start, c.end});
        if (c.error) {
            ASSERT_FALSE(r) << c.error;
            EXPECT_EQ(r.error(), c.error);
            EXPECT_EQ(work_schedule::load_work_schedule(conn(), "a@x.org"), std::nullopt) << c.error;
        } else {
            ASSERT_TRUE(r) << r.error();
        }
    }
    auto row = work_schedule::load_work_schedule(conn(), "a@x.org");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->workdays, days({0, 1, 0, 1, 0, 0, 1}));
    EXPECT_EQ(row->start, "09:00");
    EXPECT_EQ(row->end, "17:30");
    // The days are stored as one comma-separated text of 0s and 1s.
    EXPECT_EQ(conn().query_int("SELECT COUNT(*) FROM work_schedule WHERE workdays = '0,1,0,1,0,0,1'"), 1);
    // A second save replaces the row.
    ASSERT_TRUE(work_schedule::save_work_schedule(conn(), "a@x.org", {days({1, 1, 1, 1, 1, 1, 1}), "08:00", "20:00"}));
    EXPECT_EQ(work_schedule::load_work_schedule(conn(), "a@x.org")->start, "08:00");
    // Rows are per e-mail, so another address has none.
    EXPECT_EQ(work_schedule::load_work_schedule(conn(), "b@x.org"), std::nullopt);

    // With the table gone the save returns SQLite's message as its error instead of throwing.
    conn().exec("DROP TABLE work_schedule");
    auto broken = work_schedule::save_work_schedule(conn(), "a@x.org", {days({1, 1, 1, 1, 1, 0, 0}), "09:00", "18:00"});
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error(), "no such table: work_schedule");
}

TEST_F(AccountRows, ProfileRoundTrip) {
    // save_profile writes both fields each time: the second save, with no avatar, clears the one
    // stored before.
    EXPECT_FALSE(profile::load_profile(conn(), "a@x.org"));
    profile::save_profile(conn(), "a@x.org", std::nullopt, "data:image/png;base64,AAAA");
    auto p = profile::load_profile(conn(), "a@x.org");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->nickname, std::nullopt);
    EXPECT_EQ(p->avatar, "data:image/png;base64,AAAA");
    profile::save_profile(conn(), "a@x.org", "Mei", std::nullopt);
    p = profile::load_profile(conn(), "a@x.org");
    EXPECT_EQ(p->nickname, "Mei");
    EXPECT_EQ(p->avatar, std::nullopt);
    // The e-mail is used as received.
    EXPECT_FALSE(profile::load_profile(conn(), "A@x.org"));
}

const std::vector<std::string> kStarters = {"one", "two", "three", "four", "five"};

// Note texts in the order load returns them, which is by sort order as the upsert test shows.
std::vector<std::string> texts(const soul_notes::SoulNotesRow& s) {
    std::vector<std::string> out;
    for (const auto& n : s.notes) out.push_back(n.text);
    return out;
}

TEST_F(AccountRows, SoulNotesSeedOncePerEmail) {
    // With no config row the load gives defaults: disabled, 300 seconds, not seeded, no notes.
    auto fresh = soul_notes::load_soul_notes(conn(), "a@x.org");
    EXPECT_FALSE(fresh.enabled);
    EXPECT_EQ(fresh.interval_secs, 300);
    EXPECT_FALSE(fresh.seeded);
    EXPECT_TRUE(fresh.notes.empty());

    // A config row that was never seeded is switched off by the seeding.
    soul_notes::save_soul_notes_config(conn(), "a@x.org", true, 60, false);
    // The second seed adds nothing once the e-mail is marked seeded, and the seeding put the saved
    // interval of 60 back to 300.
    soul_notes::seed_soul_notes(conn(), "a@x.org", kStarters);
    soul_notes::seed_soul_notes(conn(), "a@x.org", {"again"});
    auto s = soul_notes::load_soul_notes(conn(), "a@x.org");
    EXPECT_EQ(texts(s), kStarters);
    EXPECT_FALSE(s.enabled);
    EXPECT_EQ(s.interval_secs, 300);
    EXPECT_TRUE(s.seeded);
    // The five sort orders 1 to 5 joined without separator give 12345, which query_int reads as
    // one number.
    EXPECT_EQ(conn().query_int("SELECT group_concat(sort_order, '') FROM soul_notes WHERE email = 'a@x.org'"), 12345);

    // Deleting every note leaves the seeded mark, so seeding again adds nothing.
    for (const auto& n : s.notes) soul_notes::delete_soul_note(conn(), "a@x.org", n.id);
    soul_notes::seed_soul_notes(conn(), "a@x.org", kStarters);
    EXPECT_EQ(soul_notes::count_soul_notes(conn(), "a@x.org"), 0);
}

TEST_F(AccountRows, SoulNoteSeedingIsAllOrNothing) {
    // The third insert fails: nothing of the attempt may stay behind.
    conn().exec(
        "CREATE TRIGGER third_fails BEFORE INSERT ON soul_notes "
        "WHEN (SELECT COUNT(*) FROM soul_notes WHERE email = NEW.email) >= 2 "
        "BEGIN SELECT RAISE(ABORT, 'disk trouble'); END");
    // The trigger aborts once two notes exist for the e-mail, so the third insert fails; the throw
    // must undo the first two inserts and the seeded mark together.
    EXPECT_THROW(soul_notes::seed_soul_notes(conn(), "a@x.org", kStarters), sqlite::Error);
    EXPECT_EQ(soul_notes::count_soul_notes(conn(), "a@x.org"), 0);
    EXPECT_FALSE(soul_notes::load_soul_notes(conn(), "a@x.org").seeded);

    // With the trigger gone the same seed succeeds, because the failed attempt left the e-mail
    // unseeded.
    conn().exec("DROP TRIGGER third_fails");
    soul_notes::seed_soul_notes(conn(), "a@x.org", kStarters);
    EXPECT_EQ(texts(soul_notes::load_soul_notes(conn(), "a@x.org")), kStarters);
}

TEST_F(AccountRows, SoulNoteUpsertAndDelete) {
    conn().exec(
        "INSERT INTO soul_notes (email, id, text, sort_order, created_at, updated_at) VALUES "
        "('a@x.org', 'n7', 'seven', 7, 't', 't'), ('a@x.org', 'n2', 'two', 2, 't', 't'), "
        "('b@x.org', 'n9', 'other', 9, 't', 't')");
    auto added = soul_notes::upsert_soul_note(conn(), "a@x.org", std::nullopt, "new");
    EXPECT_EQ(added.count, 3);
    EXPECT_EQ(added.id.size(), 36u);
    EXPECT_EQ(conn().query_int(("SELECT sort_order FROM soul_notes WHERE id = '" + added.id + "'").c_str()), 8);

    // Editing keeps id, count and created_at and sets a new updated_at; ordering by sort order
    // then gives TWO (2), seven (7), new (8).
    auto edited = soul_notes::upsert_soul_note(conn(), "a@x.org", "n2", "TWO");
    EXPECT_EQ(edited.id, "n2");
    EXPECT_EQ(edited.count, 3);
    EXPECT_EQ(texts(soul_notes::load_soul_notes(conn(), "a@x.org")), (std::vector<std::string>{"TWO", "seven", "new"}));
    EXPECT_EQ(conn().query_int("SELECT created_at = 't' AND updated_at <> 't' FROM soul_notes WHERE id = 'n2'"), 1);

    // A given id unknown for this e-mail becomes a new note at the end.
    EXPECT_EQ(soul_notes::upsert_soul_note(conn(), "a@x.org", "n9", "mine").count, 4);
    // delete returns the e-mail's remaining count, also when the id is unknown and nothing is
    // removed.
    EXPECT_EQ(soul_notes::delete_soul_note(conn(), "a@x.org", "nope"), 4);
    EXPECT_EQ(soul_notes::delete_soul_note(conn(), "a@x.org", "n7"), 3);
    EXPECT_EQ(soul_notes::count_soul_notes(conn(), "b@x.org"), 1);
}

}  // namespace
