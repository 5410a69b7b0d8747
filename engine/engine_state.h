// State the engine keeps once per process beside the engine object: the frame
// clock, the count of forced full frames and the glow textures' names. One
// engine per process behaves exactly as if it were global; tests reset it.
#pragma once

#include "common/gl_headers.h"
#include "engine/frame_clock.h"

namespace vitrelle {

struct EngineState {
    FrameClock clock;
    int forcedClearFrames = 2;  // the first two frames after start are full
    GLuint glowTexture = 0;
    GLuint glowSumTexture = 0;  // the composite's sum, made only on that path
    int glowSumSide = 0;        // the side its level 0 has; 0 while undefined
};

EngineState& Engine();

// Back to the values at program start. For tests only.
void ResetEngineStateForTest();

}  // namespace vitrelle
