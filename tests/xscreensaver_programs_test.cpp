// The daemon's `programs:` list: reading it from text fixtures as the daemon
// does, adding the Vitrelle entry with every other byte kept, and the file
// step (atomic replacement, hostile files) in a temporary folder per test.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/hostile_files.h"
#include "tests/support/temp_dir.h"
#include "xscreensaver/xscreensaver_programs.h"

namespace vitrelle::platform {
namespace {

using test::ReadFile;
using test::WriteFile;

// A system list in the app-defaults file's own layout.
const char* const kSystem =
    "! XScreenSaver app-defaults\n"
    "*mode:\t\t\trandom\n"
    "*programs:\t\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
    "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
    "\t\t\t\tattraction --root\t\t\t    \\n\\\n"
    "-\t\t\t\tnoseguy --root\t\t\t\t    \\n\\\n"
    "- GL:\t\"Solar (tiny)\"\tglplanet --root --scale 0.1   \\n\\\n"
    "\n"
    "*timeout:\t\t0:10:00\n";

// A user's file as the daemon writes it, with comments and settings of the
// user's own; its list lacks attraction and noseguy, and names Maze in
// another case.
const char* const kUser =
    "# XScreenSaver Preferences File\n"
    "# Written by xscreensaver-settings 6.06 for someone.\n"
    "\n"
    "timeout:\t0:07:00\n"
    "lock:\t\tTrue\n"
    "! my own note\n"
    "imageDirectory:\t/home/someone/Pictures\n"
    "\n"
    "mode:\t\tone\n"
    "selected:\t1\n"
    "\n"
    "programs:\t\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tMaze --root\t\t\t\t    \\n\\\n"
    "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
    "  GL:\t\"Solar (tiny)\"\tglplanet --root --scale 0.1   \\n\\\n"
    "\n"
    "\n"
    "pointerHysteresis:\t10\n";

const char* const kCommand = "vitrelle --root";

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

// Reads the text by the rules of a user's file, so a list under the app-defaults key "*programs:"
// is not found here. Enabled flags, visuals and names are dropped and need checks of their own.
std::vector<std::string> Commands(const std::string& text) {
    std::vector<std::string> commands;
    for (const ProgramEntry& e : FindPrograms(text, ResourceSyntax::UserFile).entries) commands.push_back(e.command);
    return commands;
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
    // What counts is the first word, up to a blank or tab, and of that the part after its last
    // slash. Options make no difference, nor does having none.
    for (const char* yes : {"vitrelle --root", "/usr/libexec/xscreensaver/vitrelle -root", "vitrelle", "vitrelle\t--root"})
        EXPECT_TRUE(IsVitrelleCommand(yes)) << yes;
    // The name must match whole and in its own case. As an argument of another program it does not
    // count, and an empty command names no program.
    for (const char* no : {"vitrelle-render --root", "xvitrelle --root", "maze --root vitrelle", "Vitrelle --root", ""})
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
    // The command differs from the first call's, so an entry has to be recognised by its program
    // and not by its full text.
    const AddResult second = AddVitrelleEntry(&first.text, &system, "/opt/vitrelle/bin/vitrelle --root");
    EXPECT_EQ(second.outcome, AddOutcome::AlreadyThere);
    EXPECT_EQ(second.entryNumber, first.entryNumber);

    struct Case {
        std::string user;
        std::string system;
        int number;
    };
    // An entry that is switched off, has a path or carries other options still counts as present.
    // In the last case the second programs resource replaces the first, so vitrelle is number 2;
    // counted through both lists it would be 5 + 2 = 7.
    const Case cases[] = {
        {"programs: maze -root\\n\\\n- GL: /usr/libexec/xscreensaver/vitrelle -root\n", kSystem, 2},
        {"programs: GL: vitrelle --root --no-mirrors\n", "", 1},
        {"", std::string(kSystem) + "*programs: maze\\n GL: vitrelle --root\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        // An empty user text in the table stands for a missing file.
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

// --- Files -------------------------------------------------------------------

class XScreenSaverFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An empty dir_ would turn the paths into "/.xscreensaver" and "/XScreenSaver". A fatal
        // failure here makes GoogleTest skip the test body, so nothing is written there.
        ASSERT_FALSE(dir_.empty());
        WriteFile(system_, kSystem);
    }
    void TearDown() override { EXPECT_TRUE(temp_.Remove()); }

    // Listing the whole folder also shows a temporary file left behind, which a look at the user's
    // file alone would miss. The tests expect the names in byte order: '.', then capitals, then
    // small letters.
    std::vector<std::string> Entries() const { return test::FolderEntries(dir_); }
    // The tests expect 0 both for an entry just added and for one already there, and 1 when the
    // file is left alone.
    int Add(std::string* message) { return AddToXScreenSaver(user_, system_, kCommand, message); }

    // The order of these members matters: they are initialised from top to bottom, dir_ from temp_
    // and both paths from dir_.
    test::TempDir temp_{"xss"};
    const std::string dir_ = temp_.path();
    const std::string user_ = dir_ + "/.xscreensaver";
    const std::string system_ = dir_ + "/XScreenSaver";
};

TEST_F(XScreenSaverFileTest, MakesTheFileThenFindsTheEntryThere) {
    // Under mask 022 a file asked for with 0666 gets 0644, whatever mask the tests are started
    // with. The mask belongs to the whole process, so an EXPECT and not an ASSERT stands before it
    // is put back: a failing Add must not leave it changed.
    const mode_t mask = umask(022);
    std::string message;
    EXPECT_EQ(Add(&message), 0);
    umask(mask);
    EXPECT_NE(message.find("Vitrelle screen saver"), std::string::npos) << message;
    EXPECT_NE(message.find("xscreensaver-settings"), std::string::npos) << message;
    struct stat info;
    ASSERT_EQ(stat(user_.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    const std::string made = ReadFile(user_);
    EXPECT_EQ(Commands(made).size(), 6u);
    EXPECT_EQ(Entries(), (std::vector<std::string>{".xscreensaver", "XScreenSaver"}));

    EXPECT_EQ(Add(&message), 0);
    EXPECT_NE(message.find("already"), std::string::npos) << message;
    EXPECT_EQ(ReadFile(user_), made);
}

TEST_F(XScreenSaverFileTest, KeepsTheModeFollowsALinkAndMovesTheModificationTime) {
    const std::string real = dir_ + "/dotfiles-xscreensaver";
    WriteFile(real, kUser);
    ASSERT_EQ(chmod(real.c_str(), 0600), 0);
    ASSERT_EQ(symlink(real.c_str(), user_.c_str()), 0);
    struct stat before;
    ASSERT_EQ(stat(real.c_str(), &before), 0);
    std::string message;
    ASSERT_EQ(Add(&message), 0) << message;
    struct stat link, after;
    // lstat looks at the link itself, while stat is asked about the target. Renaming a new file
    // over the link would make it a regular file and leave the target with the old list.
    ASSERT_EQ(lstat(user_.c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    ASSERT_EQ(stat(real.c_str(), &after), 0);
    // 07777 takes in the set-id and sticky bits besides the permissions. The old file's 0600 has
    // to be carried over; a file made afresh with 0666 under mask 022 would be readable by others.
    EXPECT_EQ(after.st_mode & 07777, 0600u);
    // Written within the same second as the old file: the daemon, which
    // compares whole seconds, still sees a change.
    EXPECT_NE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(Commands(ReadFile(real)).back(), kCommand);
    EXPECT_EQ(Entries(), (std::vector<std::string>{".xscreensaver", "XScreenSaver", "dotfiles-xscreensaver"}));
}

TEST_F(XScreenSaverFileTest, LeavesHostileFilesAsTheyAre) {
    const test::HostileEntry cases[] = {
        {"FIFO", &test::MakeFifo},
        {"directory", &test::MakeDirectory},
        {"link to nothing", &test::MakeDanglingLink},
        {"link loop", &test::MakeLoopingLink},
        {"link to a device", &test::MakeDeviceLink},
        {"larger than 1 MiB",
         [](const std::string& p) {
             // The text starts with a usable list, so the size and not the content is what gets it
             // refused.
             WriteFile(p, test::OverTheCap("programs: maze\n", kMaxResourceFileBytes, '#'));
             return true;
         }},
        {"garbage with NUL bytes",
         [](const std::string& p) {
             // The length is given because a bare literal would end at its NUL. "programs: maze"
             // and its newline are 15 bytes, and the three after them make 18.
             WriteFile(p, std::string("programs: maze\n\0\x01\xff", 18));
             return true;
         }},
    };
    for (const test::HostileEntry& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(c.make(user_));
        struct stat before;
        // stat would fail on the dangling and the looping link; lstat describes the link itself.
        ASSERT_EQ(lstat(user_.c_str(), &before), 0);
        // Only a regular file is read: opening a FIFO that has no writer would block the test.
        const std::string bytes = S_ISREG(before.st_mode) ? ReadFile(user_) : "";
        std::string message;
        EXPECT_EQ(Add(&message), 1);
        EXPECT_NE(message.find("not changed"), std::string::npos) << message;
        struct stat after;
        ASSERT_EQ(lstat(user_.c_str(), &after), 0);
        // The same inode shows that the entry was left in place. A replacement by rename would
        // bring another inode, even with equal bytes and mode.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        if (S_ISREG(before.st_mode)) {
            EXPECT_EQ(ReadFile(user_), bytes);
        }
        EXPECT_EQ(Entries(), (std::vector<std::string>{".xscreensaver", "XScreenSaver"}));
        // rm -rf removes a directory as well as a file, and a link without following it, so the
        // next case can be made at the same path.
        EXPECT_EQ(std::system(("rm -rf '" + user_ + "'").c_str()), 0);
    }
}

TEST_F(XScreenSaverFileTest, WritesNothingWithoutTheSystemListOrAFolder) {
    std::string message;
    // There is no user file here, so without a readable system list there is nothing to start
    // from. The second call has the list but no folder to put the file in.
    EXPECT_EQ(AddToXScreenSaver(user_, dir_ + "/no-such-defaults", kCommand, &message), 1);
    EXPECT_NE(message.find("cannot be read"), std::string::npos) << message;
    EXPECT_EQ(AddToXScreenSaver(dir_ + "/no-such-home/.xscreensaver", system_, kCommand, &message), 1);
    EXPECT_NE(message.find("not changed"), std::string::npos) << message;
    EXPECT_EQ(Entries(), (std::vector<std::string>{"XScreenSaver"}));
}

// The command names the program by its name only when the daemon, looking
// in its own folder and then on PATH, would find this very program.
TEST_F(XScreenSaverFileTest, NamesThisProgramAsTheDaemonWouldFindIt) {
    char self[4096];
    // readlink adds no NUL, so one byte is kept free for it. The check for a length above 0 also
    // keeps a failure's -1 from being used as an index.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    ASSERT_GT(length, 0);
    self[length] = '\0';
    const std::string full = std::string(self) + " --root";
    // A vitrelle in the daemon's own folder comes first, whatever PATH says.
    const bool hacksDirHasOne = access((std::string(kXScreenSaverHacksDir) + "/vitrelle").c_str(), X_OK) == 0;
    const std::string mine = dir_ + "/mine", other = dir_ + "/other";
    ASSERT_EQ(mkdir(mine.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(other.c_str(), 0755), 0);
    // One folder holds a link named vitrelle to the running test program, the other a different
    // executable of that name. Which of them a search finds depends on the order of the folders in
    // PATH.
    ASSERT_EQ(symlink(self, (mine + "/vitrelle").c_str()), 0);
    WriteFile(other + "/vitrelle", "#!/bin/sh\n");
    ASSERT_EQ(chmod((other + "/vitrelle").c_str(), 0755), 0);

    const char* saved = std::getenv("PATH");
    // Copied at once, since setenv may invalidate the pointer that getenv returned.
    const std::string oldPath = saved != nullptr ? saved : "";
    struct Case {
        std::string path;
        std::string command;
    };
    // The short name is enough only where it leads to this program. With the other folder first it
    // would lead to a different one, and in the last case PATH has no vitrelle at all, so both
    // expect the full path.
    const Case cases[] = {
        {mine + ":" + other, hacksDirHasOne ? full : "vitrelle --root"},
        {other + ":" + mine, full},
        {dir_ + "/none", full},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // This changes the environment of the whole process. The loop has no ASSERT that could
        // leave it early, so the old PATH is put back after it.
        setenv("PATH", c.path.c_str(), 1);
        std::string message;
        EXPECT_EQ(DaemonCommandForSelf(&message), c.command) << message;
    }
    setenv("PATH", oldPath.c_str(), 1);
}

}  // namespace
}  // namespace vitrelle::platform
