// freeglut's solids (the Platonic scope) draw nothing before glutInit, and
// glutInit may run once per process only: a second call ends the process.
#pragma once

namespace vitrelle {

// Calls glutInit the first time, with a program name of its own (glutInit
// takes -display, -geometry and the like out of the argv it is given). The
// engine calls it before any scope starts; tests and benchmarks that draw
// scopes without an engine call it too.
//
// On X11 glutInit opens $DISPLAY and ends the process when it cannot: call
// it only with a current context, that is once the caller has opened the
// display and reported, clearly, when there is none.
void EnsureGlutInitialized();

}  // namespace vitrelle
