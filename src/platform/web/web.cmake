# Set-up of the web build, included by the top-level CMakeLists.txt under
# emcmake: the font table comes from a native build (font2cpp must run on
# the build machine), and every C++ file is built with exceptions, because a
# hand-off unwinds by one through frames that may be asleep.
set(KRUXOLA_FONT_CPP "" CACHE FILEPATH "font_data.cpp made by a native build")
if(NOT EXISTS "${KRUXOLA_FONT_CPP}")
  message(FATAL_ERROR "KRUXOLA_FONT_CPP must name the font table of a native build (scripts/web.sh makes one)")
endif()
add_compile_options(-fexceptions)
