# Writes the page's service worker (sw.js.in) with the list of the page's
# files and a version named by their contents, so that any change to any of
# them is a new version.
#   cmake -DTEMPLATE=sw.js.in -DOUTPUT=DIR/sw.js -DDIR=DIR -DFILES=a:b -P make_sw.cmake
string(REPLACE ":" ";" FILES "${FILES}")
set(sums "")
set(names "")
foreach(name ${FILES})
  file(SHA256 "${DIR}/${name}" sum)
  string(APPEND sums "${name} ${sum}\n")
  list(APPEND names "'${name}'")
endforeach()
string(SHA256 version "${sums}")
string(SUBSTRING "${version}" 0 16 KRUXOLA_SW_VERSION)
list(JOIN names ", " KRUXOLA_SW_FILES)
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
