# Linux: the seams of vitrelle_core on POSIX, one library per backend, the
# programs vitrelle, vitrelle-render and vitrelle-screenshot, the tests,
# benchmarks and fuzzers, and the Debian package. Included by CMakeLists.txt.

find_package(GLUT REQUIRED)
find_package(X11 REQUIRED)
foreach(x11_part Xrandr Xtst)
  if(NOT X11_${x11_part}_FOUND)
    message(FATAL_ERROR "X11 ${x11_part} not found (Debian: lib${x11_part}-dev, in lower case)")
  endif()
endforeach()
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)

# The seams on POSIX, and the user's pictures (PNG and JPEG besides TGA).
target_sources(vitrelle_core PRIVATE platform/posix_clock.cpp platform/posix_dir_search.cpp
               platform/posix_file_input.cpp scopes/png_image.cpp scopes/jpeg_image.cpp scopes/picture_file.cpp)
target_link_libraries(vitrelle_core PUBLIC OpenGL::GL OpenGL::GLU GLUT::GLUT PNG::PNG JPEG::JPEG)

# The options a screen-saver daemon (or a user) adds on Linux, --help and
# --version; the help text names the picture limits of vitrelle_core.
add_library(vitrelle_daemon_options STATIC shell/daemon_options.cpp)
target_link_libraries(vitrelle_daemon_options PUBLIC vitrelle_shell vitrelle_core)

# The end signals' stop request, which every wait of the Linux saver watches.
add_library(vitrelle_stop_request STATIC platform/posix_stop_request.cpp)
target_include_directories(vitrelle_stop_request PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(vitrelle_stop_request PUBLIC vitrelle_warnings)

# Xlib helpers of every X11 file: the error trap, the window look-ups,
# opening the display.
add_library(vitrelle_xlib STATIC platform/x_error_trap.cpp platform/x11_window_lookup.cpp platform/x_display.cpp)
target_include_directories(vitrelle_xlib PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(vitrelle_xlib PUBLIC vitrelle_warnings X11::X11)

# The GLX configuration that both GLX windows (the saver's and the tools')
# choose.
add_library(vitrelle_glx_config STATIC platform/glx_config.cpp)
target_include_directories(vitrelle_glx_config PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(vitrelle_glx_config PUBLIC vitrelle_warnings OpenGL::GLX X11::X11)

# Dialog units to pixels: arithmetic only, testable without a display.
add_library(vitrelle_dialog_units STATIC platform/dialog_units.cpp)
target_include_directories(vitrelle_dialog_units PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(vitrelle_dialog_units PUBLIC vitrelle_warnings)

# The settings store (the registry as a file in the registry editor's export
# format) and the X screen-saver daemon's own settings file ~/.xscreensaver:
# its list of savers and its picture folder. No X.
add_library(vitrelle_linux_settings STATIC platform/registry_file.cpp platform/atomic_file.cpp platform/home_folder.cpp
            platform/registry_text.cpp platform/xscreensaver_prefs.cpp platform/xscreensaver_programs.cpp)
target_link_libraries(vitrelle_linux_settings PUBLIC vitrelle_shell vitrelle_core)

# The tools' window: a GLX window and context for the renderer, the GL tests
# and the benchmarks.
add_library(vitrelle_glx_window STATIC platform/glx_window.cpp)
target_link_libraries(vitrelle_glx_window PUBLIC vitrelle_core vitrelle_glx_config vitrelle_xlib OpenGL::GLX X11::X11)

# The saver's backend: the shell's platform on X11 (windows, the message
# pump, the screen's size from XRandR) and its GLX context, and the session.
# Its freeglut start (InitGlutOnce) is the tools' window's.
add_library(vitrelle_x11_backend STATIC platform/x11_window.cpp platform/glx_context.cpp platform/x11_session.cpp)
target_link_libraries(vitrelle_x11_backend PUBLIC vitrelle_shell vitrelle_daemon_options vitrelle_stop_request
                      vitrelle_xlib vitrelle_glx_config OpenGL::GLX X11::X11 X11::Xrandr)

# The configuration dialog and the message boxes with FLTK 1.3. Debian's
# FLTKConfig.cmake fails without the fluid package, so the library and
# headers are found directly (libfltk.so brings its own X dependencies).
find_path(FLTK_INCLUDE_DIR FL/Fl.H)
find_library(FLTK_BASE_LIBRARY fltk)
if(NOT FLTK_INCLUDE_DIR OR NOT FLTK_BASE_LIBRARY)
  message(FATAL_ERROR "FLTK 1.3 not found (Debian: libfltk1.3-dev)")
endif()
add_library(vitrelle_fltk STATIC platform/fltk_display.cpp platform/fltk_dialog.cpp platform/fltk_message_box.cpp)
target_include_directories(vitrelle_fltk SYSTEM PUBLIC ${FLTK_INCLUDE_DIR})
target_link_libraries(vitrelle_fltk PUBLIC vitrelle_shell vitrelle_stop_request vitrelle_xlib vitrelle_dialog_units
                      ${FLTK_BASE_LIBRARY} X11::X11)

# The Linux saver: the shell on X11 and GLX with the engine, settings in a
# file, the dialog and message boxes with FLTK.
add_executable(vitrelle app/main_linux.cpp app/scope_engine_renderer.cpp)
target_link_libraries(vitrelle PRIVATE vitrelle_x11_backend vitrelle_fltk vitrelle_linux_settings vitrelle_core)

# vitrelle-render: headless renders of any scope to PNG.
add_library(vitrelle_render_tool STATIC tools/render_options.cpp tools/png_writer.cpp)
target_link_libraries(vitrelle_render_tool PUBLIC vitrelle_core PNG::PNG)
add_executable(vitrelle-render tools/render_main.cpp)
target_link_libraries(vitrelle-render PRIVATE vitrelle_render_tool vitrelle_glx_window)

# vitrelle-screenshot: a window or the screen of an X display to PNG.
add_library(vitrelle_x11_capture STATIC platform/x11_capture.cpp)
target_include_directories(vitrelle_x11_capture PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(vitrelle_x11_capture PUBLIC vitrelle_warnings X11::X11)
add_executable(vitrelle-screenshot tools/screenshot_main.cpp)
target_link_libraries(vitrelle-screenshot PRIVATE vitrelle_render_tool vitrelle_daemon_options vitrelle_x11_capture vitrelle_xlib)

include(${CMAKE_CURRENT_LIST_DIR}/debian_package.cmake)

if(VITRELLE_BENCH)
  find_package(benchmark QUIET)
  if(benchmark_FOUND)
    add_subdirectory(bench)
  else()
    message(STATUS "Google Benchmark not found: no benchmarks")
  endif()
endif()

if(VITRELLE_FUZZ)
  add_subdirectory(tests/fuzz)
endif()

if(VITRELLE_TESTS)
  enable_testing()
  add_subdirectory(tests)
endif()
