# Writes the page (index.html) with its own scripts written into it.
#   cmake -DTEMPLATE=index.html -DOUTPUT=DIR/index.html -DSTART=start.js -DDATABASE=database.js
#         -DCONTROLS=page_controls.js -P make_page.cmake
foreach(part START DATABASE CONTROLS)
  file(READ "${${part}}" text)
  # The page's parser would end the script at the first "</script".
  string(TOLOWER "${text}" lower)
  string(FIND "${lower}" "</script" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${${part}} holds \"</script\", which would end its script in the page")
  endif()
  set(KRUXOLA_PAGE_${part} "\n${text}")
endforeach()
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
