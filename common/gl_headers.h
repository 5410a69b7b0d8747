// OpenGL 1.1 and GLU, with what Windows' headers need before them.
#pragma once

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// windef.h's 16-bit leftovers would turn variables named near and far into nothing.
#undef near
#undef far
#endif
#include <GL/gl.h>
#include <GL/glu.h>
