// OpenGL 1.1 and GLU, with what Windows' headers need before them.
#pragma once

#ifdef _WIN32
#include <windows.h>
#endif
#include <GL/gl.h>
#include <GL/glu.h>
