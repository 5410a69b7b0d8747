// The Linux settings store through the shell's own settings code: what
// SaverSettings reads from a registry file of given contents, and what its
// write leaves in the file, each test in a temporary folder of its own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "backends/regfile/registry_file.h"
#include "backends/regfile/registry_text.h"
#include "shell/saver_settings.h"
#include "tests/support/hostile_files.h"
#include "tests/support/registry_fixtures.h"
#include "tests/support/scoped_variable.h"
#include "tests/support/temp_dir.h"

namespace vitrelle {
namespace {

using regfile::RegistryFile;
using shell::RegistryKey;
using shell::SaverSettings;
using test::AsUnprivileged;
using test::FolderEntries;
using test::kDefaults;
using test::kHeader;
using test::kOwn;
using test::kSystem;
using test::ReadCase;
using test::ReadCases;
using test::ReadFile;
using test::ToCrlf;
using test::Utf16;
using test::Utf16Units;
using test::Values;
using test::WriteFile;

// The shell's start-up reads, in its order, from a fresh store on the path.
Values ReadSettings(const std::string& path) {
    // The store is built anew for this call, so the values come from what the path holds now and
    // not from a store that an earlier step of the test used.
    RegistryFile registry(path);
    SaverSettings settings;
    // Set to 1 beforehand so that the 0 expected below shows that the two reads changed it; a
    // field that merely started at 0 would prove nothing.
    settings.checkingPassword = 1;
    settings.ReadSystemSettings(registry);
    settings.ReadOwnSettings(registry);
    EXPECT_EQ(settings.checkingPassword, 0);
    // The values are filled in by position, so their order has to follow the declaration of
    // Values.
    return {settings.passwordDelay, settings.mouseThreshold, settings.useMirrors, settings.scopeTypes};
}

// The dialog's OK: the own options written through a fresh store. True when
// they were stored; otherwise *error says why.
bool WriteSettings(const std::string& path, int32_t useMirrors, uint32_t scopeTypes, std::string* error = nullptr) {
    // Of the settings, just the two own options are set here. The password delay and mouse
    // threshold belong to the system key, and the file contents expected further down show that
    // this write adds neither. A null error pointer is passed on as it is, for tests that judge
    // the outcome by the file alone.
    RegistryFile registry(path);
    SaverSettings settings;
    settings.useMirrors = useMirrors;
    settings.scopeTypes = scopeTypes;
    return settings.WriteOwnSettings(registry, error);
}

// Whether the text holds the part.
bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Fixture for the tests below that need a file. googletest builds a new fixture object for each
// test, so no registry file carries over from one test to the next. The path is named but nothing
// is created there: a test that writes no file starts with a missing one.
class TempFolder : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running. With an empty folder name, path_
    // would be "/registry.reg", and the test would work in the root directory.
    void SetUp() override { ASSERT_FALSE(folder_.empty()); }

    const test::TempDir temp_{"registry"};
    // Members are initialised in the order of their declaration: temp_ has to stand before
    // folder_, and folder_ before path_, because each is computed from the one above it.
    const std::string folder_ = temp_.path();
    const std::string path_ = folder_ + "/registry.reg";
};

// ---------------------------------------------------------------------------
// Reading: a table over file contents.

class RegistryFileReads : public TempFolder, public ::testing::WithParamInterface<ReadCase> {};

// Runs once per row of ReadCases(). A row may have no contents; then no file is written and the
// row tells what a missing file gives. The last check compares the bytes, since a read must not
// tidy up or complete the file.
TEST_P(RegistryFileReads, GiveTheSettings) {
    const ReadCase& c = GetParam();
    if (c.contents) WriteFile(path_, *c.contents);
    const Values got = ReadSettings(path_);
    EXPECT_EQ(got.passwordDelay, c.expected.passwordDelay);
    EXPECT_EQ(got.mouseThreshold, c.expected.mouseThreshold);
    EXPECT_EQ(got.useMirrors, c.expected.useMirrors);
    EXPECT_EQ(got.scopeTypes, c.expected.scopeTypes);
    if (c.contents) {
        EXPECT_EQ(ReadFile(path_), *c.contents) << "reading changed the file";
    }
}

// The row's label becomes part of the test name. googletest accepts just letters, digits and
// underscores there and wants the names distinct, so a new row needs a label that fits.
INSTANTIATE_TEST_SUITE_P(Contents, RegistryFileReads, ::testing::ValuesIn(ReadCases()),
                         [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------
// Paths that are not regular files, and files too big: never read, never
// blocking, never rewritten.

using RegistryFileRefuses = TempFolder;

// Opening a FIFO for reading normally waits for a writer, and here none ever comes. The read has
// to fall back to the defaults 15, 50, 1 and 7, and the write has to leave the FIFO in place
// instead of putting a regular file there.
TEST_F(RegistryFileRefuses, AFifoWithoutHanging) {
    ASSERT_TRUE(test::MakeFifo(path_));
    alarm(20);  // a blocking open or read would end the test program here
    const Values got = ReadSettings(path_);
    WriteSettings(path_, 0, 1);
    // Cancels the pending alarm. Left running, it would end the whole test program during some
    // later test.
    alarm(0);
    EXPECT_EQ(got.passwordDelay, 15u);
    EXPECT_EQ(got.mouseThreshold, 50);
    EXPECT_EQ(got.useMirrors, 1);
    EXPECT_EQ(got.scopeTypes, 7u);
    struct stat info;
    ASSERT_EQ(lstat(path_.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(FolderEntries(folder_), std::vector<std::string>{"registry.reg"});
}

TEST_F(RegistryFileRefuses, ADirectoryADeviceAndALoop) {
    // The looping link has to stay last: the lstat after the loop looks at what the final case
    // left behind and expects a symbolic link.
    const test::HostileEntry cases[] = {
        {"directory", &test::MakeDirectory},
        {"link to /dev/zero", &test::MakeDeviceLink},
        {"symlink loop", &test::MakeLoopingLink},
    };
    for (const test::HostileEntry& c : cases) {
        SCOPED_TRACE(c.label);
        // Clears the entry of the case before, so that the next one can be made under the same
        // name. remove_all deletes a symbolic link itself and does not follow it, so /dev/zero is
        // not touched.
        std::filesystem::remove_all(path_);
        ASSERT_TRUE(c.make(path_));
        RegistryFile registry(path_);
        RegistryKey key = 0;
        // Both ways of getting a key must fail. If CreateKey succeeded on such a path, the caller
        // would believe that it had somewhere to store its values.
        EXPECT_FALSE(registry.OpenKey(shell::kOwnKey, &key));
        EXPECT_FALSE(registry.CreateKey(shell::kOwnKey, &key));
        const Values got = ReadSettings(path_);
        EXPECT_EQ(got.scopeTypes, 7u);
        WriteSettings(path_, 0, 1);
        EXPECT_EQ(FolderEntries(folder_), std::vector<std::string>{"registry.reg"});
    }
    struct stat info;
    ASSERT_EQ(lstat(path_.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
}

// The text holds ScopeTypes 1 and is one byte too long. Reading 7, the default, shows that the
// file is ignored as a whole and not read up to the limit; the write must then leave it alone too,
// or the part that was not read would be lost. One byte shorter, the same text gives 1, so the
// limit itself is still allowed.
TEST_F(RegistryFileRefuses, AFileOverTheCap) {
    std::string big =
        test::OverTheCap(kHeader + "\n" + kOwn + "\"ScopeTypes\"=dword:00000001\n", RegistryFile::kMaxFileBytes, ';');
    WriteFile(path_, big);
    EXPECT_EQ(ReadSettings(path_).scopeTypes, 7u);
    WriteSettings(path_, 0, 2);
    EXPECT_EQ(ReadFile(path_), big);

    // Exactly at the cap it is read.
    big.pop_back();
    WriteFile(path_, big);
    EXPECT_EQ(ReadSettings(path_).scopeTypes, 1u);
}

// What makes this file unacceptable is its first line, which ends in 5.0 instead of 5.00. The
// stray line alone would not do it: kRichFile below has a line that is not understood as well,
// under a good header, and is still read and written.
TEST_F(RegistryFileRefuses, AMalformedFileStaysByteIdentical) {
    const std::string malformed = "Windows Registry Editor Version 5.0\r\n\r\n" + ToCrlf(kOwn) +
                                  "\"ScopeTypes\"=dword:00000001\r\nstray text\r\n";
    WriteFile(path_, malformed);
    RegistryFile registry(path_);
    RegistryKey key = 0;
    EXPECT_FALSE(registry.OpenKey(shell::kOwnKey, &key));
    EXPECT_FALSE(registry.CreateKey(shell::kOwnKey, &key));
    WriteSettings(path_, 0, 2);
    EXPECT_EQ(ReadFile(path_), malformed);
    EXPECT_EQ(FolderEntries(folder_), std::vector<std::string>{"registry.reg"});
}

// Mode 0 does not stop root, so the store is used as an unprivileged user. The callback gives its
// verdict as its return value; the result of the write is not looked at here, since the comparison
// of the contents at the end shows that nothing was stored.
TEST_F(RegistryFileRefuses, AnUnreadableFile) {
    const std::string contents = kHeader + "\n" + kOwn + "\"ScopeTypes\"=dword:00000001\n";
    WriteFile(path_, contents);
    ASSERT_EQ(chmod(path_.c_str(), 0), 0);
    EXPECT_TRUE(AsUnprivileged({folder_, path_}, [&] {
        if (ReadSettings(path_).scopeTypes != 7u) return false;
        WriteSettings(path_, 0, 2);
        return true;
    }));
    // The mode has to come back first, or ReadFile could not open the file when the tests run as
    // an ordinary user.
    ASSERT_EQ(chmod(path_.c_str(), 0600), 0);
    EXPECT_EQ(ReadFile(path_), contents);
}

// ---------------------------------------------------------------------------
// Writing.

using RegistryFileWrites = TempFolder;

// A file the user has edited by hand: comments, other keys, odd lines,
// strings and binary values, a value of ours in another spelling, no
// ScopeTypes yet, and a blank line after our section.
const std::string kRichFile =
    "Windows Registry Editor Version 5.00\n"
    "; settings for the screen saver, edited by hand\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers]\n"
    "\"Password Delay\"=dword:0000003C\n"
    "\"Mouse Threshold\"=dword:ffffffd8\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Ostrel\\Gleamwork]\n"
    "\"Title\"=\"A \\\"kaleidoscope\\\" in C:\\\\Photos\"\n"
    "\"usemirrors\"=hex:01,00,00,00\n"
    "this line is not understood\n"
    "\"Blob\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\\n"
    "  16,17,18,19\n"
    "; trailing comment\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Ostrel\\Gleamwork\\Photos]\n"
    "\"Folder\"=hex(2):43,00,3a,00,00,00\n"
    "\"Big\"=hex(b):01,02,03,04,05,06,07,08\n"
    "\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Ostrel\\Gleamwork]\n"
    "\"ScopeTypes\"=dword:00000001\n"
    "@=\"default\"\n";

// The text with `from`, which stands in it exactly once, replaced by `to`.
std::string ReplaceOnce(std::string text, const std::string& from, const std::string& to) {
    // The second search starts one character after the first hit, so even an overlapping repeat
    // counts as a duplicate. The function runs while kRichFileWritten is initialised, before main;
    // a throw there ends the program at once, so an edit of kRichFile that no longer fits cannot
    // pass unnoticed.
    const size_t at = text.find(from);
    if (at == std::string::npos || text.find(from, at + 1) != std::string::npos) {
        throw std::logic_error("not exactly once in the text: " + from);
    }
    return text.replace(at, from.size(), to);
}

// The same with UseMirrors rewritten in place (in the file's spelling) and
// ScopeTypes added after the last non-blank, non-comment line of the section.
const std::string kRichFileWritten =
    ReplaceOnce(ReplaceOnce(kRichFile, "\"usemirrors\"=hex:01,00,00,00\n", "\"usemirrors\"=dword:00000000\n"),
                "; trailing comment\n", "\"ScopeTypes\"=dword:0000000d\n; trailing comment\n");

// The write may change one line and add one. The comments, the unknown line, the multi-line value,
// the sub-key and the section of the other root key must come through byte for byte.
TEST_F(RegistryFileWrites, KeepEveryOtherByte) {
    WriteFile(path_, kRichFile);
    // 0644 is chosen because it differs from the 0600 that a newly made file gets, so the mode
    // check below can tell a kept mode from a fresh one.
    ASSERT_EQ(chmod(path_.c_str(), 0644), 0);
    WriteSettings(path_, 0, 13);
    EXPECT_EQ(ReadFile(path_), kRichFileWritten);
    const Values got = ReadSettings(path_);
    // The numbers follow from the text: 0x3C is 60, and 0xffffffd8 read as a signed 32-bit number
    // is -40. ScopeTypes 13 is the value just written under the user's key; the 1 under
    // HKEY_LOCAL_MACHINE has no influence.
    EXPECT_EQ(got.passwordDelay, 60u);
    EXPECT_EQ(got.mouseThreshold, -40);
    EXPECT_EQ(got.useMirrors, 0);
    EXPECT_EQ(got.scopeTypes, 13u);
    struct stat info;
    ASSERT_EQ(stat(path_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u) << "the old file's mode is kept";
    EXPECT_EQ(FolderEntries(folder_), std::vector<std::string>{"registry.reg"});

    // The other values of the key are still there as they were.
    RegistryFile registry(path_);
    RegistryKey key = 0;
    ASSERT_TRUE(registry.OpenKey(shell::kOwnKey, &key));
    uint8_t blob[32] = {};
    uint32_t size = sizeof(blob);
    ASSERT_TRUE(registry.QueryValue(key, "blob", blob, &size));
    // The value runs over two lines, 00 to 15 on the first and 16 to 19 on the second: 22 + 4 = 26
    // bytes, the last of them 0x19. The lookup by "blob" also shows that the case of a name does
    // not matter.
    EXPECT_EQ(size, 26u);
    EXPECT_EQ(blob[25], 0x19);
    char title[64] = {};
    size = sizeof(title);
    ASSERT_TRUE(registry.QueryValue(key, "Title", reinterpret_cast<uint8_t*>(title), &size));
    EXPECT_EQ(size, std::strlen("A \"kaleidoscope\" in C:\\Photos") + 1);
    EXPECT_STREQ(title, "A \"kaleidoscope\" in C:\\Photos");
    registry.CloseKey(key);
}

TEST_F(RegistryFileWrites, KeepCrlfLineEnds) {
    WriteFile(path_, ToCrlf(kRichFile));
    WriteSettings(path_, 0, 13);
    EXPECT_EQ(ReadFile(path_), ToCrlf(kRichFileWritten));
}

TEST_F(RegistryFileWrites, KeepTheBomAndLfWhenTheHeaderHasLf) {
    // Mixed line ends: the header's decides for new lines, old lines keep theirs.
    const std::string before = "\xEF\xBB\xBFREGEDIT4\n\r\n" + kSystem + "\"Password Delay\"=dword:00000001\r\n";
    WriteFile(path_, before);
    WriteSettings(path_, 1, 7);
    // The file has no section for our key, so one is appended after a blank line with both values
    // in it. The added lines end in LF like the header, although the line right before them ends
    // in CRLF.
    EXPECT_EQ(ReadFile(path_), before + "\n" + kOwn + "\"UseMirrors\"=dword:00000001\n\"ScopeTypes\"=dword:00000007\n");
}

TEST_F(RegistryFileWrites, AppendToAFileWithoutFinalLineEnd) {
    const std::string before = kHeader + "\n" + kOwn + "\"ScopeTypes\"=dword:00000001";
    WriteFile(path_, before);
    WriteSettings(path_, 0, 1);
    // The unfinished last line first gets its line end; without it the new value would be glued to
    // the old one. ScopeTypes is already 1, so its line stays and only UseMirrors is added.
    EXPECT_EQ(ReadFile(path_), kHeader + "\n" + kOwn + "\"ScopeTypes\"=dword:00000001\n\"UseMirrors\"=dword:00000000\n");
}

TEST_F(RegistryFileWrites, RewriteTheLastOfDuplicatesAndADeletion) {
    // The same key appears as two sections, and for a reader the later entry counts. The write
    // must therefore change the second section: new values in the first would still be overruled
    // by the old ones below. The deletion mark "=-" is turned into an ordinary value in its place.
    const std::string before = kHeader + "\n" + kOwn + "\"UseMirrors\"=dword:00000001\n\"ScopeTypes\"=dword:00000001\n\n" +
                               kOwn + "\"ScopeTypes\"=dword:00000002\n\"UseMirrors\"=-\n";
    WriteFile(path_, before);
    WriteSettings(path_, 0, 5);
    EXPECT_EQ(ReadFile(path_), kHeader + "\n" + kOwn + "\"UseMirrors\"=dword:00000001\n\"ScopeTypes\"=dword:00000001\n\n" +
                                    kOwn + "\"ScopeTypes\"=dword:00000005\n\"UseMirrors\"=dword:00000000\n");
    const Values got = ReadSettings(path_);
    EXPECT_EQ(got.useMirrors, 0);
    EXPECT_EQ(got.scopeTypes, 5u);
}

TEST_F(RegistryFileWrites, ReplaceAMultiLineValueByOneLine) {
    // One value spread over two lines, the first of them ending in CRLF in a file whose header
    // ends in LF. Both lines have to go; if the second stayed, its bytes would stand alone as a
    // line without meaning. The replacement takes the header's LF.
    const std::string before = kHeader + "\n" + kOwn + "\"ScopeTypes\"=hex(b):01,00,00,00,\\\r\n  00,00,00,00\n\"X\"=\"y\"\n";
    WriteFile(path_, before);
    WriteSettings(path_, 1, 3);
    EXPECT_EQ(ReadFile(path_), kHeader + "\n" + kOwn + "\"ScopeTypes\"=dword:00000003\n\"X\"=\"y\"\n" +
                                    "\"UseMirrors\"=dword:00000001\n");
}

// Two levels of folders are missing, and both must be made for the owner alone (0700), the file
// likewise (0600). The password delay reads as its default of 15, because the write stores just
// the own options.
TEST_F(RegistryFileWrites, IntoAMissingFileAndFolders) {
    const std::string folder = folder_ + "/config/vitrelle";
    const std::string path = folder + "/registry.reg";
    WriteSettings(path, 0, 4);
    EXPECT_EQ(ReadFile(path), kHeader + "\n" + kOwn + "\"UseMirrors\"=dword:00000000\n\"ScopeTypes\"=dword:00000004\n");
    struct stat info;
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((folder_ + "/config").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"registry.reg"});
    const Values got = ReadSettings(path);
    EXPECT_EQ(got.useMirrors, 0);
    EXPECT_EQ(got.scopeTypes, 4u);
    EXPECT_EQ(got.passwordDelay, 15u);
}

TEST_F(RegistryFileWrites, IntoAnEmptyFile) {
    WriteFile(path_, "");
    WriteSettings(path_, 1, 7);
    // An empty file is treated like a missing one and gets a header. That differs from a file with
    // text but no valid header, which is refused.
    EXPECT_EQ(ReadFile(path_), kHeader + "\n" + kOwn + "\"UseMirrors\"=dword:00000001\n\"ScopeTypes\"=dword:00000007\n");
}

// The first call does write, although 1 and 7 are also the defaults, because the file does not
// exist yet. A write that replaces the file puts a new inode under the name, so an equal inode
// number shows that the second call left the file alone.
TEST_F(RegistryFileWrites, NothingWhenNothingChanges) {
    WriteSettings(path_, 1, 7);
    struct stat before;
    ASSERT_EQ(stat(path_.c_str(), &before), 0);
    WriteSettings(path_, 1, 7);
    struct stat after;
    ASSERT_EQ(stat(path_.c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino) << "the file was replaced although nothing changed";
}

// A key without values has to leave its section line in the file, or it would be gone for the next
// store that reads it.
TEST_F(RegistryFileWrites, CreateKeyAloneMakesTheSection) {
    WriteFile(path_, kHeader);
    {
        RegistryFile registry(path_);
        RegistryKey key = 0;
        ASSERT_TRUE(registry.CreateKey("Software\\Ostrel\\Gleamwork\\Empty", &key));
        registry.CloseKey(key);
        // The parents exist through it.
        ASSERT_TRUE(registry.OpenKey("software\\ostrel", &key));
        registry.CloseKey(key);
        // "Gleam" is the beginning of "Gleamwork" but not a whole part of the path. A comparison
        // by text prefix alone would wrongly find a key here.
        EXPECT_FALSE(registry.OpenKey("Software\\Ostrel\\Gleam", &key));
    }
    EXPECT_EQ(ReadFile(path_), kHeader + "\n[HKEY_CURRENT_USER\\Software\\Ostrel\\Gleamwork\\Empty]\n");
}

// Two keys are open on one store at once. Changes made through one must not overwrite those made
// through the other, and the sections appear in the order in which the keys were created, a blank
// line between them.
TEST_F(RegistryFileWrites, TwoOpenKeysBothStored) {
    RegistryFile registry(path_);
    RegistryKey own = 0;
    RegistryKey system = 0;
    ASSERT_TRUE(registry.CreateKey(shell::kOwnKey, &own));
    ASSERT_TRUE(registry.CreateKey(shell::kSystemKey, &system));
    EXPECT_NE(own, system);
    EXPECT_TRUE(registry.SetDword(own, "ScopeTypes", 2));
    EXPECT_TRUE(registry.SetDword(system, "Password Delay", 9));
    EXPECT_TRUE(registry.SetDword(own, "SCOPETYPES", 3));  // the same value: the first spelling stays
    registry.CloseKey(own);
    registry.CloseKey(system);
    EXPECT_EQ(ReadFile(path_), kHeader + "\n" + kOwn + "\"ScopeTypes\"=dword:00000003\n\n" + kSystem +
                                    "\"Password Delay\"=dword:00000009\n");
}

// The failure cases must fail for root too, which permission bits do not
// stop: RLIMIT_FSIZE makes every write past the limit fail with EFBIG, the
// same as a full disk, whoever runs the test.
TEST_F(RegistryFileWrites, AFullDiskLosesNothing) {
    // Written before the limit is lowered, since the limit would cut this file short as well.
    WriteFile(path_, kRichFile);
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write call return EFBIG, so the
    // store's own error handling gets its turn.
    void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 64;  // a few lines of the new file, not all of it
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    const bool stored = WriteSettings(path_, 0, 13, &error);
    // The limit holds for the whole process, so it is lifted before any result is reported: output
    // of the tests that goes to a file would run into it too.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(stored) << "a failed write was reported as stored";
    EXPECT_TRUE(Holds(error, path_) && Holds(error, std::strerror(EFBIG))) << error;
    EXPECT_EQ(ReadFile(path_), kRichFile);
    EXPECT_EQ(FolderEntries(folder_), std::vector<std::string>{"registry.reg"}) << "a temporary file was left behind";
}

// The folder's place is taken by a regular file: no folder can be made, for
// root neither; nothing is created and the file stays.
TEST_F(RegistryFileWrites, AFolderThatCannotBeMade) {
    const std::string blocker = folder_ + "/vitrelle";
    WriteFile(blocker, "not a folder\n");
    std::string error;
    EXPECT_FALSE(WriteSettings(blocker + "/registry.reg", 0, 3, &error));
    // The message has to name the blocking path and carry the system's text for ENOTDIR, so that
    // the user learns which part of the path is in the way.
    EXPECT_TRUE(Holds(error, blocker) && Holds(error, std::strerror(ENOTDIR))) << error;
    EXPECT_EQ(ReadFile(blocker), "not a folder\n");
    EXPECT_EQ(FolderEntries(folder_), std::vector<std::string>{"vitrelle"});
    EXPECT_EQ(ReadSettings(blocker + "/registry.reg").scopeTypes, 7u);
}

// A read-only folder: the permission bits stop everyone but root.
TEST_F(RegistryFileWrites, AReadOnlyFolder) {
    WriteFile(path_, kRichFile);
    // 0500 still allows listing and entering the folder, but nothing can be created, renamed or
    // deleted in it, so the new version of the file cannot be put in place.
    ASSERT_EQ(chmod(folder_.c_str(), 0500), 0);
    EXPECT_TRUE(AsUnprivileged({folder_, path_}, [&] {
        std::string error;
        // Reported, naming the file and the cause.
        return !WriteSettings(path_, 0, 13, &error) && Holds(error, path_) && Holds(error, std::strerror(EACCES));
    }));
    // Write permission is needed again before entries of the folder can be deleted.
    ASSERT_EQ(chmod(folder_.c_str(), 0700), 0);
    EXPECT_EQ(ReadFile(path_), kRichFile);
    EXPECT_EQ(FolderEntries(folder_), std::vector<std::string>{"registry.reg"});
}

TEST_F(RegistryFileWrites, ThroughASymlinkToItsTarget) {
    const std::string elsewhere = folder_ + "/dotfiles";
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
    const std::string target = elsewhere + "/registry.reg";
    WriteFile(target, kHeader);
    // The link's target is relative and counts from the folder that holds the link, not from the
    // program's working directory. The store has to resolve it that way to reach the right file.
    ASSERT_EQ(symlink("dotfiles/registry.reg", path_.c_str()), 0);
    WriteSettings(path_, 0, 1);
    struct stat info;
    ASSERT_EQ(lstat(path_.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link was replaced by a file";
    EXPECT_EQ(ReadFile(target), kHeader + "\n" + kOwn + "\"UseMirrors\"=dword:00000000\n\"ScopeTypes\"=dword:00000001\n");
    // Both folders are listed, because a temporary file could have been left beside the link as
    // well as beside its target.
    EXPECT_EQ(FolderEntries(elsewhere), std::vector<std::string>{"registry.reg"});
    EXPECT_EQ(FolderEntries(folder_), (std::vector<std::string>{"dotfiles", "registry.reg"}));
    EXPECT_EQ(ReadSettings(path_).scopeTypes, 1u);
}

// A link to a file that does not exist is not followed to create one: the folder it points into
// must not appear, and the link's name stays the folder's only entry.
TEST_F(RegistryFileWrites, NotThroughADanglingSymlink) {
    ASSERT_EQ(symlink("nowhere/registry.reg", path_.c_str()), 0);
    WriteSettings(path_, 0, 1);
    EXPECT_EQ(FolderEntries(folder_), std::vector<std::string>{"registry.reg"});
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/nowhere"));
}

TEST_F(RegistryFileWrites, KeepUtf16AndCrlf) {
    WriteFile(path_, Utf16(ToCrlf(kRichFile)));
    EXPECT_TRUE(WriteSettings(path_, 0, 13));
    EXPECT_EQ(ReadFile(path_), Utf16(ToCrlf(kRichFileWritten)));
    const Values got = ReadSettings(path_);
    EXPECT_EQ(got.passwordDelay, 60u);
    EXPECT_EQ(got.useMirrors, 0);
    EXPECT_EQ(got.scopeTypes, 13u);
}

// Every code unit comes back as it was, a pair beyond the BMP and lone
// surrogates included; the new section is UTF-16 too.
TEST_F(RegistryFileWrites, KeepEveryUtf16CodeUnit) {
    // The lengths are given explicitly because the second piece starts with a zero byte; taken as
    // a C string it would be empty. The low half stands before the high half on purpose: the other
    // way round the two would form a valid pair.
    const std::string odd = std::string("\x3D\xD8\x08\xDF", 4) +  // U+1F308 as a surrogate pair
                            std::string("\x00\xDC", 2) +          // a lone low surrogate,
                            std::string("\x01\xD8", 2);           // then a lone high one
    const std::string before = Utf16(ToCrlf(kHeader + "; ")) + odd + Utf16Units("\r\n" + ToCrlf(kSystem));
    WriteFile(path_, before);
    EXPECT_TRUE(WriteSettings(path_, 1, 2));
    EXPECT_EQ(ReadFile(path_), before + Utf16Units(ToCrlf("\n" + kOwn + "\"UseMirrors\"=dword:00000001\n" +
                                                            "\"ScopeTypes\"=dword:00000002\n")));
}

// A last line that means nothing keeps meaning nothing when the store
// appends after it: the threshold reads the same before and after OK.
TEST_F(RegistryFileWrites, ACutOffLastLineKeepsItsMeaning) {
    // Each row gives a file whose last line is broken and the exact bytes that the write may add.
    // The appended text must neither repair that line nor become part of it.
    struct Case {
        const char* label;
        std::string before;
        std::string appended;  // what the write adds after `before`
    };
    const std::string own = "\"UseMirrors\"=dword:00000000\n\"ScopeTypes\"=dword:00000003\n";
    // After a trailing backslash the next line counts as part of the value. These rows therefore
    // expect the new section without the usual blank line before it: an empty continuation could
    // complete 0a,00,00,00 and turn the threshold into 10.
    const std::string cutOff = kHeader + "\n" + kSystem + "\"Mouse Threshold\"=hex:0a,00,00,00\\";
    // A CR alone does not end a line here. If the write added just LF, the old CR and the new LF
    // would together make a proper CRLF, and the line would suddenly mean 10. The expected text
    // therefore adds CR and LF even though the file uses LF.
    const std::string loneCr = kHeader + "\n" + kSystem + "\"Mouse Threshold\"=dword:0000000a\r";
    const Case cases[] = {
        {"continuation without a line end", cutOff, "\n" + kOwn + own},
        {"continuation with a line end", cutOff + "\n", kOwn + own},
        {"continuation with a blank after it", cutOff + "  ", "\n" + kOwn + own},
        {"two lines cut off", kHeader + "\n" + kSystem + "\"Mouse Threshold\"=hex:0a,\\\n  00,00,\\", "\n" + kOwn + own},
        {"lone CR", loneCr, "\r\n\n" + kOwn + own},
        {"lone CR, CRLF file", ToCrlf(kHeader + "\n" + kSystem) + "\"Mouse Threshold\"=dword:0000000a\r",
         ToCrlf("\n\n" + kOwn + own)},
        // In the section the values go to: they follow the broken line.
        {"lone CR in our key", kHeader + "\n" + kOwn + "\"Mouse Threshold\"=dword:0000000a\r", "\r\n" + own},
        {"continuation in our key", kHeader + "\n" + kOwn + "\"Mouse Threshold\"=hex:0a,00,00,00\\", "\n" + own},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        WriteFile(path_, c.before);
        // The threshold is read from the system key, so this comparison covers the rows that break
        // a line there. For the two rows that break one in our own key it would notice nothing;
        // the query at the end of the loop is for those.
        const int32_t before = ReadSettings(path_).mouseThreshold;
        EXPECT_TRUE(WriteSettings(path_, 0, 3));
        EXPECT_EQ(ReadFile(path_), c.before + c.appended);
        EXPECT_EQ(ReadSettings(path_).mouseThreshold, before);
        RegistryFile registry(path_);
        RegistryKey key = 0;
        uint32_t size = 4;
        uint8_t data[4];
        if (registry.OpenKey(shell::kOwnKey, &key)) {
            EXPECT_FALSE(registry.QueryValue(key, "Mouse Threshold", data, &size)) << "the broken line gained a meaning";
            registry.CloseKey(key);
        }
    }
}

// ---------------------------------------------------------------------------
// A write that cannot be done is reported with the file and the cause, and
// the file stays as it was.

using RegistryFileFailures = TempFolder;

// For each row a folder is made, the obstacle is put in the place of the file, and a write is
// tried. It must return false with a message that holds both the path and the cause, and leave
// neither a changed file nor a temporary one.
TEST_F(RegistryFileFailures, AreReportedWithTheFileAndTheCause) {
    struct Case {
        const char* label;
        // Prepares the obstacle and returns whether that worked. It gets the folder besides the
        // path because one row has to change the folder's mode too.
        std::function<bool(const std::string& folder, const std::string& path)> make;
        std::string cause;
        bool unprivileged = false;  // the write runs as "nobody" under root
    };
    const std::string contents = kHeader + "\n" + kOwn + "\"ScopeTypes\"=dword:00000001\n";
    // The contents go in before the mode is set: with a mode such as 0400 an ordinary user could
    // no longer write them afterwards.
    auto file = [contents](const std::string& path, mode_t mode) {
        WriteFile(path, contents);
        return chmod(path.c_str(), mode) == 0;
    };
    const std::string big = test::OverTheCap(contents, RegistryFile::kMaxFileBytes, ';');
    const Case cases[] = {
        // Made read-only by its owner, in a writable folder: kept, for root too.
        {"read-only file", [&](const std::string&, const std::string& p) { return file(p, 0400); }, "read-only"},
        {"read-only file, no write bit for anyone", [&](const std::string&, const std::string& p) { return file(p, 0444); },
         "read-only"},
        // The store's own refusals: the dialog must say so.
        {"not a settings file",
         [&](const std::string&, const std::string& p) {
             // A proper section line, but without the header line that has to come first.
             WriteFile(p, "[HKEY_CURRENT_USER\\Software]\n");
             return true;
         },
         "not a settings file"},
        {"too big",
         [&](const std::string&, const std::string& p) {
             WriteFile(p, big);
             return true;
         },
         "larger than 1 MiB"},
        {"FIFO", [](const std::string&, const std::string& p) { return test::MakeFifo(p); }, "not a regular file"},
        {"directory", [](const std::string&, const std::string& p) { return test::MakeDirectory(p); },
         "not a regular file"},
        {"dangling link", [](const std::string&, const std::string& p) { return test::MakeDanglingLink(p); },
         "does not exist"},
        {"looping link", [](const std::string&, const std::string& p) { return test::MakeLoopingLink(p); }, "loops"},
        {"unreadable file", [&](const std::string&, const std::string& p) { return file(p, 0200); },
         std::strerror(EACCES), true},
        // In a sticky folder another user's file cannot be replaced, though
        // a new file can be made beside it.
        {"file that cannot be replaced",
         [&](const std::string& folder, const std::string& p) {
             // The file itself is writable for all and the folder lets anyone add files, but the
             // sticky bit allows only the owner of the file or folder, or root, to rename over or
             // delete it. Mode 0711 on the outer folder lets the unprivileged user pass through to
             // the inner one.
             return file(p, 0666) && chmod(folder.c_str(), 01777) == 0 && chmod(folder_.c_str(), 0711) == 0;
         },
         std::strerror(EPERM), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // c is a reference into the array, so the difference of the addresses is the row's index.
        // Each row thus gets a folder of its own, and modes changed for one do not affect the
        // next.
        const std::string folder = folder_ + "/" + std::to_string(&c - cases);
        const std::string path = folder + "/registry.reg";
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        ASSERT_TRUE(c.make(folder, path));
        struct stat info;
        // lstat does not follow links, so just a real file counts as regular. The contents must
        // not be read otherwise; opening the FIFO, for example, would block.
        const bool regular = lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
        const std::string before = regular ? ReadFile(path) : std::string();
        // The row is recognised by its label, here and once more below; whoever renames it in the
        // table has to change both places. Without root the file would belong to the very user who
        // replaces it, and the sticky bit would not stop the write.
        if (c.unprivileged && geteuid() != 0 && std::string(c.label) == "file that cannot be replaced") {
            std::fprintf(stderr, "note: not root, so no file of another user: \"%s\" is left out\n", c.label);
            continue;
        }
        std::string error;
        bool reported = false;
        if (c.unprivileged) {
            // Only the folder goes to the unprivileged user: the file stays root's.
            const std::vector<std::string> handOver =
                std::string(c.label) == "file that cannot be replaced" ? std::vector<std::string>{}
                                                                      : std::vector<std::string>{folder, path};
            EXPECT_TRUE(AsUnprivileged(handOver, [&] {
                // The message is checked inside the callback, where it is produced, and printed on
                // a mismatch, since just one yes or no comes back from there.
                std::string why;
                const bool ok = !WriteSettings(path, 0, 2, &why) && Holds(why, path) && Holds(why, c.cause);
                if (!ok) std::fprintf(stderr, "reported: %s\n", why.c_str());
                return ok;
            }));
            reported = true;
        } else {
            reported = !WriteSettings(path, 0, 2, &error);
            EXPECT_TRUE(Holds(error, path) && Holds(error, c.cause)) << error;
        }
        EXPECT_TRUE(reported) << "reported as stored";
        // Makes the file readable again for the comparison, after a row such as the one with mode
        // 0200. The result is ignored because a looping or dangling link has nothing whose mode
        // could be changed.
        chmod(path.c_str(), 0600);
        if (regular) {
            EXPECT_EQ(ReadFile(path), before) << "the file was changed";
        }
        EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"registry.reg"});
    }
}

// A file system that is really full (a small tmpfs, which root can mount).
TEST_F(RegistryFileFailures, AFullFileSystem) {
    const std::string mountPoint = folder_ + "/full";
    ASSERT_EQ(mkdir(mountPoint.c_str(), 0700), 0);
    // Without root the mount is not even tried. In both cases the test ends with a note instead of
    // a failure, since the lack of a mount says nothing about the store.
    if (geteuid() != 0 || mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0) {
        std::fprintf(stderr, "note: no tmpfs can be mounted here; AFullDiskLosesNothing covers a full disk\n");
        return;
    }
    const std::string path = mountPoint + "/registry.reg";
    // Has to come before the filler, so that the old file is complete when the space runs out.
    WriteFile(path, kRichFile);
    {
        // Fill what is left.
        const int fd = open((mountPoint + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
        const std::string block(4096, 'x');
        // Writes blocks until one fails, which here means that the file system has no room left.
        // The filler stays in place, so the store finds no space for its new version.
        while (fd >= 0 && write(fd, block.data(), block.size()) > 0) {
        }
        if (fd >= 0) close(fd);
    }
    std::string error;
    EXPECT_FALSE(WriteSettings(path, 0, 13, &error));
    EXPECT_TRUE(Holds(error, path) && Holds(error, std::strerror(ENOSPC))) << error;
    EXPECT_EQ(ReadFile(path), kRichFile);
    EXPECT_EQ(FolderEntries(mountPoint), (std::vector<std::string>{"filler", "registry.reg"}));
    // The checks after the mount are EXPECT and not ASSERT, so a failed one does not skip this
    // line and leave the file system mounted. MNT_DETACH takes it out of the folder tree even if
    // something still uses it.
    umount2(mountPoint.c_str(), MNT_DETACH);
}

// ---------------------------------------------------------------------------
// Temporary files of writers that were killed.

using RegistryFileTemporaries = TempFolder;

// Writers killed at random points leave nothing behind once the next write
// is done, and the file is always whole.
TEST_F(RegistryFileTemporaries, NoneLeftAfterKilledWriters) {
    // Big enough that a write takes a while.
    std::string contents = kRichFile;
    while (contents.size() < 400000) contents += "; padding to make the file take a while to write\n";
    WriteFile(path_, contents);
    // Kills land anywhere in the first few writes of each child.
    const auto start = std::chrono::steady_clock::now();
    // Measures the average time of a write. The values 100, 101 and 102 differ because a write
    // that changes nothing leaves the file alone and would make the average too short.
    for (uint32_t i = 0; i < 3; ++i) ASSERT_TRUE(WriteSettings(path_, 0, 100 + i));
    const auto perWrite = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start) / 3;
    // A fixed seed gives the same sequence of random numbers in every run; the sleeps still vary
    // with the measured time.
    std::mt19937 random(12345);
    int leftAtKill = 0;
    for (int round = 0; round < 120; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child writes until it is killed and never returns into the test program. Both
            // values change from one pass to the next, so the passes do not turn into writes that
            // do nothing.
            for (uint32_t i = 0;; ++i) WriteSettings(path_, int32_t(i & 1), i);
        }
        // Waits between 0 and three average writes. The + 1 makes the upper end reachable and
        // keeps the divisor from being 0 when the measured time rounds down to 0.
        usleep(useconds_t(random() % uint32_t(3 * perWrite.count() + 1)));
        kill(child, SIGKILL);
        int status = 0;
        // Collects the child before the folder is examined. After this it is surely gone, its
        // locks are released, and nothing can change the folder any more.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Counted for the note at the end and not checked: whether a kill hits a moment with a
        // temporary file depends on the timing.
        if (FolderEntries(folder_).size() > 1) ++leftAtKill;
        // The number is new in each round, so reading it back below shows that this write went
        // through and that the file is whole, whatever state the killed child left.
        ASSERT_TRUE(WriteSettings(path_, 1, 1000 + uint32_t(round)));
        ASSERT_EQ(FolderEntries(folder_), std::vector<std::string>{"registry.reg"}) << "round " << round;
        ASSERT_EQ(ReadSettings(path_).scopeTypes, 1000u + uint32_t(round));
    }
    std::fprintf(stderr, "note: %d of 120 kills left a temporary file (%lld us a write), each removed by the next write\n",
                 leftAtKill, (long long)perWrite.count());
}

// A temporary file that a live writer holds is never taken from it; one
// that nobody holds goes, and nothing else in the folder does.
TEST_F(RegistryFileTemporaries, OnlyThoseNoWriterHoldsAreRemoved) {
    WriteFile(path_, kHeader);
    const std::string held = folder_ + "/.registry.reg.Held01";
    const std::string stale = folder_ + "/.registry.reg.Stale1";
    // Near misses of the form that is cleaned up, which is a dot, the file's name, a dot and six
    // letters or digits: seven characters, two characters, another file's name, no leading dot,
    // and a hyphen among the six.
    const std::vector<std::string> others = {".registry.reg.long123", ".registry.reg.ab", ".other.reg.Stale1",
                                             "registry.reg.Stale1", ".registry.reg.St-le1"};
    WriteFile(held, "a writer's\n");
    WriteFile(stale, "a killed writer's\n");
    for (const std::string& name : others) WriteFile(folder_ + "/" + name, "not ours\n");
    // Two pipes keep the processes in step: over the first the child reports that it has the lock,
    // over the second the parent tells it to let go.
    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {  // holds the lock, as a writer does, until told
        const int fd = open(held.c_str(), O_RDWR);
        char byte = flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
        // The read blocks, and the lock is held, until the parent writes a byte. _exit leaves at
        // once, so the child runs neither the rest of the tests nor the exit handlers it
        // inherited.
        if (write(ready[1], &byte, 1) != 1 || read(release[0], &byte, 1) != 1) _exit(1);
        _exit(0);
    }
    char byte = 0;
    // Waits for the child's report. Without it the write below could run before the file is locked
    // and would rightly take it for an abandoned one.
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'y');
    EXPECT_TRUE(WriteSettings(path_, 0, 1));
    std::vector<std::string> expected = others;
    expected.push_back(".registry.reg.Held01");
    expected.push_back("registry.reg");
    // The names were put together by hand, so they are sorted to compare equal with the folder's
    // listing.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FolderEntries(folder_), expected);
    ASSERT_EQ(write(release[1], "x", 1), 1);
    int status = 0;
    // The lock goes when the child exits, so the exit has to be awaited before the next write
    // looks at the file.
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    // UseMirrors changes from 0 to 1, so this is a real write. The file that was spared a moment
    // ago has no holder now and has to go.
    EXPECT_TRUE(WriteSettings(path_, 1, 1));
    expected.erase(std::find(expected.begin(), expected.end(), ".registry.reg.Held01"));
    EXPECT_EQ(FolderEntries(folder_), expected);
    for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
}

// ---------------------------------------------------------------------------
// The interface itself.

using RegistryFileInterface = TempFolder;

// The size argument works both ways: it goes in as the room in the buffer and comes back as the
// length of the value. The steps below take it through a fit, too little room, no buffer at all
// and an empty value.
TEST_F(RegistryFileInterface, QueryValueSizes) {
    WriteFile(path_, kHeader + kOwn + "\"Four\"=dword:04030201\n\"Eight\"=hex(b):01,02,03,04,05,06,07,08\n" +
                          "\"Empty\"=hex:\n\"Text\"=\"hi\"\n@=dword:00000009\n");
    RegistryFile registry(path_);
    RegistryKey key = 0;
    ASSERT_TRUE(registry.OpenKey("SOFTWARE\\Ostrel\\Gleamwork", &key));
    uint8_t data[8] = {};
    uint32_t size = 4;
    ASSERT_TRUE(registry.QueryValue(key, "four", data, &size));
    EXPECT_EQ(size, 4u);
    // A dword is handed out lowest byte first: 0x04030201 gives 1, 2, 3, 4.
    EXPECT_EQ(data[0], 1);
    EXPECT_EQ(data[3], 4);

    size = 4;
    EXPECT_FALSE(registry.QueryValue(key, "Eight", data, &size));
    EXPECT_EQ(size, 8u) << "the length is told even when it does not fit";
    size = 8;
    EXPECT_TRUE(registry.QueryValue(key, "Eight", data, &size));
    EXPECT_EQ(data[7], 8);

    // Without a buffer the call just asks for the length and succeeds. "hi" needs 3 bytes, its
    // terminating zero included.
    size = 0;
    EXPECT_TRUE(registry.QueryValue(key, "Text", nullptr, &size));
    EXPECT_EQ(size, 3u);
    size = 4;
    // A value of length 0 exists and is found; that has to stay distinct from a missing value, for
    // which the call fails.
    EXPECT_TRUE(registry.QueryValue(key, "Empty", data, &size));
    EXPECT_EQ(size, 0u);
    size = 4;
    // A null name stands for the key's default value, which the file writes as "@".
    EXPECT_TRUE(registry.QueryValue(key, nullptr, data, &size));
    EXPECT_EQ(data[0], 9);

    size = 4;
    EXPECT_FALSE(registry.QueryValue(key, "Missing", data, &size));
    // A number that was not handed out as a key must be turned down, not mistaken for some open
    // key.
    EXPECT_FALSE(registry.QueryValue(key + 100, "Four", data, &size));

    // A value set is seen at once through the key.
    EXPECT_TRUE(registry.SetDword(key, "FOUR", 0x0a0b0c0d));
    size = 4;
    ASSERT_TRUE(registry.QueryValue(key, "Four", data, &size));
    EXPECT_EQ(data[0], 0x0d);
    // A line break in a name would split its line in the file and spoil the text, so the store
    // refuses it.
    EXPECT_FALSE(registry.SetDword(key, "bad\nname", 1));
    registry.CloseKey(key);
    EXPECT_FALSE(registry.QueryValue(key, "Four", data, &size)) << "a closed key is gone";
    EXPECT_FALSE(registry.SetDword(key, "Four", 1));
}

// Paths are turned down when they are null or empty, or have an empty part, as a doubled or
// trailing backslash makes. "Software" opens although no section is named so: it exists as the
// parent of one. The refused calls must leave the file as it was.
TEST_F(RegistryFileInterface, KeyPaths) {
    WriteFile(path_, kHeader + kOwn);
    RegistryFile registry(path_);
    RegistryKey key = 0;
    EXPECT_FALSE(registry.OpenKey("", &key));
    EXPECT_FALSE(registry.OpenKey(nullptr, &key));
    EXPECT_FALSE(registry.OpenKey("Software\\\\Ostrel", &key));
    EXPECT_FALSE(registry.OpenKey("Software\\Ostrel\\", &key));
    EXPECT_FALSE(registry.CreateKey("Software\\New\nLine", &key));
    EXPECT_FALSE(registry.OpenKey("Software\\Ostrel\\Gleamwork\\Missing", &key));
    EXPECT_TRUE(registry.OpenKey("Software", &key));
    registry.CloseKey(key);
    EXPECT_EQ(ReadFile(path_), kHeader + kOwn);

    // A store without a path has no file to work on, so it can neither open nor create a key. An
    // empty string is also what DefaultRegistryPath returns when it finds no usable home.
    RegistryFile nowhere("");
    EXPECT_FALSE(nowhere.OpenKey(shell::kOwnKey, &key));
    EXPECT_FALSE(nowhere.CreateKey(shell::kOwnKey, &key));
}

// ---------------------------------------------------------------------------
// The text alone, without files.

// ---------------------------------------------------------------------------
// Where the file is.

TEST(RegistryFilePath, FollowsXdgThenHome) {
    test::ScopedVariable xdg("XDG_CONFIG_HOME");
    test::ScopedVariable home("HOME");
    home.Set("/home/someone");
    xdg.Set("/tmp/config");
    EXPECT_EQ(regfile::DefaultRegistryPath(), "/tmp/config/vitrelle/registry.reg");
    xdg.Set("/tmp/config/");
    // The slash at the end of the variable must not show up twice in the result.
    EXPECT_EQ(regfile::DefaultRegistryPath(), "/tmp/config/vitrelle/registry.reg");
    xdg.Set("relative/config");  // not absolute: ignored, as the XDG rules say
    EXPECT_EQ(regfile::DefaultRegistryPath(), "/home/someone/.config/vitrelle/registry.reg");
    // Set but empty counts the same as not set, so both lead to the folder below HOME.
    xdg.Set("");
    EXPECT_EQ(regfile::DefaultRegistryPath(), "/home/someone/.config/vitrelle/registry.reg");
    xdg.Set(nullptr);
    EXPECT_EQ(regfile::DefaultRegistryPath(), "/home/someone/.config/vitrelle/registry.reg");
    home.Set(nullptr);
    // From the password database; no store at all when it has no home either.
    const passwd* user = getpwuid(getuid());
    // Worked out from the database of the machine that runs the test, under the same rule as for
    // the variables: just an absolute folder counts. Otherwise the expected path is empty.
    const std::string expected = user != nullptr && user->pw_dir != nullptr && user->pw_dir[0] == '/'
                                     ? std::string(user->pw_dir) + "/.config/vitrelle/registry.reg"
                                     : std::string();
    EXPECT_EQ(regfile::DefaultRegistryPath(), expected);
    home.Set("");
    EXPECT_EQ(regfile::DefaultRegistryPath(), expected);
    home.Set("relative/home");  // a relative home would put the file wherever the program was started
    EXPECT_EQ(regfile::DefaultRegistryPath(), expected);
}

}  // namespace
}  // namespace vitrelle
