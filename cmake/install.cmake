# Installing on Linux and the Debian package, included by the top-level
# CMakeLists.txt.  (The two programs' folders are set with the emulated
# machine there.)

# The icon, drawn by the game's own drawing code at build time (make_icon,
# one of the build machine's tools).
set(KRUXOLA_ICON_SIZES 16 22 24 32 48 64 128 256)
set(KRUXOLA_ICON_DIR ${CMAKE_CURRENT_BINARY_DIR}/icons)
set(KRUXOLA_ICONS)
foreach(size ${KRUXOLA_ICON_SIZES})
  list(APPEND KRUXOLA_ICONS ${KRUXOLA_ICON_DIR}/${size}x${size}/apps/kruxola.png)
endforeach()
add_custom_command(
  OUTPUT ${KRUXOLA_ICONS}
  COMMAND ${KRUXOLA_MAKE_ICON} ${KRUXOLA_ICON_DIR} ${KRUXOLA_ICON_SIZES}
  DEPENDS kruxola_tools ${KRUXOLA_MAKE_ICON}
  COMMENT "Drawing the icon")
add_custom_target(kruxola_icons ALL DEPENDS ${KRUXOLA_ICONS})

# The desktop's name for the game, shared by its menu entry and its
# AppStream metainfo.
set(KRUXOLA_APP_ID io.github.kruxola.kruxola)
set(KRUXOLA_RELEASE_DATE 2026-12-23)
set(KRUXOLA_MAINTAINER "The KRUXOLA authors <kruxola@example.org>" CACHE STRING
    "Maintainer of the Debian package, as Name <address>")
set(KRUXOLA_DIST ${CMAKE_CURRENT_BINARY_DIR}/dist)
configure_file(packaging/kruxola.desktop.in ${KRUXOLA_DIST}/${KRUXOLA_APP_ID}.desktop COPYONLY)
configure_file(packaging/kruxola.metainfo.xml.in ${KRUXOLA_DIST}/${KRUXOLA_APP_ID}.metainfo.xml @ONLY)
configure_file(packaging/kruxola.6.in ${KRUXOLA_DIST}/kruxola.6.configured @ONLY)
# The options section comes from the texts --help prints.
add_custom_command(
  OUTPUT ${KRUXOLA_DIST}/kruxola.6
  COMMAND ${KRUXOLA_MAKE_MANUAL} man ${KRUXOLA_DIST}/kruxola.6.configured ${KRUXOLA_DIST}/kruxola.6
  DEPENDS kruxola_tools ${KRUXOLA_MAKE_MANUAL} ${KRUXOLA_DIST}/kruxola.6.configured
  COMMENT "Writing the manual page")
configure_file(packaging/changelog.in ${KRUXOLA_DIST}/changelog @ONLY)
# Manual pages and changelogs are installed compressed, as Debian has them;
# -n leaves the time out, so that a rebuild gives the same bytes.
find_program(KRUXOLA_GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT ${KRUXOLA_DIST}/kruxola.6.gz ${KRUXOLA_DIST}/changelog.gz
  COMMAND ${KRUXOLA_GZIP} -9nkf ${KRUXOLA_DIST}/kruxola.6 ${KRUXOLA_DIST}/changelog
  DEPENDS ${KRUXOLA_DIST}/kruxola.6 ${KRUXOLA_DIST}/changelog
  COMMENT "Compressing the manual page and the changelog")
add_custom_target(kruxola_docs ALL DEPENDS ${KRUXOLA_DIST}/kruxola.6.gz ${KRUXOLA_DIST}/changelog.gz)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS kruxola RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS controls_exe RUNTIME DESTINATION ${KRUXOLA_CONTROLS_INSTALL_DIR})
install(FILES ${KRUXOLA_DIST}/${KRUXOLA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${KRUXOLA_DIST}/${KRUXOLA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${KRUXOLA_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${KRUXOLA_DIST}/kruxola.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES README.md LICENSE packaging/copyright ${KRUXOLA_DIST}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# --- The Debian package: cpack -G DEB in the build folder -----------------
set(CPACK_PACKAGE_NAME kruxola)
set(CPACK_PACKAGE_VENDOR "The KRUXOLA authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "noughts and crosses on a 640 x 480 PC screen")
set(CPACK_PACKAGE_DESCRIPTION
  "KRUXOLA is noughts and crosses as a DOS-era PC game played it: a 640 x 480
screen of sixteen colours, the numeric keypad and the mouse, two speaker
tones after each won game and a running score of the series. One player
plays against the computer, or two players share the machine, one on the
keypad and one with the mouse.")
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KRUXOLA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
