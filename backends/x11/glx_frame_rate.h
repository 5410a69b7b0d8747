// The frame rate drawn on the picture (-fps), as the screen-saver daemon's own
// display modes show it: "FPS: 27.0" in the lower left corner, white over an
// opaque black box drawn every frame so that trail frames stay readable. The
// text is in freeglut's bitmap fonts, which the program carries itself, so it
// looks the same on every X server; its size follows the window's height
// (line heights of 14 to 29 pixels, the largest from 1015 lines up). The
// engine's picture is drawn first and left as it is but for the box.
#pragma once

#include <cstdint>
#include <memory>

#include "shell/frame_renderer.h"

namespace vitrelle::x11 {

// Wraps `factory`'s engines: after each frame the rate is drawn into the
// buffer the frame went to. Counts every frame, trail frames too. Calls
// glutInit (engine/glut_init.h) if nothing has yet.
shell::FrameRendererFactory WithFrameRate(shell::FrameRendererFactory factory);

}  // namespace vitrelle::x11
