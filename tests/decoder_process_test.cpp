// The decoder program and the saver's side of it: the same results as the
// decoder in this process, and a decoder that crashes, runs out of address
// space or hangs costs its file alone, counted in the summary line, with no
// descriptor or child process left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "pictures/decoder_process.h"
#include "pictures/picture_feed.h"
#include "tests/support/picture_fixtures.h"
#include "tests/support/square_fixtures.h"
#include "tests/support/temp_dir.h"

namespace vitrelle {
namespace {

// Short, so that the hanging decoder costs the tests little.
constexpr int kTestWallMillis = 1000;

// The real decoder runs under its normal time limit, the misbehaving one under the short test
// limit, which a hanging run uses up in full.
DecoderProgram Shipped() { return {VITRELLE_DECODER_PATH, kDecoderWallMillis}; }
DecoderProgram Misbehaving() { return {VITRELLE_MISBEHAVING_DECODER_PATH, kTestWallMillis}; }

// The count includes the descriptor that the directory iterator itself holds open, so a result
// means something only in comparison with another call.
size_t OpenDescriptors() {
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) n += entry.path().empty() ? 0 : 1;
    return n;
}

// True when this process has no child, running or a zombie.
bool NoChildLeft() {
    errno = 0;
    // With WNOHANG a running child gives 0 and a zombie its process id; only -1 with ECHILD means
    // there is none. A zombie found here is reaped by the call, so a second call could miss it.
    return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

std::vector<uint8_t> Gradient(int width, int height) {
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    // Repeatable values from 0 to 250 that vary from byte to byte: index 35 gives 245, index 36
    // gives 252 % 251 = 1.
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 7 % 251);
    return rgb;
}

// A picture the decoders take, and its expected square.
void WriteGoodPicture(const std::string& path) { test::WriteBytes(path, test::MakeJpeg(64, 48, 3, Gradient(64, 48))); }

// A file name inside the test's folder and the result its decoding must have.
struct Case {
    const char* name;
    PictureFailure failure;
};

// The decoder in this process is the reference: its result must match the table first, then the
// program's result, error number and picture are compared with it, for failing files too.
TEST(DecoderProcessTest, GivesWhatTheDecoderInThisProcessGives) {
    test::TempDir dir("decoder");
    const std::string folder = dir.path() + "/";
    WriteGoodPicture(folder + "gradient.jpg");
    test::WriteBytes(folder + "flat.png", test::MakeFlatPng(40, 30, 10, 20, 30, 200));
    std::vector<uint8_t> cut = test::MakeJpeg(64, 48, 3, Gradient(64, 48));
    // Half of the file keeps the start that marks it as a JPEG, so it must count as damaged,
    // whereas notes.jpg is no picture at all.
    cut.resize(cut.size() / 2);
    test::WriteBytes(folder + "cut.jpg", cut);
    test::WriteFile(folder + "notes.jpg", "not a picture");
    test::WriteBytes(folder + "page.tif", test::MakeTiff(40, 30, 3, Gradient(40, 30)));
    test::WriteBytes(folder + "frame.gif", test::MakeGif(4, 2, {0, 0, 0, 250, 10, 10}, {0, 1, 0, 1, 1, 0, 1, 0}));
    // Text needs fontconfig and the fonts, which the decoder finds with no
    // environment at all, within its address space.
    test::WriteFile(folder + "words.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='60' height='20'>"
                                          "<text x='2' y='16' font-family='sans-serif' font-size='16'>Mirror</text></svg>");
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here. A
    // decoder that simply opened it would hang instead of reporting NotAFile.
    ASSERT_EQ(mkfifo((folder + "fifo.jpg").c_str(), 0600), 0);
    const Case cases[] = {
        {"gradient.jpg", PictureFailure::None},     {"flat.png", PictureFailure::None},
        {"cut.jpg", PictureFailure::Damaged},       {"notes.jpg", PictureFailure::NotAPicture},
        {"fifo.jpg", PictureFailure::NotAFile},     {"gone.jpg", PictureFailure::Unreadable},
        {"page.tif", PictureFailure::None},         {"frame.gif", PictureFailure::None},
        {"words.svg", PictureFailure::None},
    };
    // Counted before the first decode, so that a descriptor left open by any of the cases shows up
    // at the end.
    const size_t descriptors = OpenDescriptors();
    for (const Case& c : cases) {
        const std::string path = folder + c.name;
        SquarePicture here, there;
        int hereError = -1, thereError = -1;
        ASSERT_EQ(DecodeSquarePicture(path.c_str(), 16, &here, &hereError), c.failure) << c.name;
        EXPECT_EQ(DecodeInDecoderProgram(Shipped(), path.c_str(), 16, &there, &thereError), c.failure) << c.name;
        EXPECT_EQ(thereError, hereError) << c.name;
        EXPECT_EQ(there.side, here.side) << c.name;
        EXPECT_EQ(there.channels, here.channels) << c.name;
        EXPECT_EQ(there.pixels, here.pixels) << c.name;
        if (std::string(c.name) == "words.svg") {
            size_t inked = 0;
            for (size_t i = 3; i < there.pixels.size(); i += 4) inked += there.pixels[i] != 0;
            // If the text were missing on both sides, the comparisons above would still agree, so
            // the alpha bytes are counted as well. More than a twentieth of the pixels must be
            // inked: for a square of side 16 with four channels, 1024 / 4 / 20 = 12, so at least
            // 13.
            EXPECT_GT(inked, there.pixels.size() / 4 / 20) << "the text is drawn";
        }
    }
    EXPECT_EQ(OpenDescriptors(), descriptors);
    EXPECT_TRUE(NoChildLeft());
}

// The hog's limit is the address space, which the sanitizers have taken
// already: their builds leave it out.
std::vector<Case> Misbehaviours() {
    std::vector<Case> cases = {{"crash.jpg", PictureFailure::Damaged}, {"hang.jpg", PictureFailure::TooSlow}};
#if !defined(VITRELLE_SANITIZED)
    cases.push_back({"hog.jpg", PictureFailure::OutOfMemory});
#endif
    return cases;
}

TEST(DecoderProcessTest, ADecoderThatCrashesRunsOutOfMemoryOrHangsCostsItsFileAlone) {
    test::TempDir dir("decoder");
    const std::string good = dir.path() + "/good.jpg";
    WriteGoodPicture(good);
    const size_t descriptors = OpenDescriptors();
    for (const Case& c : Misbehaviours()) {
        const std::string path = dir.path() + "/" + c.name;
        // The same good picture goes under each name, so the failure comes from how the program
        // treats the name and not from the contents.
        WriteGoodPicture(path);
        SquarePicture picture;
        int error = -1;
        EXPECT_EQ(DecodeInDecoderProgram(Misbehaving(), path.c_str(), 16, &picture, &error), c.failure) << c.name;
        // These failures carry no system error number. As error starts at -1, the call has to
        // write the 0 itself.
        EXPECT_EQ(error, 0) << c.name;
        EXPECT_EQ(picture.side, 0u) << c.name;
        // The next file decodes.
        EXPECT_EQ(DecodeInDecoderProgram(Misbehaving(), good.c_str(), 16, &picture, &error), PictureFailure::None)
            << "after " << c.name;
        EXPECT_EQ(picture.side, 16u);
    }
    EXPECT_EQ(OpenDescriptors(), descriptors);
    EXPECT_TRUE(NoChildLeft());
}

TEST(DecoderProcessTest, TheDecoderInheritsNoDescriptorAndNoEnvironment) {
    test::TempDir dir("decoder");
    const std::string path = dir.path() + "/alone.jpg";
    WriteGoodPicture(path);
    // Left open across exec, as a library's careless descriptor would be.
    const int stray = open("/dev/null", O_RDONLY);
    // Descriptors 0 to 2 are the standard streams, so the stray one must lie above them to prove
    // anything. A failed open, -1, stops the test here too.
    ASSERT_GE(stray, 3);
    ASSERT_EQ(setenv("VITRELLE_STRAY", "1", 1), 0);
    SquarePicture picture;
    // What the child finds is visible here only through the decode result. The null error pointer
    // shows that callers may do without the number.
    EXPECT_EQ(DecodeInDecoderProgram(Misbehaving(), path.c_str(), 16, &picture, nullptr), PictureFailure::None);
    // Removed again so that later tests in this process do not inherit the variable.
    unsetenv("VITRELLE_STRAY");
    close(stray);
}

TEST(DecoderProcessTest, TheFeedCountsEachMisbehavingDecoderAndGoesOn) {
    test::TempDir dir("decoder");
    // Three good pictures, one of them in a subfolder, so the feed must also search below the
    // folder it is given.
    for (const char* name : {"a.jpg", "b.jpg", "c/d.jpg"}) WriteGoodPicture(dir.path() + "/" + name);
    const std::vector<Case> cases = Misbehaviours();
    for (const Case& c : cases) WriteGoodPicture(dir.path() + "/" + c.name);
    std::vector<std::string> lines;
    PictureFeedOptions options;
    options.folder = dir.path();
    options.suffixes = {".jpg"};
    options.maxSide = 16;
    options.decode = DecoderProgramDecode(Misbehaving());
    options.searchFirst = true;
    // The lambda keeps a reference to lines, which is declared before the options and the feed and
    // so outlives both.
    options.report = [&lines](const std::string& line) { lines.push_back(line); };
    {
        // The inner block destroys the feed before the report and the child processes are checked,
        // so whatever its destructor finishes is included.
        PictureFeed feed(options);
        SquarePicture picture;
        int pictures = 0;
        // WaitReady returns false once no picture is left to give. The misbehaving files must not
        // end the loop early, or fewer than three pictures would be counted.
        while (feed.WaitReady(&picture)) {
            EXPECT_EQ(picture.side, 16u);
            ++pictures;
        }
        EXPECT_EQ(pictures, 3);
    }
    // Three cases mean that hog.jpg is among them. Without it the line has no memory part and
    // speaks of 2 files left out instead of 3.
    const std::string counts = cases.size() == 3 ? "1 damaged or cut short, 1 too large for the memory at hand, 1 too slow"
                                                 : "1 damaged or cut short, 1 too slow";
    // Comparing the whole vector also demands that exactly one line was reported.
    EXPECT_EQ(lines, (std::vector<std::string>{"vitrelle: " + dir.path() + ": 3 pictures, " +
                                               std::to_string(cases.size()) + " files left out (" + counts + ")"}));
    EXPECT_TRUE(NoChildLeft());
}

TEST(DecoderProcessTest, AProgramThatCannotStartIsSaidOnceAndItsFilesUnreadable) {
    test::TempDir dir("decoder");
    const std::string path = dir.path() + "/a.jpg";
    WriteGoodPicture(path);
    // The picture itself exists, so the ENOENT expected below can only come from starting the
    // program.
    const DecoderProgram missing = {dir.path() + "/no-decoder", kTestWallMillis};
    // The capture spans both attempts: each must return the error, yet the text compared
    // afterwards holds the message a single time.
    testing::internal::CaptureStderr();
    for (int i = 0; i < 2; ++i) {
        SquarePicture picture;
        int error = 0;
        EXPECT_EQ(DecodeInDecoderProgram(missing, path.c_str(), 16, &picture, &error), PictureFailure::Unreadable);
        EXPECT_EQ(error, ENOENT);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vitrelle: cannot start the picture decoder " + missing.path + ": No such file or directory\n");
}

TEST(DecoderProcessTest, TheProgramRefusesWhatItWasNotGiven) {
    // In order: no arguments, no size, a size of zero, a size with trailing letters, one that is
    // too large, and one argument too many. The leading spaces separate them from the program's
    // path in the shell command.
    for (const char* arguments : {"", " a.jpg", " a.jpg 0", " a.jpg 16x", " a.jpg 99999", " a.jpg 16 more"}) {
        const int status =
            std::system((std::string(VITRELLE_DECODER_PATH) + arguments + " > /dev/null 2>&1 < /dev/null").c_str());
        ASSERT_TRUE(WIFEXITED(status)) << arguments;
        // The exact status matters: a shell that cannot find the program exits with 127, which
        // must not pass for a refusal.
        EXPECT_EQ(WEXITSTATUS(status), 2) << arguments;
    }
}

TEST(DecoderProcessTest, TheProgramIsFoundBesideTheRunningOne) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // The + 1 keeps the slash, so a test at /build/tests expects the decoder's name directly after
    // /build/.
    EXPECT_EQ(DecoderBesideProgram(), self.substr(0, self.rfind('/') + 1) + kDecoderProgramName);
}

}  // namespace
}  // namespace vitrelle
