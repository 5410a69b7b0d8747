// Opening the X display: one wording for its failure, and an empty DISPLAY
// taken as none.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "backends/x11/x11_display.h"

namespace vitrelle::test {
namespace {

// Each case sets or clears DISPLAY, tries to open the display and compares the error text; a
// separate test opens the session's own display and so needs a running X server.
struct DisplayCase {
    const char* display;  // nullptr: unset
    const char* error;
};

class XDisplayFailure : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(XDisplayFailure, SaysWhy) {
    const char* saved = std::getenv("DISPLAY");
    // Copied because setenv and unsetenv may invalidate the pointer that getenv returned.
    const std::string previous = saved != nullptr ? saved : "";
    if (GetParam().display != nullptr)
        setenv("DISPLAY", GetParam().display, 1);
    else
        unsetenv("DISPLAY");
    std::string error;
    Display* display = x11::OpenXDisplay(&error);
    // Restored before the assertions: ASSERT_EQ leaves the test on failure, and a changed DISPLAY
    // would leak into later tests of this process.
    if (saved != nullptr) setenv("DISPLAY", previous.c_str(), 1);
    else unsetenv("DISPLAY");
    ASSERT_EQ(display, nullptr);
    EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(Cases, XDisplayFailure,
                         ::testing::Values(DisplayCase{nullptr, "cannot open the X display (DISPLAY is not set)"},
                                           DisplayCase{"", "cannot open the X display (DISPLAY is not set)"},
                                           DisplayCase{":65000", "cannot open the X display \":65000\""}));

TEST(XDisplay, OpensTheDisplayOfTheSession) {
    // A sentinel: it shows that success leaves the error string unwritten.
    std::string error = "untouched";
    Display* display = x11::OpenXDisplay(&error);
    ASSERT_NE(display, nullptr) << "no X display (DISPLAY) to test with";
    EXPECT_EQ(error, "untouched");
    XCloseDisplay(display);
}

}  // namespace
}  // namespace vitrelle::test
