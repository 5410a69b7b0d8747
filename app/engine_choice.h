// Which engine the Linux saver runs, from its options and where it draws.
#pragma once

#include "app/linux_options.h"
#include "shell/frame_renderer.h"

namespace vitrelle::app {

// The saver's own engine (scope type 0, seeded from the calendar time) unless
// --scope asks for another scope or the daemon's window needs a seed of its
// own (InstanceSeed). A scope that shows pictures takes them from --photos,
// else under the daemon from the picture folder of its settings, else from
// Photos/ (TGA only); a user's folder in a new order every run. The glow's
// path: --glow, else VITRELLE_GLOW, else the composite on software renderers.
shell::FrameRendererFactory ChosenEngine(const LinuxOptions& options, bool underDaemon);

}  // namespace vitrelle::app
