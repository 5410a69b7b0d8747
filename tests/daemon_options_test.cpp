// The options that the screen-saver daemon adds, taken out of the arguments
// before the saver's own command line is read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/command_line.h"
#include "shell/daemon_options.h"

namespace vitrelle::shell {
namespace {

struct Parsed {
    bool ok = false;
    DaemonOptions options;
};

Parsed Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "/usr/libexec/xscreensaver/vitrelle");
    Parsed parsed;
    std::string error;
    parsed.ok = ParseDaemonOptions(int(args.size()), args.data(), &parsed.options, &error);
    if (!parsed.ok) {
        EXPECT_FALSE(error.empty());
    }
    return parsed;
}

TEST(DaemonOptionsTest, TakesItsOwnOptionsAndKeepsTheRestInOrder) {
    struct Case {
        std::vector<const char*> args;
        bool root;
        bool haveWindowId;
        unsigned long windowId;
        int useMirrors;
        std::string line;  // what the saver's own parser then reads
    };
    const Case cases[] = {
        {{"--root"}, true, false, 0, -1, "/usr/libexec/xscreensaver/vitrelle"},
        {{"-root", "--no-mirrors"}, true, false, 0, 0, "/usr/libexec/xscreensaver/vitrelle"},
        {{"--window-id", "0x2a00007"}, false, true, 0x2a00007, -1, "/usr/libexec/xscreensaver/vitrelle"},
        {{"-window-id", "44040199", "--mirrors"}, false, true, 44040199, 1, "/usr/libexec/xscreensaver/vitrelle"},
        {{"--no-mirrors", "--mirrors"}, false, false, 0, 1, "/usr/libexec/xscreensaver/vitrelle"},
        {{"/p", "--root", "123"}, true, false, 0, -1, "/usr/libexec/xscreensaver/vitrelle /p 123"},
        {{"//s", "-Root", "---root"}, false, false, 0, -1, "/usr/libexec/xscreensaver/vitrelle //s -Root ---root"},
        {{"--window-id", "0XFFFFFFFF"}, false, true, 0xFFFFFFFFu, -1, "/usr/libexec/xscreensaver/vitrelle"},
    };
    for (const Case& c : cases) {
        const Parsed p = Parse(c.args);
        SCOPED_TRACE(c.line);
        ASSERT_TRUE(p.ok);
        EXPECT_EQ(p.options.root, c.root);
        EXPECT_EQ(p.options.haveWindowId, c.haveWindowId);
        EXPECT_EQ(p.options.windowId, c.windowId);
        EXPECT_EQ(p.options.useMirrors, c.useMirrors);
        EXPECT_EQ(JoinCommandLine(p.options.rest), c.line);
    }
}

TEST(DaemonOptionsTest, RejectsAWindowIdThatIsNotOne) {
    for (const char* id : {"", "0x", "0x12zz", "12abc", " 12", "+12", "-12", "0x100000000", "4294967296",
                           "99999999999999999999999"}) {
        EXPECT_FALSE(Parse({"--window-id", id}).ok) << "\"" << id << "\"";
        unsigned long value = 7;
        EXPECT_FALSE(ParseWindowId(id, &value)) << "\"" << id << "\"";
        EXPECT_EQ(value, 7u);
    }
    EXPECT_FALSE(Parse({"--window-id"}).ok);
    EXPECT_FALSE(Parse({"--root", "-window-id"}).ok);
}

TEST(DaemonOptionsTest, QuotesAProgramNameWithSpaces) {
    EXPECT_EQ(JoinCommandLine({"/opt/my savers/vitrelle", "/s"}), "\"/opt/my savers/vitrelle\" /s");
    EXPECT_EQ(JoinCommandLine({}), "vitrelle");
}

TEST(DaemonOptionsTest, NoProgramNameChangesWhatTheLineMeans) {
    for (const char* name : {"\"vit", "\" ", " \"", "a \"b", "\"a b\"", "\"\"", "\"/a", "vit\"", "/opt/my savers/vitrelle",
                             " ", "", "\t", "vit\trelle"}) {
        SCOPED_TRACE(std::string("name [") + name + "]");
        const CommandLine alone = ParseCommandLine(JoinCommandLine({name}).c_str(), [] { return WindowHandle(9); });
        EXPECT_EQ(int(alone.mode), int(RunMode::Configure));
        EXPECT_EQ(alone.window, 0u);
        EXPECT_EQ(int(ParseCommandLine(JoinCommandLine({name, "/a"}).c_str(), nullptr).mode),
                  int(RunMode::ChangePassword));
        const CommandLine preview = ParseCommandLine(JoinCommandLine({name, "/p", "123"}).c_str(), nullptr);
        EXPECT_EQ(int(preview.mode), int(RunMode::Preview));
        EXPECT_EQ(preview.window, 123u);
    }
    EXPECT_EQ(JoinCommandLine({"\"vit", "/a"}), "vitrelle /a");
}

}  // namespace
}  // namespace vitrelle::shell
