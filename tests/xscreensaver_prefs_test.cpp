// The picture folder of the screen-saver daemon's own settings, read from a
// ~/.xscreensaver that may be anything.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tests/support/hostile_files.h"
#include "tests/support/scoped_variable.h"
#include "tests/support/temp_dir.h"
#include "xscreensaver/xscreensaver_prefs.h"

namespace vitrelle::xscreensaver {
namespace {

// The tests go from text to disk: first the value picked out of resource text, then its expansion
// against a home folder, both on plain strings, then DaemonImageDirectory on real files under a
// scratch HOME. There an empty result means that no usable folder is set. The last two tests cover
// paths that may name a picture file and stand for its folder, and there a missing path is not
// turned into an empty one.
TEST(XScreenSaverPrefs, ReadsTheLastImageDirectoryResource) {
    struct Case {
        std::string text;
        std::string value;
    };
    // The last matching line wins, so /a followed by /b gives /b. A backslash at a line's end
    // joins the next line on: /split and ted become /splitted, and an imageDirectory inside the
    // continued programs value is no key of its own, which leaves /real. Blanks before the key are
    // skipped, but one between key and colon spoils the match, so /plain beats /spaced.
    const Case cases[] = {
        {"# XScreenSaver Preferences File\ntimeout:\t0:10:00\nimageDirectory:\t/home/u/Pictures\nmode:\t\trandom\n",
         "/home/u/Pictures"},
        {"imageDirectory:   ~/My Photos  \r\n", "~/My Photos"},
        {"imageDirectory:\t\n", ""},
        {"imageDirectory: /a\nimageDirectory: /b\n", "/b"},
        // Only the plain key, in that case, as the daemon's picture grabber reads it.
        {"*imageDirectory: /star", ""},
        {"XScreenSaver.imageDirectory: /class\nxscreensaver*imageDirectory: /loose\n", ""},
        {"IMAGEDIRECTORY: /upper\nimagedirectory: /lower\n", ""},
        {"imageDirectory: /plain\n*imageDirectory: /star\nimageDirectory : /spaced\n", "/plain"},
        {"  imageDirectory: /indented\n", "/indented"},
        {"programs:\t\\\n  imageDirectory: /inside \\\n  more\nimageDirectory: /real\n", "/real"},
        {"imageDirectory: /split\\\nted\n", "/splitted"},
        {"imageDirectoryX: /no\nXimageDirectory: /no\n", ""},
        {"", ""},
        {std::string("\x00\xff\xfe garbage ::: \n\n\\", 18), ""},
        {"chooseRandomImages: True\ngrabDesktopImages: False\n", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ImageDirectoryFromText(c.text), c.value) << c.text;
}

// Asks the password database instead of assuming /root, since root's home differs between systems;
// empty when there is no such entry.
std::string RootHome() {
    const struct passwd* root = getpwnam("root");
    return root != nullptr && root->pw_dir != nullptr ? root->pw_dir : "";
}

TEST(XScreenSaverPrefs, ExpandsTheHomeFolderAsTheDaemonDoes) {
    struct Case {
        std::string value, home, expanded;
    };
    // A bare ~ takes the given home and is empty without one, while ~root does not depend on it. A
    // user that is not found leaves the text as it was; a URL or an embedded NUL gives an empty
    // result.
    const Case cases[] = {
        {"~/Pictures", "/home/u", "/home/u/Pictures"},
        {"~", "/home/u", "/home/u"},
        {"/srv/photos", "/home/u", "/srv/photos"},
        {"~other/Pictures", "/home/u", "~other/Pictures"},
        {"~root/Pictures", "/home/u", RootHome() + "/Pictures"},
        {"~root", "", RootHome()},
        {"~/Pictures", "", ""},
        {"https://example.org/feed.rss", "/home/u", ""},
        {std::string("/a\0b", 4), "/home/u", ""},
        {"", "/home/u", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ExpandImageDirectory(c.value, c.home), c.expanded) << c.value;
}

// HOME pointed at a scratch folder with an empty Pictures folder while it lives.
class ScratchHome {
public:
    ScratchHome() { folder_.Folder("Pictures"); }
    const std::string& path() const { return folder_.path(); }
    std::string prefs() const { return path() + "/.xscreensaver"; }

private:
    // folder_ must come before home_, which reads its path. Destruction runs in reverse, so home_
    // ends while the folder still exists.
    const test::TempDir folder_{"home"};
    const test::ScopedVariable home_{"HOME", folder_.path()};
};

TEST(XScreenSaverPrefs, UsesTheSettingOnlyWhenTheFileIsPlainAndNamesAFolder) {
    ScratchHome home;
    EXPECT_EQ(DaemonImageDirectory(), "");  // no file

    test::WriteFile(home.prefs(), "imageDirectory:\t~/Pictures\n");
    EXPECT_EQ(DaemonImageDirectory(), home.path() + "/Pictures");
    test::WriteFile(home.prefs(), "imageDirectory:\t" + home.path() + "/Pictures\n");
    EXPECT_EQ(DaemonImageDirectory(), home.path() + "/Pictures");

    test::WriteFile(home.prefs(), "*imageDirectory:\t~/Pictures\nXScreenSaver.imageDirectory:\t~/Pictures\n");
    EXPECT_EQ(DaemonImageDirectory(), "");
    test::WriteFile(home.prefs(), "imageDirectory:\t~root\n");
    EXPECT_EQ(DaemonImageDirectory(), RootHome());

    test::WriteFile(home.prefs(), "imageDirectory:\t~/Missing\n");
    EXPECT_EQ(DaemonImageDirectory(), "");
    test::WriteFile(home.prefs(), "imageDirectory:\t~/.xscreensaver\n");  // a file, not a folder
    EXPECT_EQ(DaemonImageDirectory(), "");

    // Too large to be the daemon's, though it names the folder.
    test::WriteFile(home.prefs(), test::OverTheCap("imageDirectory:\t~/Pictures\n", size_t(kPrefsMaxBytes), '#'));
    EXPECT_EQ(DaemonImageDirectory(), "");

    for (const test::HostileEntry& entry : test::HostileEntries()) {
        SCOPED_TRACE(entry.label);
        // The previous entry may be a directory or a link, which WriteFile's kind of overwriting
        // would not replace; remove_all deletes a link without following it.
        std::filesystem::remove_all(home.prefs());
        // An entry that could not be made is skipped rather than counted as a failure.
        if (!test::MakeHostile(entry, home.prefs())) continue;
        EXPECT_EQ(DaemonImageDirectory(), "");
        chmod(home.prefs().c_str(), 0600);
    }
}

TEST(XScreenSaverPrefs, APictureFileStandsForItsFolder) {
    ScratchHome home;
    // One byte is no valid picture: it is enough that the path names a file.
    test::WriteBytes(home.path() + "/Pictures/a.png", {1});
    EXPECT_EQ(FolderOfPicture(home.path() + "/Pictures/a.png"), home.path() + "/Pictures");
    EXPECT_EQ(FolderOfPicture(home.path() + "/Pictures"), home.path() + "/Pictures");
    EXPECT_EQ(FolderOfPicture(home.path() + "/Nothing"), home.path() + "/Nothing");
    EXPECT_EQ(FolderOfPicture(""), "");
}

// --photos as the settings panel stores it, with a literal `~`.
TEST(XScreenSaverPrefs, PhotosExpandsTheHomeFolderThenTakesAFilesFolder) {
    ScratchHome home;
    test::WriteFile(home.path() + "/Pictures/leaf.png", "x");
    struct Case {
        std::string option, folder;
    };
    // Expansion comes first, then the step from file to folder. ~/Missing/leaf.png is therefore
    // expanded but keeps its last part, because no such file exists, and an unknown user's ~ stays
    // literal.
    const Case cases[] = {
        {"~/Pictures/leaf.png", home.path() + "/Pictures"},
        {"~/Pictures", home.path() + "/Pictures"},
        {"~", home.path()},
        {"~/Missing/leaf.png", home.path() + "/Missing/leaf.png"},
        {"~root", RootHome()},
        {"~nosuchuser-vitrelle/leaf.png", "~nosuchuser-vitrelle/leaf.png"},
        {home.path() + "/Pictures/leaf.png", home.path() + "/Pictures"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(PhotosFolder(c.option), c.folder) << c.option;
}

}  // namespace
}  // namespace vitrelle::xscreensaver
