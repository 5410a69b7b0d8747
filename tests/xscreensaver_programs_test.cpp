// The daemon's `programs:` list: reading it from text fixtures as the daemon
// does, and adding the Vitrelle entry with every other byte kept.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/xscreensaver_texts.h"
#include "xscreensaver/xscreensaver_programs.h"

namespace vitrelle::xscreensaver {
namespace {

using test::xscreensaver::Commands;
using test::xscreensaver::kCommand;
using test::xscreensaver::kSystem;
using test::xscreensaver::kUser;

// Splits at '\n' and drops it, so a '\r' stays part of its line. "a\nb" and "a\nb\n" give the same
// two lines: comparing such lists does not show a missing final newline.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The lines of `changed` without those that name one of `added` (by the
// program's name), which must be exactly the lines that `original` lacks.
std::vector<std::string> WithoutAdded(const std::string& changed, const std::vector<std::string>& added) {
    // A line is left out whole when it holds a program's name followed by " --root". If the edit
    // joined an addition to one of the user's own lines, that line would vanish with it and the
    // comparison with the original would fail.
    std::vector<std::string> kept;
    for (const std::string& line : Lines(changed)) {
        bool isAdded = false;
        for (const std::string& program : added) isAdded = isAdded || line.find(program + " --root") != std::string::npos;
        if (!isAdded) kept.push_back(line);
    }
    return kept;
}

TEST(XScreenSaverProgramsTest, ReadsEntriesAsTheDaemonDoes) {
    const ProgramsResource system = FindPrograms(kSystem, ResourceSyntax::AppDefaults);
    ASSERT_TRUE(system.found);
    // ASSERT, since entries[4] below would be out of range in a shorter list.
    ASSERT_EQ(system.entries.size(), 5u);
    const ProgramEntry& solar = system.entries[4];
    EXPECT_FALSE(solar.enabled);
    EXPECT_EQ(solar.visual, "GL");
    EXPECT_EQ(solar.name, "Solar (tiny)");
    EXPECT_EQ(solar.command, "glplanet --root --scale 0.1");
    EXPECT_TRUE(system.entries[0].enabled);
    EXPECT_EQ(system.entries[0].visual, "");
    EXPECT_EQ(system.entries[0].command, "maze --root");
    // The noseguy line has "-" but no visual: an entry can be switched off without naming one.
    EXPECT_FALSE(system.entries[3].enabled);
    EXPECT_EQ(system.entries[3].visual, "");
    // The app-defaults key is not the user's.
    EXPECT_FALSE(FindPrograms(kSystem, ResourceSyntax::UserFile).found);

    struct Case {
        const char* text;
        std::vector<std::string> commands;
    };
    // In these literals "\\n" is a backslash and an n, which ends an entry, while "\\\n" is a
    // backslash at a line end, which joins two lines. So "b \\\n c" becomes "b  c" with both
    // blanks kept. A doubled backslash stands for one real backslash: "a\\\\n" is a single entry
    // of three characters, a, backslash and n.
    const Case cases[] = {
        {"programs: a -root\n", {"a -root"}},
        {"PROGRAMS:\ta\\n b\\n\n", {"a", "b"}},
        {"programs: a\nprograms: b \\\n c \\n\\\n d\n", {"b  c", "d"}},  // the last one holds
        {"programs : a\n", {}},                                          // the key ends at the colon
        {"# programs: a\n! programs: b\n; programs: c\n", {}},
        {"programs: a\\n\\\n\\n\\\n   \\n\\\nb\n", {"a", "b"}},  // empty lines of the value are no entries
        {"programs: a\\\\n\n", {"a\\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Commands(c.text), c.commands);
    }
}

TEST(XScreenSaverProgramsTest, IsVitrelleCommandLooksAtTheProgramOnly) {
    // The program ends at C's white space, as the daemon takes it.
    for (const char* yes : {"vitrelle --root", "/usr/libexec/xscreensaver/vitrelle -root", "vitrelle", "vitrelle\t--root",
                            "vitrelle\r --root", "vitrelle\v--root", "vitrelle\f--root", "vitrelle\n--root", "/x/vitrelle\r"})
        EXPECT_TRUE(IsVitrelleCommand(yes)) << yes;
    for (const char* no : {"vitrelle-render --root", "xvitrelle --root", "maze --root vitrelle", "Vitrelle --root", "",
                           "vitrelle\xa0--root", "vitrelle;x", "vitrelle/ --root"})
        EXPECT_FALSE(IsVitrelleCommand(no)) << no;
}

TEST(XScreenSaverProgramsTest, NewUserGetsTheSystemListAndThenVitrelle) {
    const std::string system = kSystem;
    // A null user text means that there is no file yet. The system's five entries are then taken
    // over and Vitrelle follows them, so its number, counted from 1, is 5 + 1 = 6.
    const AddResult r = AddVitrelleEntry(nullptr, &system, kCommand);
    ASSERT_EQ(r.outcome, AddOutcome::Added) << r.message;
    EXPECT_EQ(r.systemEntries, 5);
    EXPECT_EQ(r.entryNumber, 6);
    const std::vector<ProgramEntry> entries = FindPrograms(r.text, ResourceSyntax::UserFile).entries;
    const std::vector<ProgramEntry> listed = FindPrograms(system, ResourceSyntax::AppDefaults).entries;
    ASSERT_EQ(entries.size(), 6u);
    // One side was read by the app-defaults rules and the other by a user file's, so equal fields
    // show that the entries survive the change of syntax, switched-off ones included.
    for (size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(entries[i].enabled, listed[i].enabled) << i;
        EXPECT_EQ(entries[i].visual, listed[i].visual) << i;
        EXPECT_EQ(entries[i].name, listed[i].name) << i;
        EXPECT_EQ(entries[i].command, listed[i].command) << i;
    }
    EXPECT_TRUE(entries[5].enabled);
    EXPECT_EQ(entries[5].visual, "GL");
    EXPECT_EQ(entries[5].name, "Vitrelle screen saver");
    EXPECT_EQ(entries[5].command, kCommand);

    // A missing system text and one without a programs resource have the same outcome: a new file
    // that lists Vitrelle alone is not made.
    EXPECT_EQ(AddVitrelleEntry(nullptr, nullptr, kCommand).outcome, AddOutcome::NeedsSystemList);
    const std::string noList = "*timeout: 0:10:00\n";
    EXPECT_EQ(AddVitrelleEntry(nullptr, &noList, kCommand).outcome, AddOutcome::NeedsSystemList);
}

TEST(XScreenSaverProgramsTest, UsersFileKeepsEveryOtherLineByteForByte) {
    const std::string user = kUser, system = kSystem;
    const AddResult r = AddVitrelleEntry(&user, &system, kCommand);
    ASSERT_EQ(r.outcome, AddOutcome::Added) << r.message;
    // The system entries it lacks come first, as the daemon appends them.
    EXPECT_EQ(r.systemEntries, 2);
    // Three entries of the user's, two from the system and Vitrelle make 6. "maze --root" is not
    // added again, as "Maze --root" matches it in another case, nor is glplanet, although it is
    // off in the system list and on in the user's.
    EXPECT_EQ(r.entryNumber, 6);
    EXPECT_EQ(Commands(r.text), (std::vector<std::string>{"Maze --root", "superquadrics --root",
                                                          "glplanet --root --scale 0.1", "attraction --root",
                                                          "noseguy --root", kCommand}));
    // This compares whole lines with the three additions taken out. The check after it compares
    // bytes: all that stands before "programs:" must open the new text unchanged.
    EXPECT_EQ(WithoutAdded(r.text, {"attraction", "noseguy", "vitrelle"}), Lines(user));
    EXPECT_EQ(r.text.find(user.substr(0, user.find("programs:"))), 0u);

    // Without the system list, only Vitrelle is added.
    const AddResult alone = AddVitrelleEntry(&user, nullptr, kCommand);
    ASSERT_EQ(alone.outcome, AddOutcome::Added);
    EXPECT_EQ(alone.entryNumber, 4);
    EXPECT_EQ(WithoutAdded(alone.text, {"vitrelle"}), Lines(user));
}

TEST(XScreenSaverProgramsTest, AddsOnceAndFindsAnyVitrelleEntry) {
    const std::string user = kUser, system = kSystem;
    const AddResult first = AddVitrelleEntry(&user, &system, kCommand);
    ASSERT_EQ(first.outcome, AddOutcome::Added);
    const AddResult second = AddVitrelleEntry(&first.text, &system, "/opt/vitrelle/bin/vitrelle --root");
    EXPECT_EQ(second.outcome, AddOutcome::AlreadyThere);
    EXPECT_EQ(second.entryNumber, first.entryNumber);

    struct Case {
        std::string user;
        std::string system;
        int number;
    };
    const Case cases[] = {
        {"programs: maze -root\\n\\\n- GL: /usr/libexec/xscreensaver/vitrelle -root\n", kSystem, 2},
        {"programs: GL: vitrelle --root --no-mirrors\n", "", 1},
        {"", std::string(kSystem) + "*programs: maze\\n GL: vitrelle --root\n", 2},
        // A name, a visual, a folder, a leading "-", white space other than
        // spaces: the daemon's entry syntax in all its forms.
        {"programs: maze\\n\\\n\"Vitrelle screen saver\" vitrelle --root\n", "", 2},
        {"programs: -GL:\"My kaleidoscope\"/opt/v/vitrelle\\r--root\n", "", 1},
        {"programs: maze\\n\\\n\t-  vitrelle\v--root\n", "", 2},
        {"programs: maze\\n\\\n vitrelle\f\n", "", 2},
        {"PROGRAMS:\t\\\n\t\t\t\tvitrelle\r\n", "", 1},
        // What the daemon takes for the added entry by its name.
        {"programs: maze\\n\\\n\"Vitrelle screen saver\" /opt/elsewhere/kaleido --root\n", "", 2},
        {"programs: - \"VITRELLE SCREEN SAVER\"\n", "", 1},
        {"programs: kaleido --root\n", "*hacks.kaleido.name: Vitrelle Screen Saver\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        const AddResult r = AddVitrelleEntry(c.user.empty() ? nullptr : &c.user, &c.system, kCommand);
        EXPECT_EQ(r.outcome, AddOutcome::AlreadyThere);
        EXPECT_EQ(r.entryNumber, c.number);
    }
}

// Entries that the daemon does not take for Vitrelle's: the entry is added.
TEST(XScreenSaverProgramsTest, AddsWhereTheDaemonListsNoVitrelle) {
    const std::string noList;
    for (const std::string user : {"programs: vitrelle\xa0--root\n", "programs: \"Vitrelle\" maze --root\n",
                                   "programs: \"\" maze --root\n", "programs: Vitrelle --root\n",
                                   "*programs: vitrelle --root\nprograms: maze\n",
                                   "programs: maze --root \"Vitrelle screen saver\"\n",
                                   "hacks.maze.name: Vitrelle screen saver\nprograms: maze --root\n"}) {
        SCOPED_TRACE(user);
        const AddResult r = AddVitrelleEntry(&user, &noList, kCommand);
        EXPECT_EQ(r.outcome, AddOutcome::Added) << r.message;
        EXPECT_EQ(r.entryNumber, 2);
    }
}

// The system's entries that the daemon appends to a user's list are those
// whose name the list lacks, by the daemon's own rules: exactly those are
// copied before Vitrelle.
TEST(XScreenSaverProgramsTest, CopiesTheSystemEntriesThatTheDaemonAppends) {
    const std::string longName(50, 'l');
    const std::string system = "*programs: maze --root \\n\\\n GL: antmaze --root \\n\\\n superquadrics --root\\n\\\n " +
                               longName + "xy --root\n*hacks.antmaze.name: Ant Maze\n";
    const std::vector<std::string> all = {"maze --root", "antmaze --root", "superquadrics --root", longName + "xy --root"};
    const std::vector<std::string> noMaze = {"antmaze --root", "superquadrics --root", longName + "xy --root"};
    const std::vector<std::string> noAntMaze = {"maze --root", "superquadrics --root", longName + "xy --root"};
    struct Case {
        std::string user;
        std::vector<std::string> appended;
        std::string system = std::string();  // when not the one above
    };
    const Case cases[] = {
        {"programs: zzz --root\n", all},
        // The program ends at any of C's white space, and at no other byte.
        {"programs: maze\\r --root\n", noMaze},
        {"programs: maze\r --root\n", noMaze},
        {"programs: maze\v--root\n", noMaze},
        {"programs: maze\f--root\n", noMaze},
        {"programs: maze\t--root\n", noMaze},
        {"programs: maze\xa0--root\n", all},
        // Names by the quoted name, even an empty one, ignoring case.
        {"programs: \"\" maze --root\n", all},
        {"programs: \"maze\" zzz --root\n", noMaze},
        {"programs: \"Maze\"\n", noMaze},
        {"programs: MAZE --root\n", noMaze},
        {"programs: /opt/x/maze --root\n", noMaze},
        {"programs: - GL: maze\\n superquadrics\n", {"antmaze --root", longName + "xy --root"}},
        // The app-defaults file's names for programs, by the exact program.
        {"programs: \"Ant Maze\" zzz --root\n", noAntMaze},
        {"programs: \"ANT MAZE\" zzz\n", noAntMaze},
        {"programs: /x/antmaze --root\n", noAntMaze},
        {"programs: \"antmaze\" zzz --root\n", all},
        {"programs: ANTMAZE --root\n", all},
        {"hacks.zzz.name: maze\nprograms: zzz --root\n", all},
        {"programs: \"Tight\" zzz\n", {"maze --root", "superquadrics --root"},
         "*programs: maze --root\\n antmaze\\n superquadrics --root\n"
         "XScreenSaver.hacks.antmaze.name: Tight\n*hacks.antmaze.name: Loose\n"},
        {"programs: \"Loose\" zzz\n", {"maze --root", "antmaze", "superquadrics --root"},
         "*programs: maze --root\\n antmaze\\n superquadrics --root\n"
         "XScreenSaver*hacks.antmaze.name: Class\n*hacks.antmaze.name: Loose\n"},
        {"programs: \"Lower\" zzz\n", {"maze --root", "antmaze", "superquadrics --root"},
         "*programs: maze --root\\n antmaze\\n superquadrics --root\nxscreensaver.hacks.antmaze.name: Lower\n"},
        // Program names are cut to 50 bytes.
        {"programs: " + longName + "zz\n", {"maze --root", "antmaze --root", "superquadrics --root"}},
        // A system entry named like an earlier one is not appended twice.
        {"programs: zzz\n", {"maze --root"}, "*programs: maze --root\\n Maze -x\\n /bin/maze -y\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        const std::string& sys = c.system.empty() ? system : c.system;
        const AddResult r = AddVitrelleEntry(&c.user, &sys, kCommand);
        ASSERT_EQ(r.outcome, AddOutcome::Added) << r.message;
        std::vector<std::string> expected = Commands(c.user);
        expected.insert(expected.end(), c.appended.begin(), c.appended.end());
        expected.push_back(kCommand);
        EXPECT_EQ(Commands(r.text), expected);
        EXPECT_EQ(r.systemEntries, int(c.appended.size()));
        EXPECT_EQ(AddVitrelleEntry(&r.text, &sys, kCommand).outcome, AddOutcome::AlreadyThere);
    }
}

// System entries are copied as the daemon reads them: an empty quoted name
// stays one, backslashes and carriage returns survive.
TEST(XScreenSaverProgramsTest, CopiedEntriesReadBackAsTheSystemsOwn) {
    const std::string system =
        "*programs: \"\" empty --root\\n\\\n- GL: \"Back\\\\slash\" bs --root\\n\\\n cr\\r --x\\n\n";
    const AddResult r = AddVitrelleEntry(nullptr, &system, kCommand);
    ASSERT_EQ(r.outcome, AddOutcome::Added) << r.message;
    const std::vector<ProgramEntry> listed = FindPrograms(system, ResourceSyntax::AppDefaults).entries;
    const std::vector<ProgramEntry> written = FindPrograms(r.text, ResourceSyntax::UserFile).entries;
    ASSERT_EQ(listed.size(), 3u);
    ASSERT_EQ(written.size(), 4u);
    EXPECT_TRUE(listed[0].hasName);
    EXPECT_EQ(listed[1].name, "Back\\slash");
    EXPECT_EQ(listed[2].command, "cr\r --x");
    for (size_t i = 0; i < listed.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(written[i].hasName, listed[i].hasName);
        EXPECT_EQ(written[i].name, listed[i].name);
        EXPECT_EQ(written[i].visual, listed[i].visual);
        EXPECT_EQ(written[i].enabled, listed[i].enabled);
        EXPECT_EQ(written[i].command, listed[i].command);
    }
    EXPECT_FALSE(written[3].hasName && written[3].name.empty());
}

// Files laid out in other ways than the daemon's: each one gets the entry,
// reads back with the old entries first, and keeps every other setting.
TEST(XScreenSaverProgramsTest, EditsListsWrittenByHand) {
    struct Case {
        const char* label;
        std::string user;
        std::vector<std::string> commands;  // before the Vitrelle entry
        bool prefixKept;                    // the whole old text starts the new one
    };
    // The lists end in different ways: at a plain line end, at the end of the file, in a backslash
    // before a blank line, in \n, or in CRLF. The new entry has to be joined on without changing
    // what stood there. The last two cases have no list, so the system's five entries go in first.
    const Case cases[] = {
        {"one line", "lock: True\nprograms: maze -root\ntimeout: 0:05:00\n", {"maze -root"}, false},
        {"one line, no final newline", "programs: maze -root", {"maze -root"}, true},
        {"continued without \\n before the blank line", "programs: \\\n  maze -root \\\n\nlock: True\n",
         {"maze -root"}, false},
        {"last line with \\n and no continuation", "programs: \\\n  maze -root \\n\\\n  qix -root \\n\nlock: False\n",
         {"maze -root", "qix -root"}, false},
        {"CRLF line ends", "lock: True\r\nprograms: maze -root\r\n", {"maze -root"}, false},
        {"no programs yet", "lock: True\ntimeout: 0:05:00\n", {"maze --root", "superquadrics --root",
         "attraction --root", "noseguy --root", "glplanet --root --scale 0.1"}, true},
        {"no programs, last line continued at the end", "lock: True\ntimeout: 0:05:00\\",
         {"maze --root", "superquadrics --root", "attraction --root", "noseguy --root",
          "glplanet --root --scale 0.1"}, false},
    };
    const std::string system = kSystem;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A system list that names only what each case's user list has, so
        // only Vitrelle is added, except where the user sets no list.
        const std::string* sys = c.commands.size() == 5 ? &system : nullptr;
        const AddResult r = AddVitrelleEntry(&c.user, sys, kCommand);
        ASSERT_EQ(r.outcome, AddOutcome::Added) << r.message;
        // Vitrelle goes last, so its number equals the length of the list: 2 after one old entry,
        // 6 after the system's five.
        std::vector<std::string> expected = c.commands;
        expected.push_back(kCommand);
        EXPECT_EQ(Commands(r.text), expected);
        EXPECT_EQ(r.entryNumber, int(expected.size()));
        // rfind from position 0 can match only at the start, which makes this a starts-with test.
        // A false flag skips the check; it does not demand that the old text changes.
        if (c.prefixKept) {
            EXPECT_EQ(r.text.rfind(c.user, 0), 0u) << r.text;
        }
        // Every old line is still there, in order; one of them (the
        // resource's last) may go on after its old text.
        const std::vector<std::string> before = Lines(c.user), after = Lines(r.text);
        // This index only moves forward, so an old line that turns up out of order counts as lost.
        // A new line matches when it equals the old one or begins with it.
        size_t at = 0;
        int extended = 0;
        for (const std::string& line : before) {
            while (at < after.size() && after[at] != line && after[at].rfind(line, 0) != 0) ++at;
            // ASSERT, because the next line reads after[at].
            ASSERT_LT(at, after.size()) << "lost: " << line << "\n" << r.text;
            if (after[at] != line) ++extended;
            ++at;
        }
        EXPECT_LE(extended, 1) << r.text;
        // The result must be recognised when it is read again, whatever the layout, or a second
        // run would add a second entry.
        const AddResult again = AddVitrelleEntry(&r.text, sys, kCommand);
        EXPECT_EQ(again.outcome, AddOutcome::AlreadyThere);
    }
}

TEST(XScreenSaverProgramsTest, RefusesAListItCannotExtendSafely) {
    // The resource's last line ends in a lone backslash at the end of the
    // file: any continuation would change what the backslash means.
    const std::string user = "lock: True\nprograms: maze -root \\";
    const AddResult r = AddVitrelleEntry(&user, nullptr, kCommand);
    // No text comes with this outcome, so the caller is left with a reason to show and nothing to
    // write.
    EXPECT_EQ(r.outcome, AddOutcome::Unusable);
    EXPECT_FALSE(r.message.empty());
    EXPECT_TRUE(r.text.empty());
}

}  // namespace
}  // namespace vitrelle::xscreensaver
