// What a test sees and does on its X server: finds and makes windows, reads
// their pixels from the screen and checks them for a kaleidoscope, and drives
// the keyboard and pointer through XTest.
#pragma once

// GoogleTest before Xlib, which defines None as a macro.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/mirror_measure.h"

namespace vitrelle::test {

// The first window (depth first, from the root) whose name is `name`; 0
// when none appears within `seconds`.
Window WaitForWindow(Display* display, const std::string& name, double seconds);
// A mapped top-level window with the screen's default visual, black until
// someone draws in it.
Window MapTopLevel(Display* display, int x, int y, int width, int height);
// Children of `parent`, in stacking order.
std::vector<Window> Children(Display* display, Window parent);
bool WindowSize(Display* display, Window window, int* width, int* height);

// RGBA of the window's area on the screen, top row first.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    bool Uniform() const;
    BlockMirror MirrorImage() const { return MeasureBlockMirror({rgba.data(), width, height, width}); }
    bool operator==(const Screenshot& o) const { return rgba == o.rgba; }
};
Screenshot Capture(Display* display, Window window);

// Whether the window shows a kaleidoscope that fills it: a picture of
// width x height, lit in all four quadrants, mirror-symmetric about its
// vertical centre line. The glow layers are lit by the scope's light, which
// falls on them from one side: while glow is on (stretches of ten seconds
// and more, now and then half a minute when several come in a row) the
// picture is brighter on one side. Captures are tried for up to `seconds`;
// the failure tells the last one.
::testing::AssertionResult FillsWithMirroredPicture(Display* display, Window window, int width, int height,
                                                    double seconds = 60);

void PressKey(Display* display, const char* keysymName);
void MovePointer(Display* display, int x, int y);

}  // namespace vitrelle::test
