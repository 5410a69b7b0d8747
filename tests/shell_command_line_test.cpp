// The command line: its run modes and window-handle argument.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "shell/command_line.h"
#include "shell/types.h"

namespace vitrelle::test {
namespace {

using shell::CommandLine;
using shell::ParseAtoi;
using shell::ParseCommandLine;
using shell::RunMode;
using shell::WindowHandle;

constexpr WindowHandle kForeground = 9999;

// A handle as the command line forms it from a signed int.
WindowHandle H(int32_t value) { return WindowHandle(intptr_t(value)); }

struct LineCase {
    const char* line;
    RunMode mode;
    WindowHandle window;
    bool asksForeground;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << '"' << (c.line ? c.line : "(null)") << '"'; }

class CommandLineTable : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLineTable, ModeWindowAndForegroundQuery) {
    const LineCase& c = GetParam();
    int foregroundCalls = 0;
    const CommandLine parsed = ParseCommandLine(c.line, [&] {
        ++foregroundCalls;
        return kForeground;
    });
    EXPECT_EQ(int(parsed.mode), int(c.mode));
    EXPECT_EQ(parsed.window, c.window);
    EXPECT_EQ(foregroundCalls, c.asksForeground ? 1 : 0);
}

const LineCase kLines[] = {
    // Nothing after the program name: Configure with no owner.
    {"saver.scr", RunMode::Configure, 0, false},
    {"saver.scr ", RunMode::Configure, 0, false},
    {"saver.scr     ", RunMode::Configure, 0, false},
    {"\"C:\\Program Files\\Vitrelle\\saver.scr\"", RunMode::Configure, 0, false},
    {"\"C:\\Program Files\\Vitrelle\\saver.scr\"   ", RunMode::Configure, 0, false},
    {"", RunMode::Configure, 0, false},
    {nullptr, RunMode::Configure, 0, false},
    // An unterminated quote: the whole line is the name.
    {"\"C:\\Program Files\\saver.scr /s", RunMode::Configure, 0, false},

    // A quoted path with spaces, then the option.
    {"\"C:\\Program Files\\Vitrelle\\saver.scr\" /s", RunMode::Saver, 0, false},
    {"\"C:\\Program Files\\Vitrelle\\saver.scr\"    /p 4567", RunMode::Preview, 4567, false},
    // The option right after the closing quote.
    {"\"saver.scr\"/s", RunMode::Saver, 0, false},
    {"\"saver.scr\"s", RunMode::Saver, 0, false},
    // An unquoted path ends at its first space: "Files\..." is then the option.
    {"C:\\Program Files\\Vitrelle\\saver.scr /s", RunMode::NoAction, 0, false},
    {"C:\\PROGRA~1\\saver.scr /s", RunMode::Saver, 0, false},
    {"saver.scr    /s", RunMode::Saver, 0, false},

    // Only the space is blank: a tab after an unquoted name is part of it.
    {"saver.scr\t/s", RunMode::Configure, 0, false},
    // ... up to the first space: here "4567" is the option character.
    {"saver.scr\t/p 4567", RunMode::NoAction, 0, false},
    // After a quoted name the tab is the option character.
    {"\"saver.scr\"\t/s", RunMode::NoAction, 0, false},
    {"saver.scr \t/s", RunMode::NoAction, 0, false},

    // Configure: bare c asks for the foreground window, and only then.
    {"saver.scr /c", RunMode::Configure, kForeground, true},
    {"saver.scr /C", RunMode::Configure, kForeground, true},
    {"saver.scr c", RunMode::Configure, kForeground, true},
    {"saver.scr -c", RunMode::Configure, kForeground, true},
    {"saver.scr /c   ", RunMode::Configure, kForeground, true},
    {"saver.scr /c:", RunMode::Configure, kForeground, true},
    {"saver.scr /c : :", RunMode::Configure, kForeground, true},
    {"saver.scr /c:1234", RunMode::Configure, 1234, false},
    {"saver.scr /C 1234", RunMode::Configure, 1234, false},
    {"saver.scr /c: :1234", RunMode::Configure, 1234, false},
    {"saver.scr /c x", RunMode::Configure, 0, false},
    {"saver.scr /cx", RunMode::Configure, 0, false},
    // A tab is not skipped by the letter's own skip, so something follows
    // and atoi (which does skip it) finds no number.
    {"saver.scr /c\t", RunMode::Configure, 0, false},
    {"saver.scr /c\t77", RunMode::Configure, 77, false},

    // Preview.
    {"saver.scr /p 4567", RunMode::Preview, 4567, false},
    {"saver.scr /P:4567", RunMode::Preview, 4567, false},
    {"saver.scr /l 4567", RunMode::Preview, 4567, false},
    {"saver.scr /L4567", RunMode::Preview, 4567, false},
    {"saver.scr -p 4567", RunMode::Preview, 4567, false},
    {"saver.scr -P::  ::4567", RunMode::Preview, 4567, false},
    {"saver.scr p 4567", RunMode::Preview, 4567, false},
    {"saver.scr /p", RunMode::Preview, 0, false},
    {"saver.scr /p x", RunMode::Preview, 0, false},

    // ChangePassword.
    {"saver.scr /a", RunMode::ChangePassword, 0, false},
    {"saver.scr /A 88", RunMode::ChangePassword, 88, false},
    {"saver.scr -a:88", RunMode::ChangePassword, 88, false},
    {"saver.scr a88", RunMode::ChangePassword, 88, false},

    // Saver: whatever follows the letter is ignored.
    {"saver.scr /s", RunMode::Saver, 0, false},
    {"saver.scr /S anything", RunMode::Saver, 0, false},
    {"saver.scr /s 1234", RunMode::Saver, 0, false},
    {"saver.scr -S", RunMode::Saver, 0, false},
    {"saver.scr s", RunMode::Saver, 0, false},
    {"saver.scr /saver", RunMode::Saver, 0, false},

    // Not recognised: None, handle 0.
    {"saver.scr /x", RunMode::NoAction, 0, false},
    {"saver.scr //s", RunMode::NoAction, 0, false},
    {"saver.scr -/s", RunMode::NoAction, 0, false},
    {"saver.scr /-s", RunMode::NoAction, 0, false},
    {"saver.scr /", RunMode::NoAction, 0, false},
    {"saver.scr -", RunMode::NoAction, 0, false},
    {"saver.scr / s", RunMode::NoAction, 0, false},
    {"saver.scr /1234", RunMode::NoAction, 0, false},
    {"saver.scr x 4567", RunMode::NoAction, 0, false},

    // The number as atoi reads it.
    {"saver.scr /p -5", RunMode::Preview, H(-5), false},
    {"saver.scr /p +42", RunMode::Preview, 42, false},
    {"saver.scr /p - 5", RunMode::Preview, 0, false},
    {"saver.scr /p +-5", RunMode::Preview, 0, false},
    {"saver.scr /p :-7", RunMode::Preview, H(-7), false},
    {"saver.scr /p \t 77", RunMode::Preview, 77, false},
    {"saver.scr /p \t\n\v\f\r77", RunMode::Preview, 77, false},
    {"saver.scr /p :\t:5", RunMode::Preview, 0, false},
    {"saver.scr /p 12ab", RunMode::Preview, 12, false},
    {"saver.scr /p 12 34", RunMode::Preview, 12, false},
    {"saver.scr /p 0x10", RunMode::Preview, 0, false},
    {"saver.scr /p 000123", RunMode::Preview, 123, false},
    {"saver.scr /p 2147483647", RunMode::Preview, H(INT32_MAX), false},
    {"saver.scr /p 2147483648", RunMode::Preview, H(INT32_MAX), false},
    {"saver.scr /p 99999999999999999999999", RunMode::Preview, H(INT32_MAX), false},
    {"saver.scr /p -2147483648", RunMode::Preview, H(INT32_MIN), false},
    {"saver.scr /p -2147483649", RunMode::Preview, H(INT32_MIN), false},
    {"saver.scr /p -99999999999999999999999", RunMode::Preview, H(INT32_MIN), false},
    {"saver.scr /c -1", RunMode::Configure, H(-1), false},
    {"saver.scr /a 4294967297", RunMode::ChangePassword, H(INT32_MAX), false},
};

INSTANTIATE_TEST_SUITE_P(Lines, CommandLineTable, ::testing::ValuesIn(kLines));

TEST(ParseAtoi, AsTheCLibraryWithSaturation) {
    EXPECT_EQ(ParseAtoi(""), 0);
    EXPECT_EQ(ParseAtoi("+"), 0);
    EXPECT_EQ(ParseAtoi("-"), 0);
    EXPECT_EQ(ParseAtoi("-0"), 0);
    EXPECT_EQ(ParseAtoi(" \t\n\v\f\r-12x"), -12);
    EXPECT_EQ(ParseAtoi("42"), 42);
    EXPECT_EQ(ParseAtoi("4 2"), 4);
    EXPECT_EQ(ParseAtoi(" + 4"), 0);
    EXPECT_EQ(ParseAtoi("2147483647"), INT32_MAX);
    EXPECT_EQ(ParseAtoi("2147483648"), INT32_MAX);
    EXPECT_EQ(ParseAtoi("-2147483648"), INT32_MIN);
    EXPECT_EQ(ParseAtoi("-2147483649"), INT32_MIN);
    EXPECT_EQ(ParseAtoi("123456789012345678901234567890"), INT32_MAX);
    EXPECT_EQ(ParseAtoi("-123456789012345678901234567890"), INT32_MIN);
}

TEST(ParseCommandLine, NoForegroundFunctionGivesNoOwner) {
    const CommandLine parsed = ParseCommandLine("saver.scr /c", nullptr);
    EXPECT_EQ(int(parsed.mode), int(RunMode::Configure));
    EXPECT_EQ(parsed.window, 0u);
}

}  // namespace
}  // namespace vitrelle::test
