/*
 * Holds the single process-wide EngineState; resetting overwrites it with fresh defaults.
 */
#include "engine/engine_state.h"

namespace vitrelle {
namespace {
EngineState gState;
}

EngineState& Engine() { return gState; }

void ResetEngineStateForTest() { gState = EngineState(); }

}  // namespace vitrelle
