# The Linux install layout and its Debian package (cpack -G DEB); included by
# cmake/linux.cmake once the vitrelle target exists.

# Installing: the program in bin/ with the decoder program it runs for each
# picture beside it (it looks for it there) and, for the X screen-saver daemon, in
# libexec/xscreensaver/ as a relative link to it (one copy, and the link
# holds under any prefix or DESTDIR); the daemon's description of it, the
# icon, a menu entry for the settings dialog, mate-screensaver's display-mode
# entry, the manual pages, and the copyright file and changelog.
# `cpack -G DEB` packages the same layout under /usr. Nothing is installed
# into another package's files or a home folder: the user adds the saver to
# the xscreensaver daemon's list with vitrelle --add-to-xscreensaver.
include(GNUInstallDirs)
install(TARGETS vitrelle vitrelle-decode RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set(VITRELLE_HACK_DIR ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver)
file(RELATIVE_PATH VITRELLE_HACK_TARGET /prefix/${VITRELLE_HACK_DIR} /prefix/${CMAKE_INSTALL_BINDIR}/vitrelle)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
file(CREATE_LINK ${VITRELLE_HACK_TARGET} ${CMAKE_BINARY_DIR}/packaging/vitrelle SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/packaging/vitrelle DESTINATION ${VITRELLE_HACK_DIR})
install(FILES packaging/vitrelle.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
install(FILES packaging/vitrelle.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES packaging/vitrelle-settings.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The display mode for mate-screensaver, in the format of the daemon's own
# entries: its Exec and TryExec name the hack folder of the prefix installed
# into (/usr for the package, /usr/local by default), written at install time.
set(VITRELLE_MATE_ENTRY ${CMAKE_BINARY_DIR}/packaging/screensavers/vitrelle.desktop)
install(CODE "
  file(READ \"${CMAKE_SOURCE_DIR}/packaging/vitrelle.desktop\" entry)
  string(REPLACE \"/usr/${VITRELLE_HACK_DIR}/\" \"\${CMAKE_INSTALL_PREFIX}/${VITRELLE_HACK_DIR}/\" entry \"\${entry}\")
  file(WRITE \"${VITRELLE_MATE_ENTRY}\" \"\${entry}\")")
install(FILES ${VITRELLE_MATE_ENTRY} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications/screensavers)

# The changelog names the project's version first.
file(STRINGS packaging/changelog VITRELLE_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT VITRELLE_CHANGELOG_TOP MATCHES "^vitrelle \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog starts with \"${VITRELLE_CHANGELOG_TOP}\", not version ${PROJECT_VERSION}")
endif()
# The manual pages and the changelog compressed as Debian wants them: gzip -9,
# without name or time stamp, so the same sources give the same bytes.
find_program(VITRELLE_GZIP gzip REQUIRED)
set(VITRELLE_GZIPPED)
foreach(doc vitrelle.6 vitrelle-decode.6 changelog)
  set(gzipped ${CMAKE_BINARY_DIR}/packaging/${doc}.gz)
  add_custom_command(OUTPUT ${gzipped}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/packaging/${doc} ${CMAKE_BINARY_DIR}/packaging/${doc}
    COMMAND ${VITRELLE_GZIP} -9 -n -f ${CMAKE_BINARY_DIR}/packaging/${doc}
    DEPENDS packaging/${doc} VERBATIM)
  list(APPEND VITRELLE_GZIPPED ${gzipped})
endforeach()
add_custom_target(vitrelle_package_docs ALL DEPENDS ${VITRELLE_GZIPPED})
install(FILES ${CMAKE_BINARY_DIR}/packaging/vitrelle.6.gz ${CMAKE_BINARY_DIR}/packaging/vitrelle-decode.6.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vitrelle)

set(VITRELLE_MAINTAINER "Vitrelle developers <vitrelle@example.org>" CACHE STRING
    "The Debian package's Maintainer field: a name and an address")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vitrelle)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vitrelle developers")
set(CPACK_PACKAGE_CONTACT "${VITRELLE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "kaleidoscope screen saver for X11 and xscreensaver")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_VITRELLE_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/package_strip.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VITRELLE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Vitrelle shows turning Platonic solids, the drifting glass pieces of a
classic parlor scope, or your own pictures, through a wedge of mirrors.
It runs full screen on its own (vitrelle /s) or as a display mode of
xscreensaver: run vitrelle --add-to-xscreensaver once, and it shows as
Vitrelle screen saver in xscreensaver-settings. Under MATE, pick
Vitrelle in the screensaver preferences. Its own settings dialog is
vitrelle /c.")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xscreensaver)
find_program(VITRELLE_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(VITRELLE_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  # The libraries the program links, by their Debian 12 packages.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libc6, libgcc-s1, libstdc++6, libx11-6, libxrandr2, libglx0, libopengl0, libglu1-mesa, libglut3.12, libfltk1.3, libpng16-16, libjpeg62-turbo, libheif1, libwebp7, libexif12, libgif7, libtiff6, librsvg2-2, libcairo2, libglib2.0-0")
endif()
include(CPack)
