// Fixed display-list numbers shared by the engine and all scopes. Lists are
// never allocated from OpenGL nor deleted; recompiling a number replaces it.
#pragma once

namespace vitrelle {

constexpr unsigned kSceneList = 1;          // the engine's per-frame scene
constexpr unsigned kShapeListBase = 2;      // shape index s lives in list s + 2
constexpr unsigned kParlorPieceListBase = 5;   // pieces 0..30: lists 5..35
constexpr unsigned kPlatonicSolidListBase = 9;  // solids 0..119: lists 9..128

}  // namespace vitrelle
