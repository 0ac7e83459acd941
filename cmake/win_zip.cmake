# Packs the Windows zip: cmake -DZIP=... -DSTAGE=... -DPROGRAMS=a;b
# -DREADME=... -DDEPARTURES=README.md -DLICENCE=... -P win_zip.cmake
#
# The README's line [DEPARTURES] becomes the list of README.md's section
# "Where this port departs from the original", as plain text.
#
# Everything lies at the top of the zip, so that Windows' "Extract all"
# gives one folder with the game in it.  The texts get Windows line ends and
# the .txt name that opens them in Notepad.

file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})
foreach(program IN LISTS PROGRAMS)
  file(COPY ${program} DESTINATION ${STAGE})
endforeach()

function(windows_text from to)
  file(READ ${from} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${to} "${text}")
endfunction()
file(READ ${DEPARTURES} markdown)
string(REGEX MATCH "\n## Where this port departs from the original\n\n[^\n]*\n\n(.*)" found "${markdown}")
if(NOT found)
  message(FATAL_ERROR "${DEPARTURES} has no section \"Where this port departs from the original\"")
endif()
string(REGEX REPLACE "\n## .*" "" departures "${CMAKE_MATCH_1}")
string(REPLACE "**" "" departures "${departures}")
string(REPLACE "`" "" departures "${departures}")
file(READ ${README} readme)
string(FIND "${readme}" "\n[DEPARTURES]\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${README} has no line [DEPARTURES]")
endif()
string(REPLACE "\n[DEPARTURES]\n" "\n${departures}" readme "${readme}")
file(WRITE ${STAGE}/README.md.txt "${readme}")
windows_text(${STAGE}/README.md.txt ${STAGE}/README.txt)
file(REMOVE ${STAGE}/README.md.txt)
windows_text(${LICENCE} ${STAGE}/LICENSE.txt)

file(GLOB entries RELATIVE ${STAGE} ${STAGE}/*)
list(SORT entries)
file(REMOVE ${ZIP})
# A fixed time stamp: the same programs give the same zip.
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip "--mtime=2000-01-01 00:00:00Z" -- ${entries}
                WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot write ${ZIP}")
endif()
