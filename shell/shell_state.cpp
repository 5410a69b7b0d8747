/*
 * Builds the one shared state on first use; resetting overwrites it in place.
 */
#include "shell/shell_state.h"

namespace vitrelle::shell {

ShellState& Shell() {
    static ShellState state;
    return state;
}

void ResetShellStateForTest() { Shell() = ShellState(); }

}  // namespace vitrelle::shell
