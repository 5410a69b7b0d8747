// resources/vitrelle.rc against resources/dialog_template.h: dialog 104's
// header and every control, in order, with its id, class, styles, text and
// place; string 1; and the icon file the script names (32x32 and 16x16, 16
// colours).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "resources/dialog_template.h"
#include "tests/support/temp_dir.h"
#include "vitrelle_version.h"

namespace vitrelle::test {
namespace {

using resources::ControlKind;

// The early return matters: for a blank string `first` is npos, and substr would throw. Dropping
// "\r" lets a script with Windows line ends read the same.
std::string Trim(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// Blank lines and whole-line comments are dropped, so the blocks taken later hold statements only
// and can be counted. A comment after a statement stays in its line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        line = Trim(line);
        if (!line.empty() && line.rfind("//", 0) != 0) lines.push_back(line);
    }
    return lines;
}

// Splits at top-level commas; a double-quoted string is one field (quotes kept).
std::vector<std::string> Fields(const std::string& text) {
    // Starting with one empty field gives one field more than there are separating commas. For
    // example, "a, b",7 yields two fields, "a, b" with its quotes and 7. A doubled quote inside a
    // string flips the state twice and so does not end it.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (char c : text) {
        if (c == '"') quoted = !quoted;
        if (c == ',' && !quoted) {
            fields.push_back("");
            continue;
        }
        fields.back() += c;
    }
    for (std::string& f : fields) f = Trim(f);
    return fields;
}

// A malformed field comes back as a marker text, so the comparison fails and shows the field. The
// size test rejects a lone quote, which is both front and back.
std::string Unquote(const std::string& s) {
    if (s.size() < 2 || s.front() != '"' || s.back() != '"') return "<not quoted: " + s + ">";
    return s.substr(1, s.size() - 2);
}

// "A | B | C" as a sorted set of names.
std::vector<std::string> Flags(const std::string& s) {
    std::vector<std::string> flags;
    std::istringstream in(s);
    for (std::string word; std::getline(in, word, '|');) flags.push_back(Trim(word));
    // Sorting makes the order of styles irrelevant. Repeated names are kept, so a style written
    // twice does not match one written once.
    std::sort(flags.begin(), flags.end());
    return flags;
}

struct ControlLine {
    std::string text, className;
    int id = 0;
    std::vector<std::string> styles;
    int x = 0, y = 0, width = 0, height = 0;
};

struct Script {
    std::vector<std::string> lines;
    // The lines between "BEGIN" and "END" after the line `header`.
    std::vector<std::string> Block(const std::string& header) const {
        std::vector<std::string> block;
        size_t i = 0;
        while (i < lines.size() && lines[i].rfind(header, 0) != 0) ++i;
        while (i < lines.size() && lines[i] != "BEGIN") ++i;
        // The first ++i steps over BEGIN. If the header or BEGIN was not found, i is already at
        // the end and the block stays empty, which the callers catch by its size. The first END
        // closes the block, so nested blocks are not supported.
        for (++i; i < lines.size() && lines[i] != "END"; ++i) block.push_back(lines[i]);
        return block;
    }
    // Finds the rest of the line that starts with `keyword`, between the line `header` and its
    // BEGIN. Matching from the line's start with a space after the keyword keeps "STYLE" from
    // finding an EXSTYLE line. The result is empty when there is no such line.
    std::string After(const std::string& keyword, const std::string& header) const {
        bool inside = false;
        for (const std::string& line : lines) {
            if (line.rfind(header, 0) == 0) inside = true;
            // Stops here so that a keyword missing from this dialog is not picked up from a later
            // statement.
            if (inside && line == "BEGIN") break;
            if (inside && line.rfind(keyword + " ", 0) == 0) return Trim(line.substr(keyword.size()));
        }
        return "";
    }
};

class ResourceScript : public ::testing::Test {
protected:
    void SetUp() override {
        // The version line comes from the generated version header, as the
        // resource compiler's preprocessor puts it in.
        std::string text = ReadFile(std::string(VITRELLE_RESOURCES) + "/vitrelle.rc");
        // The comma belongs to the search but not to the replacement, which is one character
        // shorter, so the field separator survives. It also limits the match to places where the
        // macro is a field followed by another.
        const std::string macro = "VITRELLE_VERSION_TEXT,";
        for (size_t at = text.find(macro); at != std::string::npos; at = text.find(macro, at))
            text.replace(at, macro.size() - 1, "\"" VITRELLE_VERSION_TEXT "\"");
        script_.lines = Lines(text);
        // A fatal failure in SetUp skips the test body, so no test runs on an empty script.
        ASSERT_FALSE(script_.lines.empty()) << "resources/vitrelle.rc not found or empty";
    }
    Script script_;
};

TEST_F(ResourceScript, DialogHeaderMatchesTemplate) {
    const resources::DialogTemplate& d = resources::kConfigDialog;
    // The spaces make the match exact: a DIALOGEX statement would not be accepted.
    const std::string header = std::to_string(d.id) + " DIALOG ";
    bool found = false;
    for (const std::string& line : script_.lines)
        if (line.rfind(header, 0) == 0) {
            found = true;
            const std::vector<std::string> place = Fields(line.substr(header.size()));
            ASSERT_EQ(place.size(), 4u) << line;
            EXPECT_EQ(std::stoi(place[0]), d.x);
            EXPECT_EQ(std::stoi(place[1]), d.y);
            EXPECT_EQ(std::stoi(place[2]), d.width);
            EXPECT_EQ(std::stoi(place[3]), d.height);
        }
    ASSERT_TRUE(found) << "no \"" << header << "\" line";
    EXPECT_EQ(Flags(script_.After("STYLE", header)),
              Flags("WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT"));
    EXPECT_EQ(Unquote(script_.After("CAPTION", header)), d.caption);
    const std::vector<std::string> font = Fields(script_.After("FONT", header));
    ASSERT_EQ(font.size(), 2u);
    EXPECT_EQ(std::stoi(font[0]), d.fontPoints);
    EXPECT_EQ(Unquote(font[1]), d.fontName);
    // An empty result means the dialog has no EXSTYLE line, which is what is wanted.
    EXPECT_EQ(script_.After("EXSTYLE", header), "");
}

TEST_F(ResourceScript, EveryControlMatchesTemplateInOrder) {
    const resources::DialogTemplate& d = resources::kConfigDialog;
    const std::vector<std::string> block = script_.Block(std::to_string(d.id) + " DIALOG ");
    // Must be fatal, since the loop below indexes the block by the template's count.
    ASSERT_EQ(int(block.size()), d.controlCount);
    // Class and style bits each kind stands for (the script names every style).
    const std::map<ControlKind, std::pair<std::string, std::string>> kinds = {
        {ControlKind::DefPushButton, {"Button", "BS_DEFPUSHBUTTON"}},
        {ControlKind::PushButton, {"Button", "BS_PUSHBUTTON"}},
        {ControlKind::StaticText, {"Static", "SS_LEFT"}},
        {ControlKind::AutoCheckBox, {"Button", "BS_AUTOCHECKBOX"}},
        {ControlKind::GroupBox, {"Button", "BS_GROUPBOX"}},
    };
    for (int i = 0; i < d.controlCount; ++i) {
        const resources::DialogControl& c = d.controls[i];
        SCOPED_TRACE("control " + std::to_string(i + 1) + ": " + block[i]);
        ASSERT_EQ(block[i].rfind("CONTROL ", 0), 0u);
        // Skips the 8 characters of "CONTROL ". The fields are then text, id, class, styles, x, y,
        // width and height.
        const std::vector<std::string> f = Fields(block[i].substr(8));
        ASSERT_EQ(f.size(), 8u);
        EXPECT_EQ(Unquote(f[0]), c.text);
        EXPECT_EQ(std::stoi(f[1]), c.id);
        EXPECT_EQ(Unquote(f[2]), kinds.at(c.kind).first);
        // Builds the full list of expected styles, so an extra style in the script fails just as a
        // missing one does. A push button with a tab stop must have exactly BS_PUSHBUTTON and
        // WS_TABSTOP.
        std::string styles = kinds.at(c.kind).second;
        if (c.tabStop) styles += " | WS_TABSTOP";
        if (c.group) styles += " | WS_GROUP";
        EXPECT_EQ(Flags(f[3]), Flags(styles));
        EXPECT_EQ(std::stoi(f[4]), c.x);
        EXPECT_EQ(std::stoi(f[5]), c.y);
        EXPECT_EQ(std::stoi(f[6]), c.width);
        EXPECT_EQ(std::stoi(f[7]), c.height);
    }
}

TEST_F(ResourceScript, LanguageStringAndIcon) {
    EXPECT_EQ(script_.lines.end() != std::find(script_.lines.begin(), script_.lines.end(),
                                               "LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US"),
              true);
    const std::vector<std::string> strings = script_.Block("STRINGTABLE");
    ASSERT_EQ(strings.size(), 1u);
    // The entry is a number, then space, then the quoted text; Trim removes further padding
    // between them.
    const size_t space = strings[0].find(' ');
    EXPECT_EQ(strings[0].substr(0, space), "1");
    EXPECT_EQ(Unquote(Trim(strings[0].substr(space))), resources::kDisplayName);

    std::string iconFile;
    for (const std::string& line : script_.lines)
        if (line.rfind("1 ICON ", 0) == 0) iconFile = Unquote(Trim(line.substr(7)));
    ASSERT_FALSE(iconFile.empty()) << "no icon group 1";
    const std::string ico = ReadFile(std::string(VITRELLE_RESOURCES) + "/" + iconFile);
    // Room for the 6-byte header and two 16-byte entries, 38 bytes in all, which covers every
    // fixed offset read below.
    ASSERT_GE(ico.size(), 6u + 2 * 16);
    // The cast to uint8_t comes first because char may be signed, and a byte above 127 would turn
    // into a huge unsigned value.
    auto u8 = [&](size_t at) { return unsigned(uint8_t(ico[at])); };
    // The low byte comes first: bytes 2 and 0 give 2, while 0 and 1 give 256.
    auto u16 = [&](size_t at) { return u8(at) | u8(at + 1) << 8; };
    EXPECT_EQ(u16(2), 1u);  // icon, not cursor
    ASSERT_EQ(u16(4), 2u);
    const unsigned sizes[] = {32, 16};
    for (int i = 0; i < 2; ++i) {
        // Entries start at bytes 6 and 22. The order is checked too: the 32-pixel image must come
        // before the 16-pixel one.
        const size_t entry = 6 + 16 * size_t(i);
        EXPECT_EQ(u8(entry), sizes[i]);
        EXPECT_EQ(u8(entry + 1), sizes[i]);
        EXPECT_EQ(u8(entry + 2), 16u);  // colours
        EXPECT_EQ(u16(entry + 6), 4u);  // bits per pixel
    }
}

}  // namespace
}  // namespace vitrelle::test
