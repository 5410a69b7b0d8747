// The frame rate drawn on the picture (-fps), as the screen-saver daemon's own
// display modes show it: in the lower left corner, in one of the X server's
// own fonts (a larger one on large windows), over an opaque box drawn every
// frame so that trail frames stay readable. The engine's picture is drawn
// first and left as it is but for the box.
#pragma once

#include <cstdint>
#include <memory>

#include "shell/frame_renderer.h"

typedef struct _XDisplay Display;

namespace vitrelle::x11 {

// The first display list of the font's glyphs: far above the lists the
// scopes use (they are numbered from 1).
constexpr unsigned kFrameRateListBase = 1000;

// Wraps `factory`'s engines: after each frame the rate is drawn into the
// buffer the frame went to. Counts every frame, trail frames too.
shell::FrameRendererFactory WithFrameRate(Display* display, shell::FrameRendererFactory factory);

}  // namespace vitrelle::x11
