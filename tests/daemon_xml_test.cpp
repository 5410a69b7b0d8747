// The screen-saver daemon's description of vitrelle against the program:
// every option the description can put on the command line is one that the
// daemon-option parser takes, and the names it shows are the right ones.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/linux_options.h"
#include "scopes/scope_catalogue.h"
#include "tests/support/temp_dir.h"

namespace vitrelle::app {
namespace {

// Reads the daemon's XML description as plain text and holds it against ParseLinuxOptions and the
// scope catalogue. The tests pick attribute values out of the text with regular expressions, cut
// them into words as a command line would have them, and hand the words to the parser through
// TakesEveryWord. The filled LinuxOptions then show whether an option does what its control
// promises. No state is shared between tests, and because no XML parser is involved, several
// patterns depend on attribute order and spacing in the description.
std::string ReadDescription() { return test::ReadFile(VITRELLE_DAEMON_XML); }

// The values of every arg, arg-set and arg-unset attribute, in order.
std::vector<std::string> PassedArguments(const std::string& xml) {
    std::vector<std::string> values;
    // The white space in front keeps out attributes whose names merely end in arg. Group 1 is the
    // optional suffix and group 2 the value, so arg-unset="--x" yields --x. An empty value is
    // kept, for the caller to reject.
    const std::regex attribute(R"re(\sarg(-set|-unset)?\s*=\s*"([^"]*)")re");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), attribute); it != std::sregex_iterator(); ++it)
        values.push_back((*it)[2]);
    return values;
}

// An attribute of the <screensaver> element; empty when absent.
std::string ScreensaverAttribute(const std::string& xml, const std::string& name) {
    std::smatch element;
    if (!std::regex_search(xml, element, std::regex(R"(<screensaver\s[^>]*>)"))) return "";
    std::smatch value;
    // A named copy, because the match below points into it. It ends at the first >, so attributes
    // of nested elements do not count.
    const std::string tag = element[0];
    // The name goes into the pattern unescaped, so it must hold no regex characters. The white
    // space before it keeps a search for label from finding _label.
    if (!std::regex_search(tag, value, std::regex("\\s" + name + "\\s*=\\s*\"([^\"]*)\""))) return "";
    return value[1];
}

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    // A lone % marks where a control's value goes; it becomes 1 so that the parser gets a number.
    // Quotes have no meaning here, so a value with a space would fall into two words.
    for (std::string word; in >> word;) words.push_back(word == "%" ? "1" : word);
    return words;
}

bool TakesEveryWord(const std::vector<std::string>& words, LinuxOptions* options, std::string* error) {
    std::vector<const char*> argv{"vitrelle"};
    for (const std::string& w : words) argv.push_back(w.c_str());
    // The parser's success is not enough: words it passes on in rest make the size differ from 1
    // and count as not taken. The argv pointers lead into words, which must stay unchanged during
    // the call.
    return ParseLinuxOptions(int(argv.size()), argv.data(), options, error) && options->rest.size() == 1;
}

TEST(DaemonDescriptionTest, NamesVitrelleAsAGlScreenSaver) {
    const std::string xml = ReadDescription();
    ASSERT_FALSE(xml.empty()) << "cannot read " << VITRELLE_DAEMON_XML;
    EXPECT_EQ(ScreensaverAttribute(xml, "name"), "vitrelle");
    EXPECT_EQ(ScreensaverAttribute(xml, "_label"), "Vitrelle screen saver");
    EXPECT_EQ(ScreensaverAttribute(xml, "gl"), "yes");
    // This label sits on a control inside the element, out of reach of ScreensaverAttribute, so
    // the whole text is searched.
    EXPECT_NE(xml.find("_label=\"Use mirrors\""), std::string::npos);
}

TEST(DaemonDescriptionTest, EveryOptionItPassesIsOneTheProgramTakes) {
    const std::vector<std::string> passed = PassedArguments(ReadDescription());
    ASSERT_FALSE(passed.empty());
    std::vector<std::string> all;
    for (const std::string& value : passed) {
        const std::vector<std::string> words = Words(value);
        EXPECT_FALSE(words.empty()) << "empty option in the description";
        LinuxOptions options;
        std::string error;
        EXPECT_TRUE(TakesEveryWord(words, &options, &error)) << "\"" << value << "\" " << error;
        all.insert(all.end(), words.begin(), words.end());
    }
    // The whole line as the daemon builds it, and as its settings preview
    // extends it with its own window.
    LinuxOptions options;
    std::string error;
    EXPECT_TRUE(TakesEveryWord(all, &options, &error)) << error;
    all.insert(all.end(), {"--window-id", "0x2A00007"});
    // The same options object is filled a second time, so the parser must not add to the rest of
    // the first run. The id is 44040199 in decimal, which proves that hexadecimal is read.
    ASSERT_TRUE(TakesEveryWord(all, &options, &error)) << error;
    EXPECT_TRUE(options.daemon.haveWindowId);
    EXPECT_EQ(options.daemon.windowId, 0x2A00007u);
}

TEST(DaemonDescriptionTest, CommandDrawsIntoTheDaemonsWindowAndUncheckedMirrorsTurnThemOff) {
    const std::string xml = ReadDescription();
    struct Case {
        const char* element;
        bool root;
        int useMirrors;
    };
    // Group 1 of each pattern is the option text. A useMirrors of -1 means the command line leaves
    // the mirrors alone, 0 that it turns them off. The second pattern needs _label to come before
    // arg-unset in the tag.
    for (const Case& c : {Case{R"re(<command\s+arg="([^"]*)")re", true, -1},
                          Case{R"re(<boolean\s[^>]*_label="Use mirrors"[^>]*arg-unset="([^"]*)")re", false, 0}}) {
        std::smatch match;
        ASSERT_TRUE(std::regex_search(xml, match, std::regex(c.element))) << c.element;
        LinuxOptions options;
        std::string error;
        ASSERT_TRUE(TakesEveryWord(Words(match[1]), &options, &error)) << match[1] << " " << error;
        EXPECT_EQ(options.daemon.root, c.root) << match[1];
        EXPECT_EQ(options.useMirrors, c.useMirrors) << match[1];
    }
}

// The frame-rate controls as the daemon's own descriptions write them, and
// the closing line its panel shows in its title.
TEST(DaemonDescriptionTest, OffersTheFrameRateControlsAndEndsWithWhoWroteIt) {
    const std::string xml = ReadDescription();
    std::smatch fps, delay, written;
    ASSERT_TRUE(std::regex_search(xml, fps, std::regex(R"re(<boolean id="showfps" _label="Show frame rate" arg-set="([^"]*)"/>)re")));
    ASSERT_TRUE(std::regex_search(
        xml, delay,
        std::regex(R"re(<number id="delay" type="slider" arg="([^"]*)"\s+_label="Frame rate" _low-label="Low" _high-label="High"\s+low="0" high="100000" default="(\d+)"\s+convert="invert"/>)re")));
    LinuxOptions options;
    std::string error;
    ASSERT_TRUE(TakesEveryWord(Words(fps[1]), &options, &error)) << error;
    EXPECT_EQ(options.daemon.fps, 1);
    std::vector<std::string> words = Words(delay[1]);
    // Two words, the option and its value, which Words has turned from % into 1. The default from
    // the description replaces that 1, so the parser sees the delay of an untouched slider.
    ASSERT_EQ(words.size(), 2u);
    words[1] = delay[2];
    ASSERT_TRUE(TakesEveryWord(words, &options, &error)) << error;
    EXPECT_EQ(options.daemon.delayMicroseconds, 10000) << "the frame loop's own pause is the default";
    // A blank line must come before the closing line, and after its four-digit year and full stop
    // only white space may precede the end tag.
    EXPECT_TRUE(std::regex_search(xml, written, std::regex(R"re(\n\nWritten by [^;\n]+; (\d{4})\.\n\s*</_description>)re")));
}

// The scope menu is the scope catalogue in number order: the first entry,
// the default, passes nothing; the others pass their scope. The folder entry
// passes --photos.
TEST(DaemonDescriptionTest, OffersEachScopeAndThePhotoFolder) {
    const std::string xml = ReadDescription();
    std::smatch menu;
    // [\s\S] also crosses line ends, which a dot would not, and the lazy *? stops at the first
    // </select>.
    ASSERT_TRUE(std::regex_search(xml, menu, std::regex(R"re(<select\s+id="scope">([\s\S]*?)</select>)re")));
    const std::string options = menu[1];
    const std::regex option(R"re(<option\s[^>]*_label="([^"]*)"[^>]*>)re");
    int index = 0;
    for (auto it = std::sregex_iterator(options.begin(), options.end(), option); it != std::sregex_iterator();
         ++it, ++index) {
        const std::string element = (*it)[0];
        SCOPED_TRACE(element);
        // Stops the test before an extra menu entry would read past the end of kScopeTypes.
        ASSERT_LT(index, kScopeTypeCount) << "a scope the catalogue does not have";
        EXPECT_EQ((*it)[1], kScopeTypes[index].name);
        std::smatch set;
        const bool passes = std::regex_search(element, set, std::regex(R"re(arg-set="([^"]*)")re"));
        EXPECT_EQ(passes, index > 0);
        if (!passes) continue;
        LinuxOptions parsed;
        std::string error;
        ASSERT_TRUE(TakesEveryWord(Words(set[1]), &parsed, &error)) << error;
        EXPECT_EQ(parsed.scope, index);
    }
    // The loop notices surplus entries but not a short menu, which ends it early without a
    // failure.
    EXPECT_EQ(index, kScopeTypeCount) << "the menu lacks a scope of the catalogue";

    std::smatch folder;
    ASSERT_TRUE(std::regex_search(xml, folder, std::regex(R"re(<file\s+id="photos"[^>]*arg="([^"]*)")re")));
    std::vector<std::string> words = Words(folder[1]);
    ASSERT_EQ(words.size(), 2u);
    // Set as one word after the split, since Words would cut this path at its space. The parser
    // must keep the space.
    words[1] = "/home/user/My Pictures";
    LinuxOptions parsed;
    std::string error;
    ASSERT_TRUE(TakesEveryWord(words, &parsed, &error)) << error;
    EXPECT_EQ(parsed.photos, "/home/user/My Pictures");
}

}  // namespace
}  // namespace vitrelle::app
