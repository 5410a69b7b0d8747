#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tools/png_writer.h"

namespace vitrelle::tools {
namespace {

using test::FolderEntries;

// Noise that does not compress below a few kilobytes.
std::vector<uint8_t> Noise(int width, int height) {
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    uint32_t state = 1;
    for (uint8_t& byte : rgba) byte = uint8_t((state = state * 214013u + 2531011u) >> 16);
    return rgba;
}

// A complete PNG ends with the IEND chunk.
bool EndsWithIend(const std::vector<uint8_t>& bytes) {
    const uint8_t iend[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    return bytes.size() > 12 && std::equal(iend, iend + 12, bytes.end() - 12);
}

TEST(PngWriter, WritesWholeFilesAndLeavesNoTemporary) {
    const test::TempDir folder("png");
    const std::string path = folder.path() + "/frame-000001.png";
    test::WriteBytes(path, {'o', 'l', 'd'});
    std::string error;
    ASSERT_TRUE(WritePng(path, 64, 48, Noise(64, 48).data(), &error)) << error;
    EXPECT_TRUE(EndsWithIend(test::ReadBytes(path)));
    EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"frame-000001.png"});
    EXPECT_TRUE(CheckPngWritable(path, &error));
    EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"frame-000001.png"});
}

// A full disk, here a file-size limit: the write fails, the earlier file of
// that name stays as it was and no temporary file is left.
TEST(PngWriter, AFailedWriteLeavesNothingBehind) {
    const test::TempDir folder("png");
    const std::string path = folder.path() + "/frame-000001.png";
    test::WriteBytes(path, {'o', 'l', 'd'});
    const std::vector<uint8_t> pixels = Noise(256, 256);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    const bool written = WritePng(path, 256, 256, pixels.data(), &error);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_FALSE(written);
    EXPECT_NE(error.find(path + ": cannot write the PNG file: File too large"), std::string::npos) << error;
    EXPECT_EQ(test::ReadBytes(path), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"frame-000001.png"});
}

}  // namespace
}  // namespace vitrelle::tools
