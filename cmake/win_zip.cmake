# Packs the Windows zip: cmake -DZIP=... -DSTAGE=... -DPROGRAMS=a;b
# -DREADME=... -DLICENCE=... -P win_zip.cmake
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
windows_text(${README} ${STAGE}/README.txt)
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
