# The Windows programs and the zip they are shipped in.

# Linked statically, so that the zip needs no DLL beside the programs: the
# C++ run-time, winpthreads and SDL2 are inside each .exe.  Windows
# programs without a console window: a double-click shows the game alone.
# Release builds leave out the symbols, most of them the libraries'.
foreach(program kruxola controls_exe)
  target_link_options(${program} PRIVATE -static -mwindows $<$<CONFIG:Release,MinSizeRel>:-s>)
endforeach()

set(KRUXOLA_ZIP_DIR ${CMAKE_BINARY_DIR} CACHE PATH "Where the Windows zip is made")
set(KRUXOLA_ZIP ${KRUXOLA_ZIP_DIR}/kruxola-${PROJECT_VERSION}-win64.zip)
add_custom_command(
  OUTPUT ${KRUXOLA_ZIP}
  COMMAND ${CMAKE_COMMAND} -DZIP=${KRUXOLA_ZIP} -DSTAGE=${CMAKE_BINARY_DIR}/zip
          -DPROGRAMS=$<TARGET_FILE:kruxola>$<SEMICOLON>$<TARGET_FILE:controls_exe>
          -DREADME=${PROJECT_SOURCE_DIR}/README.md -DLICENCE=${PROJECT_SOURCE_DIR}/LICENSE
          -P ${CMAKE_CURRENT_LIST_DIR}/win_zip.cmake
  DEPENDS kruxola controls_exe ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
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
