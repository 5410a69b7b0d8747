// Paths as the screen-saver daemon's settings panel stores them, in the real
// program: the daemon starts it without a shell, so --photos arrives with a
// literal `~`, and may name a picture file rather than its folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/picture_fixtures.h"
#include "tests/support/saver_process_fixture.h"

namespace vitrelle::test {
namespace {

// HOME for the programs started while it lives.
class HomeVariable {
public:
    explicit HomeVariable(const std::string& value) {
        if (const char* home = getenv("HOME")) saved_ = std::string(home);
        setenv("HOME", value.c_str(), 1);
    }
    ~HomeVariable() {
        if (saved_) setenv("HOME", saved_->c_str(), 1);
        else unsetenv("HOME");
    }

private:
    std::optional<std::string> saved_;
};

class DaemonPathsE2eTest : public SaverProcessTest {
protected:
    // Whether at least 200 pixels of the window turn magenta within 30 s.
    bool ShowsMagenta(Window window, Child& child) {
        for (const double end = Now() + 30; Now() < end && child.Running(); Pause(0.2)) {
            const Screenshot shot = Capture(display(), window);
            int n = 0;
            for (size_t i = 0; i + 3 < shot.rgba.size(); i += 4)
                n += shot.rgba[i] > 200 && shot.rgba[i + 1] < 60 && shot.rgba[i + 2] > 200;
            if (n >= 200) return true;
        }
        return false;
    }
};

TEST_F(DaemonPathsE2eTest, PhotosWithALiteralTildeAndAFileUseThatFilesFolderInHome) {
    const std::string home = config_.path() + "/home";
    std::filesystem::create_directories(home + "/Saved Pictures");
    const std::vector<uint8_t> png = MakeFlatPng(16, 16, 255, 0, 255);
    WriteFile(home + "/Saved Pictures/leaf.png", std::string(png.begin(), png.end()));
    HomeVariable variable(home);
    const Window window = MapTopLevel(display(), 0, 0, 320, 240);
    auto saver = Start({"--window-id", std::to_string(window), "--scope", "2", "--photos", "~/Saved Pictures/leaf.png"});
    EXPECT_TRUE(ShowsMagenta(window, *saver)) << saver->StandardError();
    XDestroyWindow(display(), window);
    XSync(display(), False);
    EXPECT_TRUE(EndsWithZero(*saver, 10));
}

}  // namespace
}  // namespace vitrelle::test
