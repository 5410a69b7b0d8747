// --scope and --photos in the real program: the scope it draws in every
// drawing mode, the user's PNG and JPEG pictures, a folder of refused files,
// and the picture folder of the screen-saver daemon's own settings.
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/picture_fixtures.h"
#include "tests/support/saver_process_fixture.h"
#include "tests/support/scoped_variable.h"

namespace vitrelle::test {
namespace {

using Colour = std::function<bool(const uint8_t* rgba)>;

// Whether the colour test holds for at least `count` pixels of the shot.
bool Shows(const Screenshot& shot, const Colour& colour, int count = 200) {
    int n = 0;
    for (size_t i = 0; i + 3 < shot.rgba.size(); i += 4) n += colour(&shot.rgba[i]);
    return n >= count;
}

const Colour kParlorCream = [](const uint8_t* p) { return p[0] == 255 && p[1] == 255 && p[2] >= 228 && p[2] <= 231; };
const Colour kPhotoYellow = [](const uint8_t* p) { return p[0] == 255 && p[1] == 255 && p[2] >= 203 && p[2] <= 205; };
const Colour kRed = [](const uint8_t* p) { return p[0] > 200 && p[1] < 60 && p[2] < 60; };
const Colour kGreen = [](const uint8_t* p) { return p[0] < 60 && p[1] > 200 && p[2] < 60; };
const Colour kBlue = [](const uint8_t* p) { return p[0] < 60 && p[1] < 60 && p[2] > 200; };
const Colour kMagenta = [](const uint8_t* p) { return p[0] > 200 && p[1] < 60 && p[2] > 200; };
const Colour kWhite = [](const uint8_t* p) { return p[0] == 255 && p[1] == 255 && p[2] == 255; };

class ScopesE2eTest : public SaverProcessTest {
protected:
    // Captures the window until every colour has shown (each in some
    // capture), for up to `seconds`; false names what never showed. Which
    // photo the sprites show changes only at random transitions, now and
    // then several in a row keep the same one: wait as long as for a
    // mirrored picture.
    ::testing::AssertionResult ShowsEach(Window window, Child& child, const std::vector<std::pair<const char*, Colour>>& colours,
                                         double seconds = 60) {
        std::vector<bool> seen(colours.size(), false);
        for (const double end = Now() + seconds; Now() < end && child.Running();) {
            const Screenshot shot = Capture(display(), window);
            bool all = true;
            for (size_t i = 0; i < colours.size(); ++i) {
                seen[i] = seen[i] || Shows(shot, colours[i].second);
                all = all && seen[i];
            }
            if (all) return ::testing::AssertionSuccess();
            Pause(0.2);
        }
        auto failure = ::testing::AssertionFailure() << (child.Running() ? "never showed:" : "ended early; never showed:");
        for (size_t i = 0; i < colours.size(); ++i)
            if (!seen[i]) failure << " " << colours[i].first;
        return failure << "\n" << child.StandardError();
    }
    std::string Folder(const std::string& name) const { return config_.Folder(name); }
};

// --scope 1 in each drawing mode: the Classic Parlor's cream background,
// where the default scope's background is black.
TEST_F(ScopesE2eTest, ScopeOneDrawsTheClassicParlorInEveryMode) {
    {
        SCOPED_TRACE("/s");
        auto saver = Start({"/s", "--scope", "1"});
        const Window window = WaitForWindow(display(), "SaverWindow", 20);
        ASSERT_NE(window, 0u) << saver->StandardError();
        EXPECT_TRUE(ShowsEach(window, *saver, {{"cream", kParlorCream}}));
        PressKey(display(), "space");
        EXPECT_TRUE(EndsWithZero(*saver, 5));
    }
    {
        SCOPED_TRACE("/p");
        const Window host = MapTopLevel(display(), 10, 10, 320, 240);
        auto preview = Start({"--scope", "1", "/p", std::to_string(host)});
        EXPECT_TRUE(ShowsEach(host, *preview, {{"cream", kParlorCream}}));
        XDestroyWindow(display(), host);
        XSync(display(), False);
        EXPECT_TRUE(EndsWithZero(*preview, 10));
    }
    {
        SCOPED_TRACE("--window-id");
        const Window window = MapTopLevel(display(), 0, 0, 320, 240);
        auto saver = Start({"--window-id", std::to_string(window), "-scope", "1"});
        EXPECT_TRUE(ShowsEach(window, *saver, {{"cream", kParlorCream}}));
        XDestroyWindow(display(), window);
        XSync(display(), False);
        EXPECT_TRUE(EndsWithZero(*saver, 10));
    }
    {
        SCOPED_TRACE("--root");
        auto saver = Start({"--root", "--scope", "1"});
        EXPECT_TRUE(ShowsEach(DefaultRootWindow(display()), *saver, {{"cream", kParlorCream}}));
        saver->Signal(SIGTERM);
        int status = 0;
        EXPECT_TRUE(saver->Wait(10, &status));
    }
}

TEST_F(ScopesE2eTest, ScopeOutOfRangeIsRefusedWithStatusTwo) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--scope", "3", "/s"},
                                                 std::vector<std::string>{"/s", "--scope"}}) {
        auto saver = Start(args);
        int status = 0;
        ASSERT_TRUE(saver->Wait(10, &status));
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2);
        EXPECT_NE(saver->StandardError().find("--scope expects 0 (Platonic Solids), 1 (Classic Parlor) or 2 (Photos)"),
                  std::string::npos)
            << saver->StandardError();
        EXPECT_EQ(WaitForWindow(display(), "SaverWindow", 0), 0u);
    }
}

// A PNG of one colour and a JPEG of another both show; a folder of refused
// files runs with plain squares on the photos' pale yellow.
TEST_F(ScopesE2eTest, PhotosShowThePngAndTheJpegOfTheFolderAndRefusedFilesLeavePlainSquares) {
    const std::string pictures = Folder("My Pictures");
    WriteBytes(pictures + "/red.png", MakeFlatPng(32, 32, 255, 0, 0));
    WriteBytes(pictures + "/green.JPG", MakeFlatJpeg(32, 32, 0, 255, 0));
    const std::string refused = Folder("refused");
    const std::vector<uint8_t> png = MakeFlatPng(32, 32, 255, 0, 0);
    WriteBytes(refused + "/cut.png", std::vector<uint8_t>(png.begin(), png.begin() + long(png.size() / 2)));
    WriteBytes(refused + "/empty.jpg", {});
    WriteBytes(refused + "/text.tga", {'h', 'i'});
    struct Case {
        std::string folder;
        std::vector<std::pair<const char*, Colour>> colours;
    };
    for (const Case& c : {Case{pictures, {{"red PNG", kRed}, {"green JPEG", kGreen}, {"yellow", kPhotoYellow}}},
                          Case{refused, {{"plain white squares", kWhite}, {"yellow", kPhotoYellow}}}}) {
        SCOPED_TRACE(c.folder);
        const Window window = MapTopLevel(display(), 0, 0, 320, 240);
        auto saver = Start({"--window-id", std::to_string(window), "--scope", "2", "--photos", c.folder});
        EXPECT_TRUE(ShowsEach(window, *saver, c.colours));
        EXPECT_TRUE(saver->Running());
        XDestroyWindow(display(), window);
        XSync(display(), False);
        EXPECT_TRUE(EndsWithZero(*saver, 10));
    }
}

// Under the daemon without --photos: the picture folder of ~/.xscreensaver.
TEST_F(ScopesE2eTest, PhotosWithoutAFolderUseTheDaemonsImageDirectory) {
    const std::string home = Folder("home");
    std::filesystem::create_directories(home + "/Daemon Pictures");
    WriteBytes(home + "/Daemon Pictures/m.png", MakeFlatPng(16, 16, 255, 0, 255));
    WriteFile(home + "/.xscreensaver", "# XScreenSaver Preferences File\nmode:\t\trandom\n"
                                       "imageDirectory:\t~/Daemon Pictures\n");
    const ScopedVariable variable("HOME", home);  // for the programs started while it lives
    const Window window = MapTopLevel(display(), 0, 0, 320, 240);
    auto saver = Start({"--window-id", std::to_string(window), "--scope", "2"});
    EXPECT_TRUE(ShowsEach(window, *saver, {{"magenta PNG", kMagenta}}));
    XDestroyWindow(display(), window);
    XSync(display(), False);
    EXPECT_TRUE(EndsWithZero(*saver, 10));
}

// A real picture folder: thousands of entries in nested subfolders (links to
// a few large photos of distinct colours), a hidden folder of another colour,
// side files, broken files and a dangling link. The saver starts at once and
// ends on a key while the pictures load; every colour of the subfolders
// shows, the hidden one never does, and once pictures came no plain square
// is left.
TEST_F(ScopesE2eTest, APictureTreeStartsAtOnceAndShowsItsSubfoldersButNotItsHiddenOne) {
    const std::string store = Folder("store");
    WriteBytes(store + "/red.jpg", MakeFlatJpeg(3000, 2000, 255, 0, 0));
    WriteBytes(store + "/green.jpg", MakeFlatJpeg(2000, 3000, 0, 255, 0));
    WriteBytes(store + "/blue.png", MakeFlatPng(2400, 1600, 0, 0, 255));
    const std::string tree = Folder("Pictures");
    const char* const large[] = {"red.jpg", "green.jpg", "blue.png"};
    for (int i = 0; i < 3000; ++i) {
        const std::string folder = tree + "/" + std::to_string(2000 + i % 7) + "/" + std::to_string(i % 12 + 1);
        std::filesystem::create_directories(folder);
        std::filesystem::create_symlink(store + "/" + large[i % 3], folder + "/IMG_" + std::to_string(i) + ".JPG");
    }
    std::filesystem::create_directories(tree + "/.thumbnails");
    WriteBytes(tree + "/.thumbnails/m.png", MakeFlatPng(64, 64, 255, 0, 255));
    WriteBytes(tree + "/2001/._IMG_0001.JPG", {0, 5, 22, 7, 0, 2, 0, 0});
    const std::vector<uint8_t> jpeg = MakeFlatJpeg(64, 64, 255, 0, 255);
    WriteBytes(tree + "/2002/cut.jpg", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + long(jpeg.size() / 2)));
    WriteBytes(tree + "/2003/notes.jpg", {'h', 'i'});
    std::filesystem::create_symlink(tree + "/nowhere", tree + "/2004/gone.jpg");

    // In /s, a key during the first seconds ends it.
    {
        auto saver = Start({"/s", "--scope", "2", "--photos", tree});
        ASSERT_NE(WaitForWindow(display(), "SaverWindow", 10), 0u) << saver->StandardError();
        Pause(0.5);
        PressKey(display(), "space");
        EXPECT_TRUE(EndsWithZero(*saver, 5)) << saver->StandardError();
    }

    const Window window = MapTopLevel(display(), 0, 0, 320, 240);
    auto saver = Start({"--window-id", std::to_string(window), "--scope", "2", "--photos", tree});
    EXPECT_TRUE(ShowsEach(window, *saver, {{"yellow", kPhotoYellow}}, 5)) << "no first frame within 5 s";
    EXPECT_TRUE(ShowsEach(window, *saver, {{"red", kRed}, {"green", kGreen}, {"blue", kBlue}}));
    for (int shot = 0; shot < 20; ++shot) {
        const Screenshot picture = Capture(display(), window);
        EXPECT_FALSE(Shows(picture, kMagenta)) << "the hidden folder showed";
        EXPECT_FALSE(Shows(picture, kWhite)) << "a plain square after the pictures came";
        Pause(0.2);
    }
    XDestroyWindow(display(), window);
    XSync(display(), False);
    EXPECT_TRUE(EndsWithZero(*saver, 10));
    const std::string said = saver->StandardError();
    // The first round of 3,003 files outlasts the run: the end says what was found.
    EXPECT_NE(said.find("vitrelle: " + tree + ": 3003 picture files found"), std::string::npos) << said;
}

}  // namespace
}  // namespace vitrelle::test
