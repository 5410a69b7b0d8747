// Motion shared by the objects of all scopes: a phase from 0 to 1 advanced
// every frame by 1 / (c x fps), so that a pass takes c seconds.
#pragma once

namespace vitrelle {

// The frame rate for motion: 30 when the estimate is below 0.001, above 1000
// or not a number.
inline float MotionFps(float fps) { return (fps >= 0.001f && fps <= 1000.0f) ? fps : 30.0f; }

inline float PhaseStep(float fps, float secondsPerPass) { return 1.0f / (secondsPerPass * MotionFps(fps)); }

}  // namespace vitrelle
