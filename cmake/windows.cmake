# Windows (cross-built with mingw-w64): the seams of vitrelle_core on Win32,
# the Win32 backend, vitrelle.scr and the helpers of its tests under Wine.
# Included by CMakeLists.txt.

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

target_sources(vitrelle_core PRIVATE platform/win32_clock.cpp platform/win32_dir_search.cpp
               platform/win32_file_input.cpp)
target_link_libraries(vitrelle_core PUBLIC OpenGL::GL OpenGL::GLU GLUT::GLUT)

# The shell's platform on Win32: window, pixel format and pump, the
# registry, the dialog and message boxes.
add_library(vitrelle_win32_backend STATIC
  platform/win32_shell_platform.cpp
  platform/win32_registry.cpp
  platform/win32_dialog.cpp
)
target_link_libraries(vitrelle_win32_backend PUBLIC vitrelle_shell vitrelle_core gdi32 user32 advapi32)

# The Windows screen saver: the Win32 backend with the engine, resources,
# static runtime so that it needs no compiler DLLs.
enable_language(RC)
add_executable(vitrelle.scr WIN32 app/main_win32.cpp app/scope_engine_renderer.cpp resources/vitrelle.rc)
set_target_properties(vitrelle.scr PROPERTIES OUTPUT_NAME vitrelle SUFFIX .scr)
target_link_libraries(vitrelle.scr PRIVATE vitrelle_win32_backend vitrelle_core winmm -static)
# The release build ships without symbols or debugging data.
target_link_options(vitrelle.scr PRIVATE $<$<OR:$<CONFIG:Release>,$<CONFIG:MinSizeRel>>:-s>)

if(VITRELLE_TESTS)
  add_subdirectory(tests/wine)
endif()
