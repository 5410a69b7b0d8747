// The one GLX framebuffer configuration the saver, the renderer and the GL
// tests draw with: RGBA, 8 bits a channel, double-buffered, drawn to a
// window, with a depth buffer. The depth buffer must be asked for (GLX
// prefers none otherwise, and GLX_DEPTH_SIZE 16 yields the deepest there is)
// and the scopes depend on the depth test.
#pragma once

#include <GL/glx.h>
#include <X11/Xlib.h>

namespace vitrelle::x11 {

// The first configuration of `screen` that fits, into *config. With
// `mustMatch` (a window made by someone else, whose visual is fixed) only
// one of that visual, preferring one with depth and then taking any
// double-buffered RGBA one. False when none fits.
bool ChooseGlxConfig(Display* display, int screen, Visual* mustMatch, GLXFBConfig* config);

}  // namespace vitrelle::x11
