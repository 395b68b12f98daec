#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "world/PawnProperty.h"
#include "world/PropProperty.h"
#include "world/PropertyParser.h"

namespace {

using rb::PawnProperty;
using rb::PropertyValue;
using rb::engine::LogCapture;
using rb::engine::LogLevel;

// Built from a range instead of a C string, so zero bytes inside the list stay part of the result.
// The length prefixes and little-endian numbers below depend on that.
std::string Bytes(std::initializer_list<unsigned char> bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Prefixes the text with its byte length in two bytes, low byte first: "Money" gets 05 00, and a
// text of 300 bytes would get 2C 01. The length counts bytes, not characters, which matters for
// the UTF-8 name used below. Only 16 bits are kept, so texts must stay under 65536 bytes.
std::string Str(const std::string& text) {
    return Bytes({static_cast<unsigned char>(text.size()), static_cast<unsigned char>(text.size() >> 8)}) + text;
}

// The value goes in as raw bytes, so the caller must encode it to suit the type; a "string" value
// needs its own Str around it.
std::string Record(const std::string& field, const std::string& type, const std::string& value) {
    return Str(field) + Str(type) + value;
}

struct Change {
    std::string Field;
    PropertyValue Value;
    PropertyValue Previous;
    bool operator==(const Change&) const = default;
};

// The callback captures this, so a Watched has to stay where it was built: a copy's callback would
// still push into the original's Changes. The tests keep each one as a local variable.
struct Watched {
    PawnProperty Property;
    std::vector<Change> Changes;
    Watched() {
        Property.RegisterChangeCallback(
            [this](const std::string& field, const PropertyValue& value, const PropertyValue& previous) {
                Changes.push_back({field, value, previous});
            });
    }
};

// Spells the blob out without Record, so the layout is checked independently of the helpers. The
// value bytes 00 00 48 41 are the little-endian float 0x41480000, which is 1.5625 * 8 = 12.5. The
// 3.0 assigned directly to the field appears only as the previous value, as a plain assignment
// reports no change.
TEST(Property, MoneyFloatRecordSetsFieldAndReportsNewAndPrevious) {
    Watched w;
    w.Property.Money = 3.0f;
    w.Property.UpdateData(1, Bytes({0x05, 0x00}) + "Money" + Bytes({0x07, 0x00}) + "float32" +
                                 Bytes({0x00, 0x00, 0x48, 0x41}));
    EXPECT_EQ(w.Property.Money, 12.5f);
    EXPECT_EQ(w.Changes, (std::vector<Change>{{"Money", 12.5f, 3.0f}}));
}

// One record of each type name into a field that accepts it; a second record after it shows how many value
// bytes the first consumed.
TEST(Property, EachTypeNameReadsItsWidthAndConvertsIntoAcceptingFields) {
    struct Case {
        std::string Type;
        std::string Value;
        std::string Field;
        PropertyValue Expected;
    };
    // Some widths and signs differ from what the type names suggest. "int8" is read unsigned, so
    // FF gives 255 and not -1, and "int16" and "uint16" each take four bytes: 00 00 01 00 gives
    // 65536. A "bool" is true for 2 as well as for 1. An empty "string" is a valid value and still
    // reports a change.
    const std::vector<Case> cases = {
        {"bool", Bytes({0x02}), "IsIntoNode", true},
        {"uint8", Bytes({0x03}), "State", std::uint32_t{3}},
        {"int8", Bytes({0xFF}), "Score", std::uint32_t{255}},
        {"int8", Bytes({0xFF}), "Money", 255.0f},
        {"int16", Bytes({0xFF, 0xFF, 0xFF, 0xFF}), "LastAdRewardTime", std::int64_t{-1}},
        {"uint16", Bytes({0x00, 0x00, 0x01, 0x00}), "StockID", std::uint64_t{65536}},
        {"int32", Bytes({0x2C, 0x01, 0x00, 0x00}), "Money", 300.0f},
        {"uint32", Bytes({0xFE, 0xFF, 0xFF, 0xFF}), "GridNode", std::uint32_t{0xFFFFFFFE}},
        {"uint32", Bytes({0x07, 0x00, 0x00, 0x00}), "LastAdRewardTime", std::int64_t{7}},
        {"int64", Bytes({0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), "LastAdRewardTime", std::int64_t{-2}},
        {"int64", Bytes({0x10, 0, 0, 0, 0, 0, 0, 0}), "Money", 16.0f},
        {"uint64", Bytes({0x01, 0, 0, 0, 0, 0, 0, 0x80}), "StockID", std::uint64_t{0x8000000000000001}},
        {"float32", Bytes({0x00, 0x00, 0xC0, 0x3F}), "Money", 1.5f},
        {"string", Str("玩家"), "Name", std::string("玩家")},
        {"string", Str(""), "Name", std::string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Type + " into " + c.Field);
        Watched w;
        w.Property.UpdateData(2, Record(c.Field, c.Type, c.Value) + Record("RoleID", "uint32", Bytes({9, 0, 0, 0})));
        // Fatal on purpose, because the next checks index Changes[0].
        ASSERT_EQ(w.Changes.size(), 2u);
        EXPECT_EQ(w.Changes[0].Field, c.Field);
        EXPECT_EQ(w.Changes[0].Value, c.Expected);
        EXPECT_EQ(w.Property.RoleID, 9u);
    }
}

TEST(Property, RejectedValueWarnsWithFieldNameLeavesFieldAndCallsNothing) {
    struct Case {
        std::string Type;
        std::string Value;
        std::string Field;
    };
    // Acceptance goes by the pair of type name and field, not by whether the number would fit:
    // State refuses an "int32" 3 although it takes a "uint8" 3, and StockID refuses "int16"
    // although it takes "uint16".
    const std::vector<Case> cases = {
        {"int32", Bytes({0x03, 0, 0, 0}), "State"},
        {"int16", Bytes({0x03, 0, 0, 0}), "StockID"},
        {"int64", Bytes({0x03, 0, 0, 0, 0, 0, 0, 0}), "StockID"},
        {"uint64", Bytes({0x03, 0, 0, 0, 0, 0, 0, 0}), "LastAdRewardTime"},
        {"float32", Bytes({0x00, 0x00, 0x48, 0x41}), "Score"},
        {"bool", Bytes({0x01}), "State"},
        {"uint8", Bytes({0x01}), "IsIntoNode"},
        {"string", Str("5"), "Money"},
        {"uint32", Bytes({0x05, 0, 0, 0}), "Name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Type + " into " + c.Field);
        Watched w;
        // A starting value other than zero shows that a refused record neither writes State nor
        // resets it to its default.
        w.Property.State = 1;
        LogCapture log;
        w.Property.UpdateData(1, Record(c.Field, c.Type, c.Value));
        EXPECT_TRUE(w.Changes.empty());
        const auto warnings = log.Texts(LogLevel::Warning);
        ASSERT_EQ(warnings.size(), 1u);
        // Searching backwards from position 0 can only match at the start, so this is a test for
        // the prefix, such as "State:".
        EXPECT_EQ(warnings[0].rfind(c.Field + ":", 0), 0u) << warnings[0];
        EXPECT_EQ(w.Property.State, 1u);
        EXPECT_EQ(w.Property.StockID, 0u);
        EXPECT_EQ(w.Property.Name, "");
    }
}

TEST(Property, UnknownFieldIsSkippedByItsTypeAndTheNextRecordApplies) {
    // The three values are skipped by different rules: four bytes, eight bytes, and for the string
    // its prefix plus six bytes. A wrong skip would make the GridNode record unreadable.
    for (const auto& [type, value] : std::vector<std::pair<std::string, std::string>>{
             {"uint32", Bytes({1, 2, 3, 4})}, {"string", Str("abcdef")}, {"uint64", std::string(8, '\x01')}}) {
        SCOPED_TRACE(type);
        Watched w;
        LogCapture log;
        w.Property.UpdateData(2, Record("Level", type, value) + Record("GridNode", "uint32", Bytes({5, 0, 0, 0})));
        EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{"don't exist field Level"});
        EXPECT_EQ(w.Changes, (std::vector<Change>{{"GridNode", std::uint32_t{5}, std::uint32_t{0}}}));
    }
}

// Names are compared a word at a time; a name that differs from a field's or a type's in any one byte, or only
// in its length, is not that name.
TEST(Property, NearMissNamesMatchNoFieldAndNoType) {
    // The last name is given an explicit length of 6, so its trailing zero byte belongs to it. A
    // comparison that padded short names with zeros and ignored the length would take it for
    // Money. The unknown names are still skipped by their "uint32" type, so Score applies after
    // each.
    for (const std::string& field : std::vector<std::string>{
             "Nam", "Namf", "Stat3", "sTATE", "GridNod", "GridNodeX", "IsIntoNodf", "IsIntoMode", "AdRewardTimez",
             "LastAdRewardTim", "LastBdRewardTime", "LastAdRewardTimeX", std::string("Money\0", 6)}) {
        SCOPED_TRACE(field);
        Watched w;
        LogCapture log;
        w.Property.UpdateData(2, Record(field, "uint32", Bytes({1, 0, 0, 0})) + Record("Score", "uint8", Bytes({7})));
        EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
        EXPECT_EQ(w.Changes, (std::vector<Change>{{"Score", std::uint32_t{7}, std::uint32_t{0}}}));
    }
    for (const std::string& type : std::vector<std::string>{"boo", "bool1", "uint3", "uint322", "Uint32", "uint33",
                                                            "int9", "float64", "floaT32", "strinG", "str"}) {
        SCOPED_TRACE(type);
        Watched w;
        LogCapture log;
        // The count of 1 matters: no value is consumed after an unknown type, so a larger count
        // would read the four leftover bytes as the start of another record and log more than this
        // one error.
        w.Property.UpdateData(1, Record("GridNode", type, Bytes({1, 0, 0, 0})));
        EXPECT_EQ(log.Texts(LogLevel::Error),
                  std::vector<std::string>{"don't exist type name " + type + ", propName:GridNode"});
        EXPECT_TRUE(w.Changes.empty());
    }
}

// The field after the last one found is tried first; records out of that order still find their fields.
TEST(Property, RecordsInAnyOrderReachTheirFields) {
    Watched w;
    w.Property.UpdateData(4, Record("IsIntoNode", "bool", Bytes({1})) + Record("Name", "string", Str("b")) +
                                 Record("StockID", "uint64", Bytes({9, 0, 0, 0, 0, 0, 0, 0})) +
                                 Record("State", "uint32", Bytes({3, 0, 0, 0})));
    EXPECT_TRUE(w.Property.IsIntoNode);
    EXPECT_EQ(w.Property.Name, "b");
    EXPECT_EQ(w.Property.StockID, 9u);
    EXPECT_EQ(w.Property.State, 3u);
    EXPECT_EQ(w.Changes.size(), 4u);
}

// An unknown field can be skipped because its type gives the width, but an unknown type gives
// none. The "double" record therefore carries no value here; real value bytes would be taken for
// the next record's name length.
TEST(Property, UnknownTypeNameConsumesNoValue) {
    Watched w;
    LogCapture log;
    // The next record is read from right after the unknown type name.
    w.Property.UpdateData(2, Record("Money", "double", "") + Record("Score", "uint8", Bytes({7})));
    EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{"don't exist type name double, propName:Money"});
    EXPECT_EQ(w.Changes, (std::vector<Change>{{"Score", std::uint32_t{7}, std::uint32_t{0}}}));
    EXPECT_EQ(w.Property.Money, 0.0f);
}

// Written raw, ESC [2J would clear a terminal and the newline would split the log line. Each such
// byte becomes a backslash, an x and two lowercase hex digits, while printable characters like
// "[2J" stay as they are. The byte FF is escaped too, and both field names and type names are
// covered.
TEST(Property, NamesFromTheBlobAreLoggedWithTheirControlBytesEscaped) {
    Watched w;
    LogCapture log;
    w.Property.UpdateData(2, Record("Lv\x1b[2J\n", "uint8", Bytes({1})) + Record("Money", "dou\rble\xff", ""));
    EXPECT_EQ(log.Texts(LogLevel::Error),
              (std::vector<std::string>{"don't exist field Lv\\x1b[2J\\x0a",
                                        "don't exist type name dou\\x0dble\\xff, propName:Money"}));
}

TEST(Property, EveryAcceptedRecordCallsBackInOrderEvenWhenUnchanged) {
    Watched w;
    w.Property.UpdateData(3, Record("GridNode", "uint32", Bytes({4, 0, 0, 0})) +
                                 Record("GridNode", "uint32", Bytes({4, 0, 0, 0})) +
                                 Record("Name", "string", Str("a")));
    EXPECT_EQ(w.Changes, (std::vector<Change>{{"GridNode", std::uint32_t{4}, std::uint32_t{0}},
                                              {"GridNode", std::uint32_t{4}, std::uint32_t{4}},
                                              {"Name", std::string("a"), std::string()}}));

    // Cleared so that the last check sees only what arrives after unregistering. The field must
    // still take the new value 6 without a callback.
    w.Changes.clear();
    w.Property.UnRegisterChangeCallback();
    w.Property.UpdateData(1, Record("GridNode", "uint32", Bytes({6, 0, 0, 0})));
    EXPECT_EQ(w.Property.GridNode, 6u);
    EXPECT_TRUE(w.Changes.empty());
}

// An exception from the callback is caught for each record and logged as the field name, a colon
// and its message. The first failure must not stop the second record, and neither value is rolled
// back.
TEST(Property, FailingCallbackWarnsAndTheFieldKeepsItsNewValue) {
    PawnProperty property;
    property.RegisterChangeCallback([](const std::string&, const PropertyValue&, const PropertyValue&) {
        throw std::runtime_error("display gone");
    });
    LogCapture log;
    property.UpdateData(2, Record("Score", "uint32", Bytes({8, 0, 0, 0})) + Record("RoleID", "uint8", Bytes({2})));
    EXPECT_EQ(log.Texts(LogLevel::Warning), (std::vector<std::string>{"Score:display gone", "RoleID:display gone"}));
    EXPECT_EQ(property.Score, 8u);
    EXPECT_EQ(property.RoleID, 2u);
}

TEST(Property, CountBeyondTheRecordsStopsWhenTheDataIsUsedUp) {
    struct Case {
        std::uint32_t Num;
        std::string Data;
        std::size_t Applied;
        std::string Error;
    };
    const std::string one = Record("Score", "uint32", Bytes({1, 0, 0, 0}));
    // A count of 0 reads nothing and logs nothing, even with data present. Otherwise the missing
    // number is the count minus the records read, as in 3 - 1 = 2. The largest count shows that
    // the shortage is reported once, not once per missing record.
    const std::vector<Case> cases = {
        {0, one, 0, ""},
        {1, "", 0, "property blob ended after 0 of 1 records: 1 records missing"},
        {3, one, 1, "property blob ended after 1 of 3 records: 2 records missing"},
        {0xFFFFFFFF, one + one, 2, "property blob ended after 2 of 4294967295 records: 4294967293 records missing"},
        // A record cut short reads its missing bytes as zero; the count ends at the next record.
        {2, Record("Score", "uint32", Bytes({1, 2})), 1, "property blob ended after 1 of 2 records: 1 records missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Num);
        Watched w;
        LogCapture log;
        w.Property.UpdateData(c.Num, c.Data);
        EXPECT_EQ(w.Changes.size(), c.Applied);
        EXPECT_EQ(log.Texts(LogLevel::Error),
                  c.Error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Error});
    }
    // The two bytes present are the low ones, so 01 02 followed by two assumed zeros gives
    // 0x00000201, or 513.
    Watched cut;
    cut.Property.UpdateData(1, Record("Score", "uint32", Bytes({1, 2})));
    EXPECT_EQ(cut.Property.Score, 0x0201u);
}

// A callback that names its fields hears only of those; every record still stores its value, converted or read
// straight into the field, strings and cut-short values included.
TEST(Property, CallbackNamingItsFieldsHearsOnlyThoseAndEveryFieldIsStored) {
    PawnProperty property;
    property.Name = "a long name that has a heap buffer";
    std::vector<std::string> heard;
    property.RegisterChangeCallback(
        [&heard](const std::string& field, const PropertyValue&, const PropertyValue&) { heard.push_back(field); },
        {"Money", "State"});
    property.UpdateData(5, Record("Name", "string", Str("b")) + Record("Money", "uint32", Bytes({3, 0, 0, 0})) +
                               Record("GridNode", "uint8", Bytes({4})) +
                               Record("State", "uint32", Bytes({1, 0, 0, 0})) +
                               Record("StockID", "uint64", Bytes({5, 6})));
    EXPECT_EQ(heard, (std::vector<std::string>{"Money", "State"}));
    EXPECT_EQ(property.Name, "b");
    EXPECT_EQ(property.Money, 3.0f);
    EXPECT_EQ(property.GridNode, 4u);
    EXPECT_EQ(property.State, 1u);
    EXPECT_EQ(property.StockID, 0x0605u);

    // Registering for every field again hears every record.
    heard.clear();
    property.RegisterChangeCallback(
        [&heard](const std::string& field, const PropertyValue&, const PropertyValue&) { heard.push_back(field); });
    property.UpdateData(1, Record("GridNode", "uint32", Bytes({9, 0, 0, 0})));
    EXPECT_EQ(heard, std::vector<std::string>{"GridNode"});
}

// Each property class has its own set of fields: Money, known to PawnProperty, is an unknown field
// here.
TEST(Property, PropPropertyHasOnlyPropID) {
    rb::PropProperty property;
    LogCapture log;
    property.UpdateData(2, Record("PropID", "uint32", Bytes({3, 0, 0, 0})) +
                               Record("Money", "float32", Bytes({0, 0, 0, 0})));
    EXPECT_EQ(property.PropID, 3u);
    EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{"don't exist field Money"});
}

// A prefix of 0 and a prefix of 4 with one byte left both give nullopt, while a length that
// exactly uses up the data is accepted. Each temporary string lives until its whole expression
// ends, so the parser's input is valid during the read.
TEST(PropertyParser, ReadBytesRefusesEmptyAndOversizedLengths) {
    EXPECT_EQ(rb::PropertyParser(Bytes({0, 0, 'x'})).ReadBytes(), std::nullopt);
    EXPECT_EQ(rb::PropertyParser(Bytes({4, 0, 'x'})).ReadBytes(), std::nullopt);
    EXPECT_EQ(rb::PropertyParser(Bytes({2, 0, 'x', 'y'})).ReadBytes(), std::optional<std::string>("xy"));
}

} // namespace
