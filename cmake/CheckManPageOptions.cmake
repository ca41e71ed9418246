# The man page names every option that the program's --help-all prints, and
# --help-all prints every option that --help does.
#   cmake -DPROGRAM=<bin/rivadur> -DPAGE=<man page source> -P cmake/CheckManPageOptions.cmake
cmake_minimum_required(VERSION 3.25)

function(options_printed_by argument result)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=no-such-platform ${PROGRAM} ${argument}
    OUTPUT_VARIABLE help RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${argument} ended with status ${status}")
  endif()
  string(REGEX MATCHALL "\n  [^\n]*" lines "${help}")
  set(options)
  foreach(line IN LISTS lines)
    # "  -h, --help   Displays ..." names -h and help.
    string(REGEX REPLACE "^\n  ((-[^ ,]+(, )?)+).*" "\\1" names "${line}")
    string(REGEX MATCHALL "-[a-z?][a-z-]*" names "${names}")
    list(APPEND options ${names})
  endforeach()
  set(${result} ${options} PARENT_SCOPE)
endfunction()

options_printed_by(--help shortHelp)
options_printed_by(--help-all fullHelp)
file(READ ${PAGE} page)
set(failures)
foreach(option IN LISTS shortHelp)
  if(NOT option IN_LIST fullHelp)
    list(APPEND failures "--help-all does not print ${option}, which --help prints")
  endif()
endforeach()
foreach(option IN LISTS fullHelp)
  # In the page's roff source every dash is "\-"; Qt's options are written
  # there with one dash.
  string(REGEX REPLACE "^-+" "" word "${option}")
  string(REPLACE "-" "\\\\-" word "${word}")
  if(NOT page MATCHES "\\\\-${word}[^a-z\\\\]")
    list(APPEND failures "the man page does not name ${option}")
  endif()
endforeach()
list(LENGTH fullHelp count)
if(count LESS 10)
  message(FATAL_ERROR "--help-all prints only: ${fullHelp}")
endif()
if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
