// A path's leading `~` expanded as a shell expands it, with HOME set to
// anything.
#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "system/home_folder.h"

namespace vitrelle::system {
namespace {

// The password database's folder for a user name, or for this process's
// user when the name is null.
std::string PasswdHome(const char* name) {
    // Both calls may return a pointer to static storage that the next lookup overwrites, so the
    // folder is copied into the returned string at once.
    const struct passwd* entry = name != nullptr ? getpwnam(name) : getpwuid(getuid());
    return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
}

// HOME set to a value (or unset) while it lives.
class HomeVariable {
public:
    explicit HomeVariable(const std::optional<std::string>& value) {
        // Copied before HOME changes, because setenv or unsetenv may invalidate the pointer getenv
        // returned.
        if (const char* home = getenv("HOME")) saved_ = std::string(home);
        // An empty value still leaves HOME set, to "", which differs from unset; the table below
        // covers both.
        if (value) setenv("HOME", value->c_str(), 1);
        else unsetenv("HOME");
    }
    ~HomeVariable() {
        if (saved_) setenv("HOME", saved_->c_str(), 1);
        else unsetenv("HOME");
    }

private:
    std::optional<std::string> saved_;
};

TEST(HomeFolder, ExpandsALeadingTildeAsAShellDoes) {
    const std::string root = PasswdHome("root");
    const std::string mine = PasswdHome(nullptr);
    ASSERT_FALSE(root.empty());
    ASSERT_EQ(root[0], '/');
    // Without a usable HOME, the password database's folder (when absolute).
    const bool mineUsable = !mine.empty() && mine[0] == '/';
    // A home of /home/u gives /home/u/x, while / gives /x rather than //x; with no absolute folder
    // the path is expected back unchanged.
    const std::string mineX = mineUsable ? (mine == "/" ? "/x" : mine + "/x") : "~/x";
    const std::optional<std::string> unset;
    struct Case {
        std::optional<std::string> home;
        std::string path, expanded;
    };
    // The row with an embedded NUL passes its length, 8, since a plain literal would end at "~ro";
    // the whole string must come back, bytes after the NUL included.
    const Case cases[] = {
        {"/home/u", "~", "/home/u"},
        {"/home/u", "~/x", "/home/u/x"},
        {"/home/u", "~/", "/home/u/"},
        {"/home/u", "~/a b/~c", "/home/u/a b/~c"},
        {"/home/u/", "~/x", "/home/u/x"},
        {"/", "~/x", "/x"},
        {"/", "~", "/"},
        {"/home/u", "~root/x", root == "/" ? "/x" : root + "/x"},
        {"/home/u", "~root", root},
        {"/home/u", "~nosuchuser-vitrelle/x", "~nosuchuser-vitrelle/x"},
        {"/home/u", "~nosuchuser-vitrelle", "~nosuchuser-vitrelle"},
        {"/home/u", std::string("~ro\0ot/x", 8), std::string("~ro\0ot/x", 8)},
        {"/home/u", "a~b", "a~b"},
        {"/home/u", "/~x", "/~x"},
        {"/home/u", "x/~/y", "x/~/y"},
        {"/home/u", " ~/x", " ~/x"},
        {"/home/u", "", ""},
        {"", "~/x", mineX},
        {"relative/home", "~/x", mineX},
        {unset, "~/x", mineX},
        {"", "/abs/x", "/abs/x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("HOME=" + c.home.value_or("(unset)") + " path=" + c.path);
        // Lives for one row, so the previous HOME is back before the next row saves it.
        HomeVariable home(c.home);
        EXPECT_EQ(ExpandHome(c.path), c.expanded);
    }
}

TEST(HomeFolder, ExpandHomeWithLeavesThePathWithoutAnAbsoluteFolder) {
    // The last folder is itself a tilde: it counts as not absolute and is not expanded in turn.
    for (const char* home : {"", "relative", "~"}) {
        EXPECT_EQ(ExpandHomeWith("~/x", home), "~/x") << home;
        EXPECT_EQ(ExpandHomeWith("~", home), "~") << home;
    }
    EXPECT_EQ(ExpandHomeWith("~/x", "/h"), "/h/x");
}

}  // namespace
}  // namespace vitrelle::system
