// The settings file's text alone, without files: what no test of the store
// on disk goes through, and the UTF-16 text of the editors' exports.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "backends/regfile/registry_text.h"
#include "backends/regfile/utf16_text.h"
#include "tests/support/registry_fixtures.h"

namespace vitrelle::test {
namespace {

// Lines no write test passes through (binary bytes, a continuation cut off
// at the end) come back byte for byte too.
TEST(RegistryText, KeepsEveryByteOfEachReadCase) {
    const std::set<std::string> withoutHeader = {"empty_file", "bad_header_means_no_keys", "utf16_file_is_unusable",
                                                 "header_not_first", "utf16_odd_length_is_unusable"};
    for (const ReadCase& c : ReadCases()) {
        if (!c.contents) continue;
        SCOPED_TRACE(c.label);
        regfile::RegDocument doc;
        const bool parsed = regfile::ParseRegDocument(*c.contents, &doc);
        EXPECT_EQ(parsed, withoutHeader.count(c.label) == 0);
        if (parsed) {
            EXPECT_EQ(regfile::SerializeRegDocument(doc), *c.contents);
        }
    }
}

// The unnamed value and a name with quotes and backslashes, written and read
// back.
TEST(RegistryText, WritesTheUnnamedValueAndEscapedNames) {
    const std::string name = "a \"b\" c:\\d";
    regfile::RegDocument doc = regfile::NewRegDocument();
    EXPECT_TRUE(regfile::ApplyDwordChanges(&doc, "Software\\Ostrel", {{"", 1}, {name, 0xfeedbeefu}}));
    const std::string bytes = regfile::SerializeRegDocument(doc);
    EXPECT_EQ(bytes, kHeader + "\n[HKEY_CURRENT_USER\\Software\\Ostrel]\n@=dword:00000001\n" +
                         "\"a \\\"b\\\" c:\\\\d\"=dword:feedbeef\n");

    regfile::RegDocument back;
    ASSERT_TRUE(regfile::ParseRegDocument(bytes, &back));
    const regfile::RegValues values = regfile::RegKeyValues(back, "software\\ostrel");
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values.at(""), (std::vector<uint8_t>{1, 0, 0, 0}));
    EXPECT_EQ(values.at(name), (std::vector<uint8_t>{0xef, 0xbe, 0xed, 0xfe}));
    // The same again, in other spellings, changes nothing.
    EXPECT_FALSE(regfile::ApplyDwordChanges(&back, "SOFTWARE\\Ostrel", {{"A \"B\" C:\\D", 0xfeedbeefu}}));
    EXPECT_EQ(regfile::SerializeRegDocument(back), bytes);
}

// UTF-16LE as the registry editors export it: every unit comes back, lone
// surrogates too; text that is not UTF-8 cannot be written.
TEST(Utf16Text, DecodesEveryUnitAndEncodesItBack) {
    using namespace std::string_literals;
    struct Case {
        std::string units;  // UTF-16LE
        std::string text;   // UTF-8, a lone surrogate as its three bytes
    };
    const Case cases[] = {
        {""s, ""},
        {"A\0\n\0"s, "A\n"},
        {"\xFC\0\x28\x27"s, "\u00fc\u2728"},
        {"\x3C\xD8\x08\xDF"s, "\U0001F308"},       // a surrogate pair
        {"\x00\xDC" "A\0"s, "\xED\xB0\x80" "A"},  // a lone low surrogate
        {"\x3D\xD8"s, "\xED\xA0\xBD"},             // a lone high one at the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(regfile::DecodeUtf16("\xFF\xFE" + c.units, 2), c.text);
        std::string units;
        ASSERT_TRUE(regfile::EncodeUtf16(c.text, &units));
        EXPECT_EQ(units, c.units);
    }
    for (const std::string& notUtf8 : {"\xFF"s, "\xC3"s, "\xC0\x80"s, "\xE2\x28\xA1"s, "\xF4\x90\x80\x80"s}) {
        std::string units;
        EXPECT_FALSE(regfile::EncodeUtf16(notUtf8, &units)) << testing::PrintToString(notUtf8);
    }
}

}  // namespace
}  // namespace vitrelle::test
