/*
 * A static flag lets the first call run glutInit and makes later calls return immediately.
 */
#include "engine/glut_init.h"

#include <GL/freeglut.h>

namespace vitrelle {

void EnsureGlutInitialized() {
    static bool done = false;
    if (done) return;
    done = true;
    static char name[] = "vitrelle";
    int argc = 1;
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
}

}  // namespace vitrelle
