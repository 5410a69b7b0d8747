/*
 * Runs system::InputFile, and DecodeTgaFile on top of it, against real files: plain, sparse,
 * special, linked, cut short and from /proc. The tests put an entry in the fixture's folder, open
 * it, and check the sizes, the bytes and the error that the object keeps. Opening comes first,
 * since the reads and the error state depend on it, and one object may be opened again after a
 * failure. The fixture is itself called InputFile, so the class under test has to be written with
 * its namespace.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "pictures/tga_image.h"
#include "system/file_input.h"
#include "tests/support/hostile_files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tga_fixtures.h"

namespace vitrelle {
namespace {

// Each test's files, in a folder of its own.
class InputFile : public ::testing::Test {
protected:
    std::string TempPath(const std::string& name) const { return temp_.path() + "/" + name; }

    // gtest builds a new fixture object for each test, so two tests can use the same file name
    // without meeting.
    const test::TempDir temp_{"input"};
};

TEST_F(InputFile, ReadsWhatTheFileHoldsAndNoMore) {
    const std::string path = TempPath("ten");
    test::WriteBytes(path, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    system::InputFile file;
    ASSERT_TRUE(file.Open(path.c_str()));
    EXPECT_EQ(file.Size(), 10u);
    uint8_t buffer[16] = {};
    EXPECT_EQ(file.Read(buffer, 4), 4u);
    // Asks for 16 bytes where 6 are left: a short count marks the end of the file and is not an
    // error.
    EXPECT_EQ(file.Read(buffer, sizeof(buffer)), 6u);  // short at the end
    // The second read fills the buffer from its start again, so index 0 now holds the file's byte
    // 4 and index 5 its byte 9.
    EXPECT_EQ(buffer[0], 4);
    EXPECT_EQ(buffer[5], 9);
    EXPECT_EQ(file.Read(buffer, 1), 0u);
    file.Close();
    // A closed object answers 0 to both calls instead of keeping the old size or position.
    EXPECT_EQ(file.Read(buffer, 1), 0u);
    EXPECT_EQ(file.Size(), 0u);
}

TEST_F(InputFile, SizeBeyond32Bits) {
    const std::string path = TempPath("sparse");
    // Cut to 32 bits this size would read as 5, so the test fails if a 32-bit type creeps into the
    // path.
    const uint64_t size = (uint64_t(1) << 32) + 5;
    ASSERT_TRUE(test::MakeSparseFile(path, size));
    system::InputFile file;
    ASSERT_TRUE(file.Open(path.c_str()));
    EXPECT_EQ(file.Size(), size);
    file.Close();
}

TEST_F(InputFile, RefusesWhatIsNotARegularFileWithoutBlocking) {
    for (const test::HostileEntry& entry : test::HostileEntries()) {
        SCOPED_TRACE(entry.label);
        const std::string path = TempPath("hostile.tga");
        std::remove(path.c_str());
        // An entry that cannot be made here is passed over, so it counts as neither a success nor
        // a failure.
        if (!test::MakeHostile(entry, path)) continue;
        system::InputFile file;
        EXPECT_FALSE(file.Open(path.c_str()));
        TgaImage record;
        EXPECT_FALSE(DecodeTgaFile(record, path.c_str()));
        // A refused file leaves the record without pixels, so a caller has nothing to free.
        EXPECT_EQ(record.pixels, nullptr);
        std::remove(path.c_str());
    }
    system::InputFile file;
    EXPECT_FALSE(file.Open(TempPath("missing").c_str()));
    // A link to a regular file is that file.
    const std::string target = TempPath("target"), link = TempPath("link");
    test::WriteBytes(target, {7, 7, 7});
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    // This object has just failed on the missing file; a failed Open must leave it fit for the
    // next one.
    EXPECT_TRUE(file.Open(link.c_str()));
    EXPECT_EQ(file.Size(), 3u);
    file.Close();
}

// ReadAll reads what the file holds: the buffer follows the file's size, not
// the limit, and a file over the limit is refused.
TEST_F(InputFile, ReadAllReadsWhatTheFileHolds) {
    const std::string path = TempPath("all");
    constexpr size_t kLimit = size_t(1) << 20;
    // The sizes stand on both sides of the edges: 4097 is one more than 4096, and the limit itself
    // is still accepted while one byte more is not.
    for (size_t size : {size_t(0), size_t(10), size_t(4097), kLimit - 1, kLimit, kLimit + 1}) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> bytes(size);
        // Steps of 7 modulo 256 repeat only after 256 bytes, so a lost or shifted piece shows up
        // in the comparison.
        for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * 7);
        test::WriteBytes(path, bytes);
        system::InputFile file;
        ASSERT_TRUE(file.Open(path.c_str()));
        std::string read;
        const bool ok = file.ReadAll(kLimit, &read);
        EXPECT_EQ(ok, size <= kLimit);
        if (ok) {
            EXPECT_EQ(read, std::string(bytes.begin(), bytes.end()));
            // The 64 bytes of slack leave room for the string's own rounding: a 10-byte file may
            // take 74 bytes, but a buffer of the 1 MiB limit fails.
            EXPECT_LE(read.capacity(), size + 64) << "the buffer is sized to the file";
            EXPECT_EQ(file.Error(), system::InputError::None);
        } else {
            EXPECT_EQ(file.Error(), system::InputError::TooBig);
        }
    }

    // A file that holds more than its reported size (0 here) is read whole.
    system::InputFile status;
    ASSERT_TRUE(status.Open("/proc/self/status"));
    // With a reported size of 0, a ReadAll that stopped at Size() would return an empty string.
    EXPECT_EQ(status.Size(), 0u);
    std::string text;
    ASSERT_TRUE(status.ReadAll(kLimit, &text));
    EXPECT_NE(text.find("VmRSS"), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
}

// Why Open failed, for a caller that tells the user.
TEST_F(InputFile, OpenSaysWhyItFailed) {
    // One object serves the whole test, so each failure has to replace the error left by the one
    // before.
    system::InputFile file;
    EXPECT_FALSE(file.Open(TempPath("missing").c_str()));
    EXPECT_EQ(file.Error(), system::InputError::Missing);
    EXPECT_FALSE(file.Open((TempPath("missing") + "/below").c_str()));
    EXPECT_EQ(file.Error(), system::InputError::Missing);
    for (const test::HostileEntry& entry : test::HostileEntries()) {
        SCOPED_TRACE(entry.label);
        const std::string path = TempPath("why");
        std::remove(path.c_str());
        if (!test::MakeHostile(entry, path)) continue;
        EXPECT_FALSE(file.Open(path.c_str()));
        const bool unreadable = std::string(entry.label) == "unreadable";
        EXPECT_EQ(file.Error(), unreadable ? system::InputError::Unreadable : system::InputError::NotRegular);
        if (unreadable) {
            // The system's own error number stays available beside the broader Unreadable.
            EXPECT_EQ(file.SystemError(), EACCES);
        }
        std::remove(path.c_str());
    }
    const std::string path = TempPath("mode");
    test::WriteBytes(path, {1});
    // The mode is set explicitly because the umask affects the one a new file gets.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(file.Open(path.c_str()));
    EXPECT_EQ(file.Mode() & 07777, 0640u);
    // A successful Open clears the error that the loop's failures left.
    EXPECT_EQ(file.Error(), system::InputError::None);
    file.Close();
}

// A file that reports no size although it holds bytes (as /proc files do)
// claims no pixels; so does a file cut short between header and pixels.
TEST_F(InputFile, TheSizeCheckUsesTheReportedSize) {
    TgaImage record;
    EXPECT_FALSE(DecodeTgaFile(record, "/proc/self/status"));
    EXPECT_EQ(record.pixels, nullptr);

    const std::string path = TempPath("cut.tga");
    std::vector<uint8_t> bytes = test::MakeTga({0, 0, 2, 0, 0, 2, 2, 32, 0}, test::CountingPixels(2, 2, 32));
    // Two by two pixels of 32 bits take 16 bytes after TGA's 18-byte header. The lengths are the
    // whole file, one byte short, the header alone, and a header that lacks its last byte; only
    // the first may decode.
    for (size_t keep : {bytes.size(), bytes.size() - 1, size_t(18), size_t(17)}) {
        SCOPED_TRACE(keep);
        test::WriteBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(keep)));
        TgaImage image;
        const bool decoded = DecodeTgaFile(image, path.c_str());
        EXPECT_EQ(decoded, keep == bytes.size());
        if (decoded) {
            EXPECT_EQ(image.pixels[4], 3);  // pixel 1's red, first after the swap
        }
        // Runs after refusals too, so it has to accept an image that a failed decode left behind.
        FreeTgaPixels(image);
    }
}

}  // namespace
}  // namespace vitrelle
