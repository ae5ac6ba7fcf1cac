/*
 * Tests the json decoder. from_text fills a struct that declares its members through a Fields
 * visitor, and its error texts must match exactly, including line and column. Other tests cover
 * string escapes and UTF-8 checks, a nesting limit, position-free messages after drop_positions,
 * variant name lookup, and the key order and float form of json::dump.
 */
#include <gtest/gtest.h>

#include "json/decode.hpp"

namespace {

// kJsonName supplies the name in "expected struct Sample" texts. The order of the fields() calls
// is the order that array input is matched in, so ["a", null, 3] fills id, note and score.
struct Sample {
    static constexpr const char* kJsonName = "Sample";
    std::string id;
    std::optional<std::string> note;
    int64_t score = 0;
    // req makes a key mandatory and reports a repeat; opt lets the key be absent or null.
    void fields(json::Fields& f) {
        f.req("id", id);
        f.opt("note", note);
        f.req("score", score);
    }
};

struct Case {
    const char* input;
    const char* error;  // nullptr: decodes
};

TEST(JsonDecode, ErrorsCarryTheReaderTexts) {
    // Columns point at the character where decoding stopped. In `{"id":"a","id":"b",...}` the
    // second key's closing quote is character 14, and empty input reports column 0.
    // 9223372036854775808 is one past the int64 maximum, so it gives an invalid value rather than
    // an invalid type.
    const Case cases[] = {
        {R"({"id":"a","score":3})", nullptr},
        {R"({"id":"a","score":3,"extra":[1,{"x":null}]})", nullptr},
        {R"(["a", null, 3])", nullptr},
        {R"({})", "missing field `id` at line 1 column 2"},
        {R"({"id":"a"})", "missing field `score` at line 1 column 10"},
        {R"({"id":"a","id":"b","score":1})", "duplicate field `id` at line 1 column 14"},
        {R"({"id":5,"score":1})", "invalid type: integer `5`, expected a string at line 1 column 7"},
        {R"({"id":"a","score":1.5})", "invalid type: floating point `1.5`, expected i64 at line 1 column 21"},
        {R"({"id":"a","score":"x"})", "invalid type: string \"x\", expected i64 at line 1 column 21"},
        {R"({"id":"a","score":9223372036854775808})",
         "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 37"},
        {R"({"id":null,"score":1})", "invalid type: null, expected a string at line 1 column 10"},
        {R"(["a", null])", "invalid length 2, expected struct Sample with 3 elements at line 1 column 11"},
        {R"(["a", null, 1, 2])", "trailing characters at line 1 column 15"},
        {R"("a")", "invalid type: string \"a\", expected struct Sample at line 1 column 3"},
        {R"()", "EOF while parsing a value at line 1 column 0"},
        {R"({"id":"a","score":1} x)", "trailing characters at line 1 column 22"},
        {"{\"id\":\"a\",\n\"score\":}", "expected value at line 2 column 9"},
        {R"({"id":"a",})", "trailing comma at line 1 column 11"},
        {R"({"id" "a"})", "expected `:` at line 1 column 7"},
        {R"({"id":"a)", "EOF while parsing a string at line 1 column 8"},
        {R"({"id":tru})", "expected ident at line 1 column 10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        // A null error marks the cases that must decode without throwing.
        if (!c.error) {
            EXPECT_NO_THROW(json::from_text<Sample>(c.input));
            continue;
        }
        try {
            json::from_text<Sample>(c.input);
            // Reached only when decoding succeeded although an error was expected.
            ADD_FAILURE() << "decoded";
        } catch (const json::Error& e) {
            EXPECT_EQ(e.what(), std::string(c.error));
        }
    }
}

TEST(JsonDecode, OptionalFieldsAndUnknownKeys) {
    // Keys in any order are accepted, and an unknown key with a nested value is skipped.
    auto s = json::from_text<Sample>(R"({"score":2,"zzz":{"deep":[1,2,3]},"id":"x","note":"hi"})");
    EXPECT_EQ(s.id, "x");
    EXPECT_EQ(s.note, "hi");
    EXPECT_EQ(s.score, 2);
    auto t = json::from_text<Sample>(R"({"id":"x","score":1,"note":null})");
    // An explicit null leaves the optional empty, the same as leaving the key out.
    EXPECT_FALSE(t.note);
}

TEST(JsonDecode, StringEscapesAndUnicode) {
    auto s = json::from_text<std::string>(R"("a\"b\\c\n\u4e2d\ud83d\ude00")");
    EXPECT_EQ(s, "a\"b\\c\n中😀");
    EXPECT_THROW(json::from_text<std::string>(R"("\ud83d")"), json::Error);
    EXPECT_THROW(json::from_text<std::string>("\"\x01\""), json::Error);
    EXPECT_THROW(json::from_text<std::string>("\"\xff\""), json::Error);
}

TEST(JsonDecode, NestingIsLimited) {
    // 200 nested arrays must exceed the limit while 100 stay within it, so the limit lies between
    // the two.
    std::string deep(200, '[');
    deep += std::string(200, ']');
    try {
        json::parse(deep);
        ADD_FAILURE();
    } catch (const json::Error& e) {
        EXPECT_NE(std::string(e.what()).find("recursion limit exceeded"), std::string::npos);
    }
    std::string ok(100, '[');
    ok += std::string(100, ']');
    EXPECT_NO_THROW(json::parse(ok));
}

TEST(JsonDecode, ValuesWithoutPositionsGiveBareTexts) {
    auto n = json::parse(R"({"done":"yes"})");
    // With positions dropped, the message has no " at line … column …" suffix.
    json::drop_positions(n);
    try {
        json::decode<bool>(*n.find("done"));
        ADD_FAILURE();
    } catch (const json::Error& e) {
        EXPECT_STREQ(e.what(), "invalid type: string \"yes\", expected a boolean");
    }
}

TEST(JsonDecode, Variants) {
    auto n = json::parse(R"("important")");
    // decode_variant returns the index of the matching name in the list given.
    EXPECT_EQ(json::decode_variant(n, {"normal", "important", "critical"}), 1u);
    auto bad = json::parse(R"("huge")");
    json::drop_positions(bad);
    try {
        json::decode_variant(bad, {"normal", "important", "critical"});
        ADD_FAILURE();
    } catch (const json::Error& e) {
        EXPECT_STREQ(e.what(), "unknown variant `huge`, expected one of `normal`, `important`, `critical`");
    }
}

TEST(JsonOutput, RecordsKeepOrderAndFloatsStayFloats) {
    json::Json j;
    j["zeta"] = 1;
    j["alpha"] = 3.0;
    j["bad"] = std::string("a\xff");
    // Keys keep insertion order rather than being sorted, 3.0 keeps its decimal point, and the
    // invalid byte 0xff is written as U+FFFD (bytes EF BF BD).
    EXPECT_EQ(json::dump(j), "{\"zeta\":1,\"alpha\":3.0,\"bad\":\"a\xEF\xBF\xBD\"}");
}

}  // namespace
