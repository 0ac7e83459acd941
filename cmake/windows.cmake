# The Windows programs and the zip they are shipped in.

# Linked statically, so that the zip needs no DLL beside the programs: the
# C++ run-time, winpthreads and SDL2 are inside each .exe.  Windows
# programs without a console window: a double-click shows the game alone.
# Release builds leave out the symbols, most of them the libraries'.
foreach(program kruxola controls_exe)
  target_link_options(${program} PRIVATE -static -mwindows $<$<CONFIG:Release,MinSizeRel>:-s>)
endforeach()

# Each program's resources (packaging/windows/program.rc.in): the icon that
# the build machine's make_icon draws, the version, and a manifest that
# declares the Windows versions the programs know and per-monitor DPI
# awareness.
enable_language(RC)
set(KRUXOLA_WIN_DIST ${CMAKE_BINARY_DIR}/windows)
set(KRUXOLA_ICO ${KRUXOLA_WIN_DIST}/kruxola.ico)
add_custom_command(
  OUTPUT ${KRUXOLA_ICO}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KRUXOLA_WIN_DIST}
  COMMAND ${KRUXOLA_MAKE_ICON} --ico ${KRUXOLA_ICO} 16 24 32 48 64 128 256
  DEPENDS kruxola_tools ${KRUXOLA_MAKE_ICON}
  COMMENT "Drawing the Windows icon")
add_custom_target(kruxola_ico DEPENDS ${KRUXOLA_ICO})
foreach(program kruxola controls_exe)
  if(program STREQUAL kruxola)
    set(KRUXOLA_RC_NAME kruxola)
    set(KRUXOLA_RC_DESCRIPTION "KRUXOLA, noughts and crosses")
  else()
    set(KRUXOLA_RC_NAME controls)
    set(KRUXOLA_RC_DESCRIPTION "KRUXOLA control setup")
  endif()
  get_target_property(KRUXOLA_RC_FILE ${program} OUTPUT_NAME)
  if(NOT KRUXOLA_RC_FILE)
    set(KRUXOLA_RC_FILE ${program}.exe)
  endif()
  set(KRUXOLA_MANIFEST ${KRUXOLA_WIN_DIST}/${KRUXOLA_RC_NAME}.manifest)
  configure_file(packaging/windows/program.manifest.in ${KRUXOLA_MANIFEST} @ONLY)
  configure_file(packaging/windows/program.rc.in ${KRUXOLA_WIN_DIST}/${KRUXOLA_RC_NAME}.rc @ONLY)
  target_sources(${program} PRIVATE ${KRUXOLA_WIN_DIST}/${KRUXOLA_RC_NAME}.rc)
  set_source_files_properties(${KRUXOLA_WIN_DIST}/${KRUXOLA_RC_NAME}.rc PROPERTIES
    OBJECT_DEPENDS "${KRUXOLA_ICO};${KRUXOLA_MANIFEST}")
  add_dependencies(${program} kruxola_ico)
endforeach()

# The README for Windows players: its options from the texts --help prints
# (tools/make_manual.cpp), its departures from README.md (win_zip.cmake).
configure_file(packaging/windows/README.txt.in ${KRUXOLA_WIN_DIST}/README.txt.configured @ONLY)
add_custom_command(
  OUTPUT ${KRUXOLA_WIN_DIST}/README.txt
  COMMAND ${KRUXOLA_MAKE_MANUAL} windows-text ${KRUXOLA_WIN_DIST}/README.txt.configured ${KRUXOLA_WIN_DIST}/README.txt
  DEPENDS kruxola_tools ${KRUXOLA_MAKE_MANUAL} ${KRUXOLA_WIN_DIST}/README.txt.configured
  COMMENT "Writing the Windows README")

set(KRUXOLA_ZIP_DIR ${CMAKE_BINARY_DIR} CACHE PATH "Where the Windows zip is made")
set(KRUXOLA_ZIP ${KRUXOLA_ZIP_DIR}/kruxola-${PROJECT_VERSION}-win64.zip)
add_custom_command(
  OUTPUT ${KRUXOLA_ZIP}
  COMMAND ${CMAKE_COMMAND} -DZIP=${KRUXOLA_ZIP} -DSTAGE=${CMAKE_BINARY_DIR}/zip
          -DPROGRAMS=$<TARGET_FILE:kruxola>$<SEMICOLON>$<TARGET_FILE:controls_exe>
          -DREADME=${KRUXOLA_WIN_DIST}/README.txt -DDEPARTURES=${PROJECT_SOURCE_DIR}/README.md
          -DLICENCE=${PROJECT_SOURCE_DIR}/LICENSE
          -P ${CMAKE_CURRENT_LIST_DIR}/win_zip.cmake
  DEPENDS kruxola controls_exe ${KRUXOLA_WIN_DIST}/README.txt ${PROJECT_SOURCE_DIR}/README.md
          ${PROJECT_SOURCE_DIR}/LICENSE
          ${CMAKE_CURRENT_LIST_DIR}/win_zip.cmake
  COMMENT "Packing the Windows zip"
  VERBATIM)
add_custom_target(kruxola_zip ALL DEPENDS ${KRUXOLA_ZIP})
# Where the zip is, for scripts that do not know the version.
file(WRITE ${CMAKE_BINARY_DIR}/zip-name "${KRUXOLA_ZIP}\n")

# Not shipped: the program the Windows tests kill in the middle of a save.
add_executable(save_loop tests/win/save_loop.cpp)
target_link_libraries(save_loop PRIVATE kruxola_controls)
target_link_options(save_loop PRIVATE -static)
