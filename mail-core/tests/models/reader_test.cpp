// The strict reader, as a table: each row reads one input, from JSON text and
// (where the text parses as JSON) from the parsed value, and names the
// expected error of each path ("" for a successful read).
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "models/models.h"

namespace quillery {
namespace {

// Gives back the full error text, or an empty string when the read succeeds. The value itself is
// dropped, so a row with empty expectations proves that the input is accepted and says nothing
// about the fields; the tests after the table look at those.
template <class T>
std::string text_outcome(std::string_view text) {
    auto read = from_json_text<T>(text);
    return read ? "" : read.error().full();
}

// Takes the other route: the text becomes a Json value first and the record is read from that.
// Positions in the source are gone by then, which is why these errors carry no line and column.
template <class T>
std::string tree_outcome(std::string_view text) {
    // Malformed text would already fail in this parse, before the strict reader gets its turn, so
    // such inputs are entered with text_row.
    auto read = from_json<T>(Json::parse(text));
    return read ? "" : read.error().full();
}

// The record type is held as function pointers to the matching instantiations, so that rows for
// different records fit into one vector.
struct Row {
    // A view, not a copy: the rows pass string literals, which outlive the static table. A label
    // built at run time would be left dangling.
    std::string_view label;
    std::string (*text)(std::string_view);
    std::string (*tree)(std::string_view);  // null: the input is not a JSON value
    std::string input;
    // The whole message with its position, compared exactly.
    std::string text_error;
    // Often the same message without the position, but the wording can differ too: a provider of
    // {"gmail":1} gives "expected unit" from text and "expected unit variant" from the tree.
    std::string tree_error;
};

template <class T>
Row row(std::string_view label, std::string input, std::string text_error, std::string tree_error) {
    return Row{label, &text_outcome<T>, &tree_outcome<T>, std::move(input), std::move(text_error),
               std::move(tree_error)};
}
// For inputs checked on the text path alone, such as malformed JSON, a repeated key or a position
// on a later line. The null pointer makes the table test skip the second read, so the empty
// tree_error is not compared with anything.
template <class T>
Row text_row(std::string_view label, std::string input, std::string text_error) {
    return Row{label, &text_outcome<T>, nullptr, std::move(input), std::move(text_error), ""};
}

// A complete account whose port and provider values are given.
std::string account(std::string_view port, std::string_view provider = R"("gmail")") {
    // The expected columns count characters of this exact text, so changing a field before the
    // port shifts them. The provider value starts at column 93; with the default "gmail" the port
    // starts at 142, so 65536 ends at 146 and -1 at 143. Both parameters are pasted in as raw
    // JSON, quotes included, which lets a row pass an object or a float. The arguments follow the
    // placeholders, provider before port, and not the order of the parameters.
    return fmt::format(
        R"({{"id":"a1","displayName":"Lavoro","email":"anna@example.com","senderName":"Anna","provider":{},)"
        R"("imapHost":"imap.example.com","imapPort":{},"smtpHost":"smtp.example.com","smtpPort":465,)"
        R"("username":"anna","colorHex":"#4C6FFF","signature":"","sortOrder":0}})",
        provider, port);
}

// The tail of the unknown-variant message, used in both expectations of one row. Names and order
// must match what the reader prints.
constexpr std::string_view providers =
    "`aruba`, `arubaPEC`, `gmail`, `hostinger`, `custom`, `icloud`, `yahoo`, `aol`, `fastmail`, `gmx`, `webde`, "
    "`orange`, `libero`, `virgilio`, `tiscali`, `ovh`";

std::string task(std::string_view status, std::string_view sort_order = "5") {
    // Status is raw JSON as well and starts at column 53, so "Done" with its quotes ends at column
    // 58. The default sort order is an integer given to a float field, which the reader must
    // accept.
    return fmt::format(
        R"({{"id":"t1","title":"Rispondere","notes":"","status":{},"priority":"normal","labels":[],)"
        R"("createdBy":"Tu","createdAt":"2024-03-05T14:07:09Z","updatedAt":"2024-03-05T14:07:09Z","sortOrder":{}}})",
        status, sort_order);
}

// Built on the first call and kept for the rest of the run. Columns count from 1: in
// {"id":"a","id":"b"} the repeated key ends at column 14, and the error points there. A missing
// field is reported at the closing brace, as it is not known to be missing before. The column
// starts over on a new line, and empty text gives column 0.
const std::vector<Row>& rows() {
    // An optional such as folder may be missing or null, while a field with a default, such as
    // filter or allowDrafts, may be missing but not null. In array form Account needs all 17
    // elements, optionals included, yet SavedFilter takes two of its five. Unknown keys are
    // skipped, but their values must still be well-formed. The nesting error at column 132 is five
    // characters plus the 127th bracket, which with the outer object makes 128 open levels.
    static const std::vector<Row> table{
        row<Account>("complete account", account("993"), "", ""),
        row<Account>("u16 upper bound", account("65535"), "", ""),
        row<Account>("u16 past range", account("65536"),
                     "invalid value: integer `65536`, expected u16 at line 1 column 146",
                     "invalid value: integer `65536`, expected u16"),
        row<Account>("u16 negative", account("-1"), "invalid value: integer `-1`, expected u16 at line 1 column 143",
                     "invalid value: integer `-1`, expected u16"),
        row<Account>("float for an integer", account("993.0"),
                     "invalid type: floating point `993.0`, expected u16 at line 1 column 146",
                     "invalid type: floating point `993.0`, expected u16"),
        row<Account>("exponent for an integer", account("9.93e2"),
                     "invalid type: floating point `993.0`, expected u16 at line 1 column 147",
                     "invalid type: floating point `993.0`, expected u16"),
        row<Account>("string for an integer", account(R"("993")"),
                     "invalid type: string \"993\", expected u16 at line 1 column 146",
                     "invalid type: string \"993\", expected u16"),
        row<Account>("enum name in other case", account("993", R"("Gmail")"),
                     fmt::format("unknown variant `Gmail`, expected one of {} at line 1 column 99", providers),
                     fmt::format("unknown variant `Gmail`, expected one of {}", providers)),
        row<Account>("enum as one-key object", account("993", R"({"gmail":null})"), "", ""),
        row<Account>("enum object with a value", account("993", R"({"gmail":1})"),
                     "invalid type: integer `1`, expected unit at line 1 column 102",
                     "invalid type: integer `1`, expected unit variant"),
        row<Account>("enum as empty object", account("993", "{}"), "expected value at line 1 column 94",
                     "invalid value: map, expected map with a single key"),
        row<Account>("enum object with two keys", account("993", R"({"gmail":null,"aol":null})"),
                     "expected value at line 1 column 105", "invalid value: map, expected map with a single key"),
        row<Account>("enum as a number", account("993", "4"), "expected value at line 1 column 93",
                     "invalid type: integer `4`, expected string or map"),
        row<Account>("enum as null", account("993", "null"), "expected value at line 1 column 93",
                     "invalid type: null, expected string or map"),
        row<Account>("misspelt key is skipped", R"({"id":"a","displayName":"d","Email":"x"})",
                     "missing field `email` at line 1 column 40", "missing field `email`"),
        row<Account>("record as a number", "5", "invalid type: integer `5`, expected struct Account at line 1 column 1",
                     "invalid type: integer `5`, expected struct Account"),
        row<Account>("required text null", R"({"id":null})",
                     "invalid type: null, expected a string at line 1 column 10",
                     "invalid type: null, expected a string"),
        row<Account>("array form one short", R"(["a","d","e","s","gmail","i",993,"s",465,"u","#fff","",0,null,null,null])",
                     "invalid length 16, expected struct Account with 17 elements at line 1 column 72",
                     "invalid length 16, expected struct Account with 17 elements"),
        row<Account>("array form complete",
                     R"(["a","d","e","s","gmail","i",993,"s",465,"u","#fff","",0,null,null,null,null])", "", ""),
        row<Account>("array form one long",
                     R"(["a","d","e","s","gmail","i",993,"s",465,"u","#fff","",0,null,null,null,null,1])",
                     "trailing characters at line 1 column 78",
                     "invalid length 18, expected fewer elements in array"),
        text_row<Account>("duplicate key", R"({"id":"a","id":"b"})", "duplicate field `id` at line 1 column 14"),
        text_row<Account>("second value after the record", account("993") + " {}",
                          "trailing characters at line 1 column 260"),
        text_row<Account>("blank around the record", "\r\n\t " + account("993") + " \n", ""),
        text_row<Account>("unknown key must be well-formed", R"({"x":[1,}, "id":"a"})",
                          "expected value at line 1 column 9"),
        text_row<Account>("empty text", "", "EOF while parsing a value at line 1 column 0"),
        text_row<Account>("position on a later line", "{\n  \"id\": \"a\",\n  \"displayName\": 7\n}",
                          "invalid type: integer `7`, expected a string at line 3 column 18"),
        row<TaskItem>("optional keys all missing", task(R"("todo")"), "", ""),
        row<TaskItem>("status in other case", task(R"("Done")"),
                      "unknown variant `Done`, expected one of `todo`, `doing`, `waiting`, `done` at line 1 column 58",
                      "unknown variant `Done`, expected one of `todo`, `doing`, `waiting`, `done`"),
        row<TaskItem>("integer sort order", task(R"({"done":null})"), "", ""),
        row<TaskItem>("labels as array text",
                      R"({"id":"t","title":"x","notes":"","status":"todo","priority":"low","labels":"[]"})",
                      "invalid type: string \"[]\", expected a sequence at line 1 column 79",
                      "invalid type: string \"[]\", expected a sequence"),
        row<TaskItem>("stored-form time refused",
                      R"({"id":"t","title":"x","notes":"","status":"todo","priority":"low","labels":[],"dueDate":"2024-03-05 14:07:09.120"})",
                      "premature end of input at line 1 column 113", "premature end of input"),
        row<MailLabel>("label sort order as float",
                       R"({"id":"l","name":"n","colorHex":"#fff","description":"","sortOrder":3.0})",
                       "invalid type: floating point `3.0`, expected i64 at line 1 column 71",
                       "invalid type: floating point `3.0`, expected i64"),
        row<MailLabel>("label sort order past i64",
                       R"({"id":"l","name":"n","colorHex":"#fff","description":"","sortOrder":9223372036854775808})",
                       "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 87",
                       "invalid value: integer `9223372036854775808`, expected i64"),
        row<MailLabel>("label without description", R"({"id":"l","name":"n","colorHex":"#fff","sortOrder":1})",
                       "missing field `description` at line 1 column 53", "missing field `description`"),
        row<SavedFilter>("saved filter with id and name only", R"({"id":"a","name":"B"})", "", ""),
        row<SavedFilter>("saved filter without name", R"({"id":"a"})", "missing field `name` at line 1 column 10",
                         "missing field `name`"),
        row<SavedFilter>("saved filter with null filter", R"({"id":"a","name":"B","filter":null})",
                         "invalid type: null, expected struct MessageFilter at line 1 column 34",
                         "invalid type: null, expected struct MessageFilter"),
        row<SavedFilter>("saved filter with null folder", R"({"id":"a","name":"B","folder":null})", "", ""),
        row<SavedFilter>("saved filter array of two", R"(["a","B"])", "", ""),
        row<SavedFilter>("saved filter array of one", R"(["a"])",
                         "invalid length 1, expected struct SavedFilter with 5 elements at line 1 column 5",
                         "invalid length 1, expected struct SavedFilter with 5 elements"),
        row<SavedFilter>("null period", R"({"id":"a","name":"B","filter":{"period":null}})",
                         "expected value at line 1 column 41", "invalid type: null, expected string or map"),
        row<SavedFilter>("null accounts", R"({"id":"a","name":"B","accounts":null})",
                         "invalid type: null, expected a sequence at line 1 column 36",
                         "invalid type: null, expected a sequence"),
        row<AgentAccessPolicy>("empty policy", "{}", "", ""),
        row<AgentAccessPolicy>("null boolean in policy", R"({"allowDrafts":null})",
                               "invalid type: null, expected a boolean at line 1 column 19",
                               "invalid type: null, expected a boolean"),
        row<AgentAccessPolicy>("policy array with trailing defaults", R"(["always",null])", "", ""),
        row<AgentAuditEntry>("audit allowed as 1", R"({"tool":"t","summary":"s","allowed":1,"at":"2024-03-05T14:07:09Z"})",
                             "invalid type: integer `1`, expected a boolean at line 1 column 37",
                             "invalid type: integer `1`, expected a boolean"),
        row<AgentDraft>("draft with null cc",
                        R"({"id":"d","accountId":"a","to":"x@y.z","cc":null})",
                        "invalid type: null, expected a string at line 1 column 48",
                        "invalid type: null, expected a string"),
        row<ContactStyle>("contact array of six", R"(["a@b.c",null,1,null,null,"tu"])",
                          "invalid length 6, expected struct ContactStyle with 7 elements at line 1 column 31",
                          "invalid length 6, expected struct ContactStyle with 7 elements"),
        row<WritingStyleProfile>("profile word count with a fraction",
                                 R"({"analyzedCount":1,"analyzedAt":"2025-03-01T10:15:00+02:00","language":"it","averageWords":12.5})",
                                 "invalid type: floating point `12.5`, expected u64 at line 1 column 95",
                                 "invalid type: floating point `12.5`, expected u64"),
        row<PhraseCount>("negative count", R"({"text":"Ciao","count":-1})",
                         "invalid value: integer `-1`, expected u64 at line 1 column 25",
                         "invalid value: integer `-1`, expected u64"),
        text_row<MailAddress>("escapes and surrogate pairs", R"({"name":"\u00e9\ud83d\ude00\n","address":"a@b"})", ""),
        text_row<MailAddress>("lone surrogate", R"({"name":"\ud83d","address":"a@b"})",
                              "lone leading surrogate in hex escape at line 1 column 15"),
        text_row<MailAddress>("raw control character", "{\"name\":\"a\x01\"}",
                              "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 11"),
        text_row<MailAddress>("leading zero", R"({"name":01})", "invalid number at line 1 column 10"),
        text_row<MailAddress>("trailing comma in object", R"({"address":"a",})", "trailing comma at line 1 column 16"),
        text_row<MailAddress>("nesting past the limit", "{\"x\":" + std::string(100000, '[') + "}",
                              "recursion limit exceeded at line 1 column 132"),
        text_row<MailAddress>("ill-formed UTF-8", "{\"name\":\"a\xff\"}", "invalid unicode code point at line 1 column 11"),
        text_row<MailAddress>("number past the float range", R"({"address":"a","x":1e400})",
                              "number out of range at line 1 column 24"),
        text_row<MailAddress>("exponent past a long", R"({"address":"a","x":7e00009223372036854775807})",
                              "number out of range at line 1 column 44"),
        text_row<MailAddress>("exponent below a long", R"({"address":"a","x":7e-99999999999999999999})", ""),
        text_row<MailAddress>("unclosed object", R"({"address":"a")", "EOF while parsing an object at line 1 column 14"),
    };
    return table;
}

// EXPECT and not ASSERT inside the loop, so one mismatch does not hide the rows after it.
TEST(StrictReader, TableOfCases) {
    for (const Row& r : rows()) {
        // Adds the label to failures in this pass, since two differing error texts do not tell
        // which row they belong to.
        SCOPED_TRACE(std::string(r.label));
        EXPECT_EQ(r.text(r.input), r.text_error) << r.input;
        if (r.tree) {
            EXPECT_EQ(r.tree(r.input), r.tree_error) << r.input;
        }
    }
}

TEST(StrictReader, MissingAndNullOptionalsReadAsAbsentAndWriteAsNull) {
    // account() writes none of the four optional keys, so this covers missing keys.
    auto missing = from_json_text<Account>(account("993"));
    ASSERT_TRUE(missing) << missing.error().full();
    EXPECT_FALSE(missing->lastSyncAt || missing->lastError || missing->iconDomain || missing->signatureConfig);
    const std::string written = to_json_text(*missing);
    // Comparing the end of the text also fixes the key order: the four optionals come last, in
    // this sequence, and are written although the input had none of them.
    EXPECT_TRUE(written.ends_with(R"("lastSyncAt":null,"lastError":null,"iconDomain":null,"signatureConfig":null})"))
        << written;
}

TEST(StrictReader, InfiniteFloatIsWrittenAsNullAndRefusedOnRead) {
    TaskItem item;
    // JSON has no way to write infinity, so the writer puts null in its place.
    item.sortOrder = std::numeric_limits<double>::infinity();
    const Json written = to_json(item);
    EXPECT_TRUE(written["sortOrder"].is_null());
    // sortOrder is not optional, so null is refused and not read as zero: an infinite value can be
    // written but does not survive the way back.
    auto back = from_json<TaskItem>(written);
    ASSERT_FALSE(back);
    EXPECT_EQ(back.error().full(), "invalid type: null, expected f64");
}

TEST(StrictReader, IntegerSortOrderIsHeldAsFloat) {
    auto item = from_json_text<TaskItem>(task(R"("todo")", "5"));
    ASSERT_TRUE(item) << item.error().full();
    EXPECT_EQ(item->sortOrder, 5.0);
    // The fraction is written even when it is zero, so 5 goes in and 5.0 comes out; the text of a
    // record can change on a round trip while its value stays the same.
    EXPECT_EQ(compact_json_text(to_json(*item)["sortOrder"]), "5.0");
}

TEST(StrictReader, ListFailsAsAWhole) {
    // The first element is complete, but it is not handed back once the second one fails.
    auto list = list_from_json_text<SavedFilter>(R"([{"id":"a","name":"A"},{"id":"b"}])");
    ASSERT_FALSE(list);
    // Column 33 is the closing brace of the second object: one bracket, 21 characters for the
    // first object, a comma and ten more.
    EXPECT_EQ(list.error().full(), "missing field `name` at line 1 column 33");
    auto second_value = list_from_json_text<SavedFilter>(R"([{"id":"a","name":"A"}] [])");
    ASSERT_FALSE(second_value);
    // The list ends at column 23 and a blank follows, so the second value starts at column 25.
    EXPECT_EQ(second_value.error().full(), "trailing characters at line 1 column 25");
    // On the tree path the message has no position, nor does it say which element failed.
    EXPECT_EQ(list_from_json<MailAddress>(Json::parse(R"([{"address":"a"},{"address":5}])")).error().full(),
              "invalid type: integer `5`, expected a string");
}

TEST(StrictReader, PolicyHoldsAccountIdsOnce) {
    auto policy = from_json_text<AgentAccessPolicy>(R"({"mode":"always","allowedAccountIds":["b","a","b"]})");
    ASSERT_TRUE(policy) << policy.error().full();
    // The ids "b", "a", "b" come out sorted and without the repeat, so neither order nor repeats
    // in the input show in the written text. The keys that were missing are written too: until as
    // null and the three permissions with their default, true.
    EXPECT_EQ(to_json_text(*policy),
              R"({"mode":"always","until":null,"allowedAccountIds":["a","b"],"allowDrafts":true,"allowTasks":true,"allowLabels":true})");
}

}  // namespace
}  // namespace quillery
