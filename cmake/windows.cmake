# Windows (cross-built with mingw-w64): freeglut, cross-built as a static
# library. Included by CMakeLists.txt.

# freeglut cross-built as a static library (scripts/build-windows.sh).
set(VITRELLE_FREEGLUT_ROOT "" CACHE PATH "Install prefix of the static freeglut for Windows")
find_library(VITRELLE_FREEGLUT_LIBRARY freeglut_static PATHS "${VITRELLE_FREEGLUT_ROOT}/lib"
             NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
add_library(GLUT::GLUT STATIC IMPORTED)
set_target_properties(GLUT::GLUT PROPERTIES
  IMPORTED_LOCATION "${VITRELLE_FREEGLUT_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${VITRELLE_FREEGLUT_ROOT}/include"
  INTERFACE_COMPILE_DEFINITIONS FREEGLUT_STATIC
  INTERFACE_LINK_LIBRARIES "OpenGL::GL;OpenGL::GLU;winmm;gdi32;user32")
