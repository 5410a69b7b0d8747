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
# The user folder's further formats: HEIF/HEIC/AVIF, WebP, and EXIF for
# JPEG's orientation (Debian: libheif-dev, libwebp-dev, libexif-dev).
find_package(PkgConfig REQUIRED)
pkg_check_modules(HEIF REQUIRED IMPORTED_TARGET libheif)
pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp)
pkg_check_modules(EXIF REQUIRED IMPORTED_TARGET libexif)
# GIF, TIFF and SVG (Debian: libgif-dev, libtiff-dev, librsvg2-dev with cairo),
# and zlib for compressed SVG (zlib1g-dev).
find_package(GIF REQUIRED)
find_package(ZLIB REQUIRED)
find_package(TIFF REQUIRED)
pkg_check_modules(RSVG REQUIRED IMPORTED_TARGET librsvg-2.0 cairo)
if(VITRELLE_TESTS)
  # The tests' file system whose listing never answers.
  pkg_check_modules(FUSE3 REQUIRED IMPORTED_TARGET fuse3)
endif()
