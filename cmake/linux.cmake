# Linux: the libraries that the build finds on the system. Included by
# CMakeLists.txt.

find_package(GLUT REQUIRED)
find_package(X11 REQUIRED)
foreach(x11_part Xrandr Xtst)
  if(NOT X11_${x11_part}_FOUND)
    message(FATAL_ERROR "X11 ${x11_part} not found (Debian: lib${x11_part}-dev, in lower case)")
  endif()
endforeach()
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
