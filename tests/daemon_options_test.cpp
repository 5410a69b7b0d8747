// The options that the screen-saver daemon adds, taken out of the arguments
// before the saver's own command line is read.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/linux_options.h"
#include "pictures/picture_file.h"
#include "scopes/scope_catalogue.h"
#include "shell/command_line.h"
#include "tests/support/help_text.h"
#include "vitrelle_version.h"
#include "xscreensaver/window_id.h"

namespace vitrelle::app {
namespace {

using shell::CommandLine;
using shell::ParseCommandLine;
using shell::RunMode;
using shell::WindowHandle;

// Checks how the arguments are split between two parsers: the first takes out the options it knows
// and leaves the rest, in order, to be joined into one line for the saver's own parser. The tables
// go through a helper that puts a program path in front, and many cases compare the joined rest as
// well as the parsed fields, so an option that is recognised but left in the line fails too. The
// first parser also depends on XSCREENSAVER_WINDOW, which the tests share through the process
// environment: the refusals expected here hold only while it is unset.
struct Parsed {
    bool ok = false;
    LinuxOptions options;
};

// Takes the arguments by value because it inserts the program path that a real argv starts with. A
// refusal must come with a message, but the text is dropped here; tests that compare it call
// ParseLinuxOptions themselves.
Parsed Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "/usr/libexec/xscreensaver/vitrelle");
    Parsed parsed;
    std::string error;
    parsed.ok = ParseLinuxOptions(int(args.size()), args.data(), &parsed.options, &error);
    if (!parsed.ok) {
        EXPECT_FALSE(error.empty());
    }
    return parsed;
}

// The standard options of the daemon's display modes, in one or two dashes,
// before or after the daemon's own.
TEST(DaemonOptionsTest, TakesTheStandardOptionsOfTheDaemonsDisplayModes) {
    struct Case {
        std::vector<const char*> args;
        int fps;
        int64_t delay;
        const char* display;
    };
    // For fps and delay, -1 means the option was not given, which keeps it apart from a given 0.
    // Of --fps and a later -no-fps the last one holds, so that case expects 0.
    const Case cases[] = {
        {{"-fps"}, 1, -1, ""},
        {{"--root", "--fps", "-no-fps"}, 0, -1, ""},
        {{"-delay", "0"}, -1, 0, ""},
        {{"--root", "--delay", "1000000", "-fps"}, 1, 1000000, ""},
        {{"-install", "-visual", "default", "-window", "-mono", "-pair", "--root"}, -1, -1, ""},
        {{"--install", "--visual", "0x21", "--window", "--mono", "--pair"}, -1, -1, ""},
        {{"-display", ":7", "--root"}, -1, -1, ":7"},
        {{"--display", "host:0.1"}, -1, -1, "host:0.1"},
    };
    for (const Case& c : cases) {
        const Parsed p = Parse(c.args);
        SCOPED_TRACE(c.args[0]);
        ASSERT_TRUE(p.ok);
        EXPECT_EQ(p.options.daemon.fps, c.fps);
        EXPECT_EQ(p.options.daemon.delayMicroseconds, c.delay);
        EXPECT_EQ(p.options.daemon.display, c.display);
        // Only the program path is left, so the values were taken out together with their options:
        // the "default" after -visual must not stay behind as an argument of its own.
        EXPECT_EQ(JoinCommandLine(p.options.rest), "/usr/libexec/xscreensaver/vitrelle");
    }
    // None of these names a daemon window, so a bad value is refused and not replaced. The delay
    // limits are tried one step outside: -1 and 1000001, where 0 and 1000000 pass above.
    for (std::vector<const char*> bad : std::vector<std::vector<const char*>>{
             {"-delay"}, {"-delay", "-1"}, {"-delay", "1000001"}, {"--delay", "10ms"}, {"-delay", ""},
             {"-visual"}, {"-display"}, {"--display", ""}}) {
        SCOPED_TRACE(bad[0]);
        EXPECT_FALSE(Parse(bad).ok);
    }
}

// A -delay or -visual value that the daemon's display modes would not take:
// in a window the saver does not own it runs with the nearest value and one
// line that names it (a daemon restarts a saver that ends, for ever); its own
// command line refuses it. An unknown option still ends it, named.
TEST(DaemonOptionsTest, InTheDaemonsWindowABadValueRunsWithTheNearestAndOneLine) {
    const std::string notVisual =
        " is not a visual (default, best, a visual class such as TrueColor, or a visual id): left out";
    const std::string refusal = " expects a pause in microseconds, from 0 to 1000000";
    // The table keeps only the c_str() pointer, so this string has to outlive it. Its 70
    // characters are more than a warning prints: the line shows the first 64 and then "...".
    const std::string longVisual(70, 'v');
    // delay is compared even where the parse is refused: "/s --delay -5" fails and still leaves 0,
    // the nearest value, in the options.
    struct Case {
        std::vector<const char*> args;
        const char* daemonWindow;  // $XSCREENSAVER_WINDOW, or none
        bool runs;
        int64_t delay;        // -1: the default, 10000
        std::string printed;  // the one line, or the refusal or unknown option when it does not run
    };
    // The same bad value appears with and without a daemon window: "-delay abc" runs with a
    // warning when the variable is set and is refused when nothing names a window. In "-delay
    // 2000000 -root" the option that makes the difference comes after the value, so the outcome
    // may not depend on their order. The delay of 23 digits does not fit 64 bits and must still
    // count as above the limit.
    const Case cases[] = {
        {{"--root", "--delay", "abc"}, nullptr, true, -1,
         "--delay abc is not a whole number of microseconds: using the default 10000"},
        {{"-delay", "abc"}, "0x2a", true, -1, "-delay abc is not a whole number of microseconds: using the default 10000"},
        {{"--window-id", "0x2a", "-delay", ""}, nullptr, true, -1,
         "-delay \"\" is not a whole number of microseconds: using the default 10000"},
        {{"--root", "-delay"}, nullptr, true, -1, "-delay expects a pause in microseconds: using the default 10000"},
        {{"--root", "-delay", "-5"}, nullptr, true, 0, "-delay -5 is below 0: using 0"},
        {{"-delay", "2000000", "-root"}, nullptr, true, 1000000, "-delay 2000000 is above 1000000: using 1000000"},
        {{"--root", "-delay", "99999999999999999999999"}, nullptr, true, 1000000,
         "-delay 99999999999999999999999 is above 1000000: using 1000000"},
        {{"--root", "-delay", "+25000"}, nullptr, true, 25000, ""},
        {{"--root", "-delay", "-0"}, nullptr, true, 0, ""},
        {{"--root", "-visual", "best"}, nullptr, true, -1, ""},
        {{"--root", "-visual", "truecolor"}, nullptr, true, -1, ""},
        {{"--root", "-visual", "PseudoColor"}, nullptr, true, -1, ""},
        {{"--root", "-visual", "33"}, nullptr, true, -1, ""},
        {{"--root", "--visual", "deep"}, nullptr, true, -1, "--visual deep" + notVisual},
        {{"--root", "-visual", "0x"}, nullptr, true, -1, "-visual 0x" + notVisual},
        {{"--root", "-visual"}, nullptr, true, -1, "-visual expects a visual: left out"},
        {{"--root", "--bogus", "-delay", "5"}, nullptr, false, 5, "--bogus"},
        // A value from outside stays on its one line.
        {{"--root", "-delay", "1\n2"}, nullptr, true, -1,
         "-delay 1?2 is not a whole number of microseconds: using the default 10000"},
        {{"--root", "-visual", longVisual.c_str()}, nullptr, true, -1,
         "-visual " + std::string(64, 'v') + "..." + notVisual},
        // The saver's own command line.
        {{"-delay", "abc"}, nullptr, false, -1, "-delay" + refusal},
        {{"/s", "--delay", "-5"}, nullptr, false, 0, "--delay" + refusal},
        {{"-delay", "1000001", "/p", "7"}, nullptr, false, 1000000, "-delay" + refusal},
        {{"-visual"}, nullptr, false, -1, "-visual expects a visual"},
        {{"-visual", "deep", "/s"}, nullptr, true, -1, "-visual deep" + notVisual},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printed);
        // The variable may be set only around this one call. Left behind, it would turn the
        // refusals of later cases into warnings.
        if (c.daemonWindow != nullptr) setenv("XSCREENSAVER_WINDOW", c.daemonWindow, 1);
        const Parsed p = Parse(c.args);
        unsetenv("XSCREENSAVER_WINDOW");
        // An unknown option does not fail the parse; it stays in the rest, where
        // FirstForeignArgument finds it.
        const std::string unknown = p.ok ? FirstForeignArgument(p.options.rest) : "";
        // Three things put the saver into a window it does not own: the variable, --root and
        // --window-id.
        const bool underDaemon = c.daemonWindow != nullptr || p.options.daemon.root || p.options.daemon.haveWindowId;
        // For "--root --bogus -delay 5" the parse succeeds, but the rest holds --bogus under the
        // daemon, so the case counts as not running. Outside the daemon a foreign argument does
        // not count against it here.
        EXPECT_EQ(p.ok && !(underDaemon && !unknown.empty()), c.runs);
        EXPECT_EQ(p.options.daemon.delayMicroseconds, c.delay);
        if (!p.ok) {
            // Parsed a second time for the message, which Parse does not hand out. The variable is
            // already unset, which changes nothing for the cases that get here, since none of them
            // sets it.
            std::string error;
            std::vector<const char*> args = c.args;
            args.insert(args.begin(), "vitrelle");
            LinuxOptions options;
            ParseLinuxOptions(int(args.size()), args.data(), &options, &error);
            EXPECT_EQ(error, c.printed);
        } else if (!c.runs) {
            EXPECT_EQ(unknown, c.printed);
        } else {
            // An empty printed stands for no warning at all, so it is compared with an empty list
            // and not with a list that holds one empty line.
            EXPECT_EQ(p.options.daemon.warnings,
                      c.printed.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.printed});
        }
    }
}

// Savers the daemon starts in the same second differ by their process ids;
// outside the daemon the engine keeps its own seeding.
TEST(DaemonOptionsTest, UnderTheDaemonEachProcessHasASeedOfItsOwn) {
    // The time is held still, so only the process id can make the seeds differ.
    const int64_t now = 1766256000;
    std::set<uint32_t> seeds;
    for (int64_t pid = 4000; pid < 4016; ++pid) {
        const std::optional<uint32_t> seed = InstanceSeed(true, now, pid);
        ASSERT_TRUE(seed.has_value());
        seeds.insert(*seed);
    }
    // The set drops duplicates, so 16 entries from the ids 4000 to 4015 mean that no two seeds are
    // equal.
    EXPECT_EQ(seeds.size(), 16u);
    // The seed depends on nothing but the arguments: the same time and id give the same one again.
    EXPECT_EQ(InstanceSeed(true, now, 4000), InstanceSeed(true, now, 4000));
    EXPECT_FALSE(InstanceSeed(false, now, 4000).has_value());
}

// In a window it does not own, only the saver's own run mode may remain.
TEST(DaemonOptionsTest, RunModeArgumentsAreTheSaversOwn) {
    const std::string name = "vitrelle";
    struct Case {
        std::vector<std::string> args;
        bool only;
    };
    // The first element is the program name and is not judged. A run mode with a stray argument
    // after it ("/s x") or a window number with other characters in it ("/p:12x") is foreign.
    const Case cases[] = {
        {{name}, true},           {{name, "/s"}, true},       {{name, "-S"}, true},
        {{name, "/p", "123"}, true}, {{name, "/p:123"}, true}, {{name, "/c"}, true},
        {{name, "-bogus"}, false}, {{name, "--frobnicate"}, false}, {{name, "/s", "x"}, false},
        {{name, "/p:12x"}, false}, {{name, "-"}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(RunModeArgumentsOnly(c.args), c.only) << JoinCommandLine(c.args);
    // The first one that is not, as the unknown option's line names it.
    EXPECT_EQ(FirstForeignArgument({name, "/s", "--speed", "3"}), "--speed");
    // An empty argument is reported as a pair of quotes, because an empty result already means
    // that nothing foreign was found, as in the next check. The 12 belongs to /p and is passed
    // over.
    EXPECT_EQ(FirstForeignArgument({name, "/p", "12", ""}), "\"\"");
    EXPECT_EQ(FirstForeignArgument({name, "/p:12"}), "");
}

TEST(DaemonOptionsTest, TakesItsOwnOptionsAndKeepsTheRestInOrder) {
    // useMirrors has three states: -1 when neither option is given, 0 for --no-mirrors and 1 for
    // --mirrors; the last one given holds.
    struct Case {
        std::vector<const char*> args;
        bool root;
        bool haveWindowId;
        unsigned long windowId;
        int useMirrors;
        std::string line;  // what the saver's own parser then reads
    };
    // 44040199 is 0x2a00007 in decimal, so both spellings name the same window. In "/p --root 123"
    // the option is lifted out from between /p and its number, which leaves "/p 123". Names are
    // matched exactly, with one or two dashes, so -Root and ---root stay in the rest. 0xFFFFFFFF
    // is the largest id taken.
    const Case cases[] = {
        {{"--root"}, true, false, 0, -1, "/usr/libexec/xscreensaver/vitrelle"},
        {{"-root", "--no-mirrors"}, true, false, 0, 0, "/usr/libexec/xscreensaver/vitrelle"},
        {{"--window-id", "0x2a00007"}, false, true, 0x2a00007, -1, "/usr/libexec/xscreensaver/vitrelle"},
        {{"-window-id", "44040199", "--mirrors"}, false, true, 44040199, 1, "/usr/libexec/xscreensaver/vitrelle"},
        {{"--no-mirrors", "--mirrors"}, false, false, 0, 1, "/usr/libexec/xscreensaver/vitrelle"},
        {{"/p", "--root", "123"}, true, false, 0, -1, "/usr/libexec/xscreensaver/vitrelle /p 123"},
        {{"//s", "-Root", "---root"}, false, false, 0, -1, "/usr/libexec/xscreensaver/vitrelle //s -Root ---root"},
        {{"--window-id", "0XFFFFFFFF"}, false, true, 0xFFFFFFFFu, -1, "/usr/libexec/xscreensaver/vitrelle"},
    };
    for (const Case& c : cases) {
        const Parsed p = Parse(c.args);
        SCOPED_TRACE(c.line);
        ASSERT_TRUE(p.ok);
        EXPECT_EQ(p.options.daemon.root, c.root);
        EXPECT_EQ(p.options.daemon.haveWindowId, c.haveWindowId);
        EXPECT_EQ(p.options.daemon.windowId, c.windowId);
        EXPECT_EQ(p.options.useMirrors, c.useMirrors);
        EXPECT_EQ(JoinCommandLine(p.options.rest), c.line);
    }
}

TEST(DaemonOptionsTest, RejectsAWindowIdThatIsNotOne) {
    // 0x100000000 and 4294967296 are the same number, one above the largest id. The blank and the
    // signs are in the list because number parsers such as strtoul accept them.
    for (const char* id : {"", "0x", "0x12zz", "12abc", " 12", "+12", "-12", "0x100000000", "4294967296",
                           "99999999999999999999999"}) {
        EXPECT_FALSE(Parse({"--window-id", id}).ok) << "\"" << id << "\"";
        // A refused id must leave the output as it was, which the 7 shows.
        unsigned long value = 7;
        EXPECT_FALSE(xscreensaver::ParseWindowId(id, &value)) << "\"" << id << "\"";
        EXPECT_EQ(value, 7u);
    }
    EXPECT_FALSE(Parse({"--window-id"}).ok);
    // A missing id is refused under --root as well, unlike a missing -delay value, which falls
    // back to the default there.
    EXPECT_FALSE(Parse({"--root", "-window-id"}).ok);
}

// --scope and --photos, alone and with every drawing mode: taken out, the
// drawing mode left as it was.
TEST(DaemonOptionsTest, TakesTheScopeAndThePhotoFolderWithEveryMode) {
    struct Case {
        std::vector<const char*> args;
        int scope;
        std::string photos;
        bool root;
        bool haveWindowId;
        std::string line;
    };
    const std::string prog = "/usr/libexec/xscreensaver/vitrelle";
    // Whatever follows --photos is its value, even when it looks like an option: "--photos --root"
    // gives a folder called --root and leaves root false, and the second /p in the /p case is a
    // folder, not a run mode.
    const Case cases[] = {
        {{"--scope", "0"}, 0, "", false, false, prog},
        {{"--scope", "1"}, 1, "", false, false, prog},
        {{"-scope", "2", "--photos", "/home/u/Pictures"}, 2, "/home/u/Pictures", false, false, prog},
        {{"--scope", "2", "--scope", "1"}, 1, "", false, false, prog},  // the last one holds
        {{"--photos", "a", "-photos", "b dir"}, -1, "b dir", false, false, prog},
        {{"--photos", ""}, -1, "", false, false, prog},  // empty: not given
        {{"/s", "--scope", "1"}, 1, "", false, false, prog + " /s"},
        {{"--scope", "2", "/p", "77", "--photos", "/p"}, 2, "/p", false, false, prog + " /p 77"},
        {{"--root", "--scope", "1"}, 1, "", true, false, prog},
        {{"--scope", "2", "--window-id", "0x2a00007", "--photos", "--root"}, 2, "--root", false, true, prog},
        {{"--no-mirrors"}, -1, "", false, false, prog},
    };
    for (const Case& c : cases) {
        // The label is made from the arguments because many cases expect the same line, which
        // would not tell them apart in a failure.
        std::string label;
        for (const char* a : c.args) label += std::string(a) + " ";
        SCOPED_TRACE(label);
        const Parsed p = Parse(c.args);
        ASSERT_TRUE(p.ok);
        EXPECT_EQ(p.options.scope, c.scope);
        EXPECT_EQ(p.options.photos, c.photos);
        EXPECT_EQ(p.options.daemon.root, c.root);
        EXPECT_EQ(p.options.daemon.haveWindowId, c.haveWindowId);
        EXPECT_EQ(JoinCommandLine(p.options.rest), c.line);
    }
}

TEST(DaemonOptionsTest, TakesOutHelpVersionAndAddToXScreenSaver) {
    struct Case {
        std::vector<const char*> args;
        bool help, version, add;
        std::string line;
    };
    // These three are taken only in the exact spelling with two dashes. With one dash or a capital
    // they stay in the rest, in order, for the saver's own parser.
    const Case cases[] = {
        {{"--help"}, true, false, false, "/usr/libexec/xscreensaver/vitrelle"},
        {{"/s", "--version"}, false, true, false, "/usr/libexec/xscreensaver/vitrelle /s"},
        {{"--add-to-xscreensaver", "--root"}, false, false, true, "/usr/libexec/xscreensaver/vitrelle"},
        {{"-help", "-version", "--Help", "/c"}, false, false, false,
         "/usr/libexec/xscreensaver/vitrelle -help -version --Help /c"},
    };
    for (const Case& c : cases) {
        const Parsed p = Parse(c.args);
        SCOPED_TRACE(c.line);
        ASSERT_TRUE(p.ok);
        EXPECT_EQ(p.options.help, c.help);
        EXPECT_EQ(p.options.version, c.version);
        EXPECT_EQ(p.options.addToXScreenSaver, c.add);
        EXPECT_EQ(JoinCommandLine(p.options.rest), c.line);
    }
}

TEST(DaemonOptionsTest, RefusesAScopeOutOfRangeOrMissingValues) {
    // Built from ScopeChoices, so the expected text follows the scopes there are.
    const std::string scope = " expects " + ScopeChoices();
    struct Case {
        std::vector<const char*> args;
        std::string error;
    };
    // The scope has to be written as a plain digit: "01" is refused although its value would be in
    // range. The message repeats the option as it was typed, with one dash or two.
    const Case cases[] = {
        {{"--scope", "3"}, "--scope" + scope},   {{"--scope", "-1"}, "--scope" + scope},
        {{"--scope", "01"}, "--scope" + scope},  {{"--scope", "1x"}, "--scope" + scope},
        {{"--scope", ""}, "--scope" + scope},    {{"--scope", "two"}, "--scope" + scope},
        {{"--scope"}, "--scope" + scope},        {{"--root", "-scope"}, "-scope" + scope},
        {{"--photos"}, "--photos expects a folder of pictures"},
        {{"--scope", "2", "-photos"}, "-photos expects a folder of pictures"},
    };
    // A copy, since the program name is inserted into the arguments.
    for (Case c : cases) {
        SCOPED_TRACE(c.error);
        c.args.insert(c.args.begin(), "vitrelle");
        LinuxOptions options;
        std::string error;
        EXPECT_FALSE(ParseLinuxOptions(int(c.args.size()), c.args.data(), &options, &error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(DaemonOptionsTest, UsageNamesTheRunModesEveryDaemonOptionAndTheSettingsFile) {
    const std::string usage = UsageText();
    for (const char* word : {"/s", "/p ID", "/c [ID]", "/a", "--root", "-root", "--window-id ID", "-window-id ID",
                             "--mirrors", "--no-mirrors", "--scope N", "-scope N", "--photos DIR", "-photos DIR", "--add-to-xscreensaver", "--help", "--version", "$XDG_CONFIG_HOME/vitrelle/registry.reg", "~/.config/vitrelle/registry.reg"})
        EXPECT_NE(usage.find(word), std::string::npos) << word;
    // The scope numbers and the picture limits, whatever the line breaks.
    const std::string words = test::SingleSpaced(usage);
    // Compared in the text with its white space folded, so these phrases are found even where the
    // usage wraps them over two lines.
    for (const std::string& text : {ScopeChoices(), std::string(vitrelle::kPictureLimits)})
        EXPECT_NE(words.find(text), std::string::npos) << text;
    // Each option the usage names is one the parser takes.
    for (const char* option : {"--root", "-root", "--mirrors", "--no-mirrors", "--add-to-xscreensaver", "--help",
                               "--version"})
        EXPECT_EQ(Parse({option}).options.rest.size(), 1u) << option;
    // The macro is a string literal joined at compile time, so a new version number needs no
    // change here.
    EXPECT_EQ(VersionText(), "vitrelle " VITRELLE_VERSION "\n");
}

TEST(DaemonOptionsTest, QuotesAProgramNameWithSpaces) {
    EXPECT_EQ(JoinCommandLine({"/opt/my savers/vitrelle", "/s"}), "\"/opt/my savers/vitrelle\" /s");
    // With no arguments at all, not even a program name, the line still starts with a name, so a
    // parser that skips the first word has one to skip.
    EXPECT_EQ(JoinCommandLine({}), "vitrelle");
}

TEST(DaemonOptionsTest, NoProgramNameChangesWhatTheLineMeans) {
    // Names that could upset the split into words: unpaired quotes that might swallow what
    // follows, blanks and tabs that might end the name early, an empty name, and "/a after a
    // quote, which might be read as a run mode.
    for (const char* name : {"\"vit", "\" ", " \"", "a \"b", "\"a b\"", "\"\"", "\"/a", "vit\"", "/opt/my savers/vitrelle",
                             " ", "", "\t", "vit\trelle"}) {
        SCOPED_TRACE(std::string("name [") + name + "]");
        // The function offers window 9, and the window must still be 0: a line with only a name
        // means Configure without a window.
        const CommandLine alone = ParseCommandLine(JoinCommandLine({name}).c_str(), [] { return WindowHandle(9); });
        EXPECT_EQ(int(alone.mode), int(RunMode::Configure));
        EXPECT_EQ(alone.window, 0u);
        EXPECT_EQ(int(ParseCommandLine(JoinCommandLine({name, "/a"}).c_str(), nullptr).mode),
                  int(RunMode::ChangePassword));
        // The number has to arrive as well as the mode, which shows that the name did not shift or
        // swallow the arguments after it.
        const CommandLine preview = ParseCommandLine(JoinCommandLine({name, "/p", "123"}).c_str(), nullptr);
        EXPECT_EQ(int(preview.mode), int(RunMode::Preview));
        EXPECT_EQ(preview.window, 123u);
    }
    // A name that contains a quote is replaced by plain vitrelle, while one that only has spaces
    // is kept and put in quotes, as in the test above.
    EXPECT_EQ(JoinCommandLine({"\"vit", "/a"}), "vitrelle /a");
}

}  // namespace
}  // namespace vitrelle::app
