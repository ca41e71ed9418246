# Renders a man page with every warning on; fails on any warning.
#   cmake -DMAN=<man> -DPAGE=<page> -P cmake/CheckManPage.cmake
execute_process(COMMAND ${MAN} --warnings -E UTF-8 -l ${PAGE}
  OUTPUT_VARIABLE rendered ERROR_VARIABLE warnings RESULT_VARIABLE status
  ENCODING UTF-8)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "" OR rendered STREQUAL "")
  message(FATAL_ERROR "man --warnings -l ${PAGE} (status ${status}):\n${warnings}")
endif()
