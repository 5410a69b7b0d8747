#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/tga_fixtures.h"
#include "tools/png_writer.h"

namespace vitrelle::tools {
namespace {

namespace fs = std::filesystem;

fs::path NewFolder(const std::string& name) {
    const fs::path folder = fs::path(::testing::TempDir()) / ("vitrelle-png-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
}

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
    const fs::path folder = NewFolder("whole");
    const std::string path = (folder / "frame-000001.png").string();
    test::WriteFile(path, {'o', 'l', 'd'});
    std::string error;
    ASSERT_TRUE(WritePng(path, 64, 48, Noise(64, 48).data(), &error)) << error;
    EXPECT_TRUE(EndsWithIend(test::ReadFile(path)));
    EXPECT_EQ(Names(folder), std::vector<std::string>{"frame-000001.png"});
    EXPECT_TRUE(CheckPngWritable(path, &error));
    EXPECT_EQ(Names(folder), std::vector<std::string>{"frame-000001.png"});
    fs::remove_all(folder);
}

// A full disk, here a file-size limit: the write fails, the earlier file of
// that name stays as it was and no temporary file is left.
TEST(PngWriter, AFailedWriteLeavesNothingBehind) {
    const fs::path folder = NewFolder("full");
    const std::string path = (folder / "frame-000001.png").string();
    test::WriteFile(path, {'o', 'l', 'd'});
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
    EXPECT_EQ(test::ReadFile(path), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(Names(folder), std::vector<std::string>{"frame-000001.png"});
    fs::remove_all(folder);
}

}  // namespace
}  // namespace vitrelle::tools
