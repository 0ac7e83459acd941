# The warnings our code is built with, as a target to link: kruxola_platform
# passes them on to everything built on it, and the build machine's tools
# (tools/) link them themselves.  A player's build must not fail because a
# newer compiler warns about something new; the test run turns warnings into
# errors with KRUXOLA_WERROR.
add_library(kruxola_warnings INTERFACE)
target_compile_options(kruxola_warnings INTERFACE
  -Wall -Wextra $<$<BOOL:${KRUXOLA_WERROR}>:-Werror>
  # GCC 12 at -O3 warns about "const char*" + std::string inside libstdc++
  # itself (a known false positive of -Wrestrict).
  $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
