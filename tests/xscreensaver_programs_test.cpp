// The daemon's `programs:` list: reading it from text fixtures as the daemon
// does, and adding the Vitrelle entry with every other byte kept.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/xscreensaver_texts.h"
#include "xscreensaver/xscreensaver_programs.h"

namespace vitrelle::platform {
namespace {

using test::xscreensaver::Commands;
using test::xscreensaver::kCommand;
using test::xscreensaver::kSystem;
using test::xscreensaver::kUser;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The lines of `changed` without those that name one of `added` (by the
// program's name), which must be exactly the lines that `original` lacks.
std::vector<std::string> WithoutAdded(const std::string& changed, const std::vector<std::string>& added) {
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
    ASSERT_EQ(system.entries.size(), 5u);
    const ProgramEntry& solar = system.entries[4];
    EXPECT_FALSE(solar.enabled);
    EXPECT_EQ(solar.visual, "GL");
    EXPECT_EQ(solar.name, "Solar (tiny)");
    EXPECT_EQ(solar.command, "glplanet --root --scale 0.1");
    EXPECT_TRUE(system.entries[0].enabled);
    EXPECT_EQ(system.entries[0].visual, "");
    EXPECT_EQ(system.entries[0].command, "maze --root");
    EXPECT_FALSE(system.entries[3].enabled);
    EXPECT_EQ(system.entries[3].visual, "");
    // The app-defaults key is not the user's.
    EXPECT_FALSE(FindPrograms(kSystem, ResourceSyntax::UserFile).found);

    struct Case {
        const char* text;
        std::vector<std::string> commands;
    };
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
    for (const char* yes : {"vitrelle --root", "/usr/libexec/xscreensaver/vitrelle -root", "vitrelle", "vitrelle\t--root"})
        EXPECT_TRUE(IsVitrelleCommand(yes)) << yes;
    for (const char* no : {"vitrelle-render --root", "xvitrelle --root", "maze --root vitrelle", "Vitrelle --root", ""})
        EXPECT_FALSE(IsVitrelleCommand(no)) << no;
}

TEST(XScreenSaverProgramsTest, NewUserGetsTheSystemListAndThenVitrelle) {
    const std::string system = kSystem;
    const AddResult r = AddVitrelleEntry(nullptr, &system, kCommand);
    ASSERT_EQ(r.outcome, AddOutcome::Added) << r.message;
    EXPECT_EQ(r.systemEntries, 5);
    EXPECT_EQ(r.entryNumber, 6);
    const std::vector<ProgramEntry> entries = FindPrograms(r.text, ResourceSyntax::UserFile).entries;
    const std::vector<ProgramEntry> listed = FindPrograms(system, ResourceSyntax::AppDefaults).entries;
    ASSERT_EQ(entries.size(), 6u);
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
    EXPECT_EQ(r.entryNumber, 6);
    EXPECT_EQ(Commands(r.text), (std::vector<std::string>{"Maze --root", "superquadrics --root",
                                                          "glplanet --root --scale 0.1", "attraction --root",
                                                          "noseguy --root", kCommand}));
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        const AddResult r = AddVitrelleEntry(c.user.empty() ? nullptr : &c.user, &c.system, kCommand);
        EXPECT_EQ(r.outcome, AddOutcome::AlreadyThere);
        EXPECT_EQ(r.entryNumber, c.number);
    }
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
        std::vector<std::string> expected = c.commands;
        expected.push_back(kCommand);
        EXPECT_EQ(Commands(r.text), expected);
        EXPECT_EQ(r.entryNumber, int(expected.size()));
        if (c.prefixKept) {
            EXPECT_EQ(r.text.rfind(c.user, 0), 0u) << r.text;
        }
        // Every old line is still there, in order; one of them (the
        // resource's last) may go on after its old text.
        const std::vector<std::string> before = Lines(c.user), after = Lines(r.text);
        size_t at = 0;
        int extended = 0;
        for (const std::string& line : before) {
            while (at < after.size() && after[at] != line && after[at].rfind(line, 0) != 0) ++at;
            ASSERT_LT(at, after.size()) << "lost: " << line << "\n" << r.text;
            if (after[at] != line) ++extended;
            ++at;
        }
        EXPECT_LE(extended, 1) << r.text;
        const AddResult again = AddVitrelleEntry(&r.text, sys, kCommand);
        EXPECT_EQ(again.outcome, AddOutcome::AlreadyThere);
    }
}

TEST(XScreenSaverProgramsTest, RefusesAListItCannotExtendSafely) {
    // The resource's last line ends in a lone backslash at the end of the
    // file: any continuation would change what the backslash means.
    const std::string user = "lock: True\nprograms: maze -root \\";
    const AddResult r = AddVitrelleEntry(&user, nullptr, kCommand);
    EXPECT_EQ(r.outcome, AddOutcome::Unusable);
    EXPECT_FALSE(r.message.empty());
    EXPECT_TRUE(r.text.empty());
}

}  // namespace
}  // namespace vitrelle::platform
