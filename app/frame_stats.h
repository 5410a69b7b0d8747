// The frames the saver draws, for the rate that VITRELLE_FRAME_STATS=1 prints
// when it ends.
#pragma once

#include <cstdint>

#include "shell/frame_renderer.h"

namespace vitrelle::app {

// Frames drawn (swapped, or onto the front buffer as trail frames) and when
// the first one began, in the system counter's seconds.
struct FrameCount {
    uint64_t frames = 0;
    double firstFrame = 0.0;
};

// `factory`'s engines, with every frame they draw counted in *count, which
// must outlive them.
shell::FrameRendererFactory Counted(shell::FrameRendererFactory factory, FrameCount* count);

// With VITRELLE_FRAME_STATS=1 in the environment, "vitrelle: N frames in S s:
// R frames per second" on standard error, timed from the first frame on:
// loading and the window's making are not drawing.
void PrintFrameStatsIfAsked(const FrameCount& count);

}  // namespace vitrelle::app
