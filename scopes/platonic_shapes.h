// The seven shapes of the Platonic Solids scope (lists 2 to 8): cube, three-
// sided cone, octahedron, coarse sphere, capped octagonal cylinder,
// icosahedron, dodecahedron.
#pragma once

#include <memory>

#include "scopes/shape_list.h"

namespace vitrelle {

constexpr int kPlatonicShapeCount = 7;

// Compiles shape `index` (0 to 6) into its list; null if it cannot be allocated.
std::unique_ptr<ShapeList> MakePlatonicShape(int index);

}  // namespace vitrelle
