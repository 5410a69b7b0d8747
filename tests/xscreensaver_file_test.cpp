// The user's ~/.xscreensaver on disk: adding the Vitrelle entry by atomic
// replacement, hostile files left alone, and the command the daemon is to
// run, in a temporary folder per test.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/hostile_files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xscreensaver_texts.h"
#include "xscreensaver/xscreensaver_file.h"

namespace vitrelle::xscreensaver {
namespace {

using test::ReadFile;
using test::WriteFile;
using test::xscreensaver::Commands;
using test::xscreensaver::kCommand;
using test::xscreensaver::kSystem;
using test::xscreensaver::kUser;

// Runs AddToXScreenSaver on a user file and a system list in a scratch folder, then checks the
// return code, the message, the file's bytes and metadata, and the folder's entries, where a
// leftover temporary file would show. SetUp writes only the system list, so a test starts without
// a user file and makes the kind it needs. The last test turns to DaemonCommandForSelf and changes
// PATH for the whole process while it runs.
class XScreenSaverFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.empty());
        WriteFile(system_, kSystem);
    }
    void TearDown() override { EXPECT_TRUE(temp_.Remove()); }

    std::vector<std::string> Entries() const { return test::FolderEntries(dir_); }
    int Add(std::string* message) { return AddToXScreenSaver(user_, system_, kCommand, message); }

    // Members are initialised in this order: dir_ reads temp_, and both file paths read dir_, so
    // the order must stay.
    test::TempDir temp_{"xss"};
    const std::string dir_ = temp_.path();
    const std::string user_ = dir_ + "/.xscreensaver";
    const std::string system_ = dir_ + "/XScreenSaver";
};

TEST_F(XScreenSaverFileTest, MakesTheFileThenFindsTheEntryThere) {
    // A fixed umask keeps the 0644 expected below independent of the shell that starts the tests:
    // 0666 without the bits of 022 is 0644.
    const mode_t mask = umask(022);
    std::string message;
    // EXPECT and not ASSERT, so that the umask is restored even when this fails.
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
    // Differs from the 0644 of a new file, so a replacement that lost the old mode would show.
    ASSERT_EQ(chmod(real.c_str(), 0600), 0);
    ASSERT_EQ(symlink(real.c_str(), user_.c_str()), 0);
    struct stat before;
    ASSERT_EQ(stat(real.c_str(), &before), 0);
    std::string message;
    ASSERT_EQ(Add(&message), 0) << message;
    struct stat link, after;
    // lstat looks at the link itself: renaming a new file over it would have left a regular file
    // here.
    ASSERT_EQ(lstat(user_.c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    ASSERT_EQ(stat(real.c_str(), &after), 0);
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
             WriteFile(p, test::OverTheCap("programs: maze\n", kMaxResourceFileBytes, '#'));
             return true;
         }},
        {"garbage with NUL bytes",
         [](const std::string& p) {
             // The length is explicit because a plain C string would end at the NUL: 15 characters
             // of text and the bytes 0, 1 and 0xff make 18.
             WriteFile(p, std::string("programs: maze\n\0\x01\xff", 18));
             return true;
         }},
    };
    for (const test::HostileEntry& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(c.make(user_));
        struct stat before;
        // lstat describes the entry itself; stat would fail on the dangling link and the loop, and
        // would report the device behind a link.
        ASSERT_EQ(lstat(user_.c_str(), &before), 0);
        // Only regular files are read: opening a FIFO for reading would wait for a writer.
        const std::string bytes = S_ISREG(before.st_mode) ? ReadFile(user_) : "";
        std::string message;
        EXPECT_EQ(Add(&message), 1);
        EXPECT_NE(message.find("not changed"), std::string::npos) << message;
        struct stat after;
        ASSERT_EQ(lstat(user_.c_str(), &after), 0);
        // Putting a new file with equal bytes in its place would still change the inode number.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        if (S_ISREG(before.st_mode)) {
            EXPECT_EQ(ReadFile(user_), bytes);
        }
        EXPECT_EQ(Entries(), (std::vector<std::string>{".xscreensaver", "XScreenSaver"}));
        // Clears the name for the next case, whatever kind of entry it holds; a link is removed,
        // not its target.
        EXPECT_EQ(std::system(("rm -rf '" + user_ + "'").c_str()), 0);
    }
}

TEST_F(XScreenSaverFileTest, WritesNothingWithoutTheSystemListOrAFolder) {
    std::string message;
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
    // readlink adds no terminator, so one byte of the buffer is kept free for it.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    ASSERT_GT(length, 0);
    self[length] = '\0';
    const std::string full = std::string(self) + " --root";
    // A vitrelle in the daemon's own folder comes first, whatever PATH says.
    const bool hacksDirHasOne = access((std::string(kXScreenSaverHacksDir) + "/vitrelle").c_str(), X_OK) == 0;
    const std::string mine = dir_ + "/mine", other = dir_ + "/other";
    ASSERT_EQ(mkdir(mine.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(other.c_str(), 0755), 0);
    ASSERT_EQ(symlink(self, (mine + "/vitrelle").c_str()), 0);
    WriteFile(other + "/vitrelle", "#!/bin/sh\n");
    ASSERT_EQ(chmod((other + "/vitrelle").c_str(), 0755), 0);

    const char* saved = std::getenv("PATH");
    const std::string oldPath = saved != nullptr ? saved : "";
    struct Case {
        std::string path;
        std::string command;
    };
    // With mine first, the search meets the link to this program, so the bare name will do. With
    // other first it meets the script, and with none it finds nothing, so both need the full path.
    const Case cases[] = {
        {mine + ":" + other, hacksDirHasOne ? full : "vitrelle --root"},
        {other + ":" + mine, full},
        {dir_ + "/none", full},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        setenv("PATH", c.path.c_str(), 1);
        std::string message;
        // EXPECT lets the loop finish, so PATH is put back even after a mismatch.
        EXPECT_EQ(DaemonCommandForSelf(&message), c.command) << message;
    }
    setenv("PATH", oldPath.c_str(), 1);
}

}  // namespace
}  // namespace vitrelle::xscreensaver
