// The overlay coordinate space of the glow effect: x 0 (left) to 640 (right),
// y 0 (top) to 480 (bottom), mapped onto the whole viewport.
#pragma once

namespace vitrelle {

void PushOverlayProjection();
void PopOverlayProjection();

}  // namespace vitrelle
