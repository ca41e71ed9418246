# Shows that cmake/CheckLayers.cmake rejects each way of reaching past the
# layers, and accepts includes that keep to them: every case is a small source
# tree of its own, checked with the program's layer table.
#   cmake -DSOURCE_DIR=<repo> -DWORK_DIR=<scratch folder> -P tests/FolderLayersTest.cmake
cmake_minimum_required(VERSION 3.25)

set(failures 0)

# check_case(<name> <file> <text> <expected>): a tree holding one file with
# that text; expected is a pattern the check's complaint must match, or
# "accepted".
function(check_case name file text expected)
  set(tree ${WORK_DIR}/${name})
  file(REMOVE_RECURSE ${tree})
  file(COPY ${SOURCE_DIR}/cmake/RivadurLayers.cmake DESTINATION ${tree}/cmake)
  file(WRITE ${tree}/${file} "${text}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -P ${SOURCE_DIR}/cmake/CheckLayers.cmake
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(REGEX REPLACE "[ \t\r\n]+" " " output "${output}")
  if(expected STREQUAL "accepted")
    if(NOT result EQUAL 0)
      message(SEND_ERROR "${name}: rejected, but keeps to the layers: ${output}")
    endif()
  elseif(result EQUAL 0)
    message(SEND_ERROR "${name}: accepted ${file}: ${text}")
  elseif(NOT output MATCHES "${expected}")
    message(SEND_ERROR "${name}: rejected for another reason than \"${expected}\": ${output}")
  endif()
endfunction()

check_case(relative_up imaging/Tool.cpp [[#include "../receive/ReceiveHelpTexts.h"]]
  "imaging/Tool.cpp includes ../receive/ReceiveHelpTexts.h: a relative include may not leave imaging/")
check_case(relative_through_a_folder imaging/Tool.cpp [[#include "base/../receive/ReceiveHelpTexts.h"]]
  "a relative include may not leave imaging/")
check_case(relative_to_a_lower_folder imaging/Tool.h [[#include "../base/Log.h"]]
  "a relative include may not leave imaging/")
check_case(upwards imaging/Tool.cpp [[#include "receive/ReceiveHelpTexts.h"]]
  "imaging may not use receive")
check_case(upwards_in_angle_brackets imaging/Tool.cpp [[#include <receive/ReceiveHelpTexts.h>]]
  "imaging may not use receive")
check_case(sideways schedule/broadcast/Row.cpp [[#include "imaging/MapRaster.h"]]
  "schedule/broadcast may not use imaging")
check_case(absolute imaging/Tool.cpp [[#include "/src/rivadur/receive/ReceiveWindow.h"]]
  "an absolute path")
check_case(test_above_its_folder tests/imaging/ToolTest.cpp [[#include "receive/ReceiveWindow.h"]]
  "tests/imaging may not use receive")
check_case(test_of_a_lower_folder_using_the_application tests/prefs/PrefsTest.cpp [[#include "app/App.h"]]
  "tests/prefs may not use app")
check_case(test_reaching_into_another_test_folder tests/reception/ToolTest.cpp [[#include "../receive/QuietDialogs.h"]]
  "a relative include may not leave tests/reception/")
check_case(engine_test_using_the_program tests/engine/BlockTest.cpp [[#include "reception/EngineClient.h"]]
  "tests/engine may not use reception")
check_case(benchmark_reaching_into_tests bench/tool_bench.cpp [[#include "../tests/support/WaitFor.h"]]
  "a relative include may not leave bench/")
check_case(undeclared_folder tools/helper.cpp [[#include "base/Log.h"]]
  "tools/helper.cpp lies in no declared folder")
check_case(downwards imaging/Tool.cpp [[#include "reception/Phasing.h"
#include "./ToolParts.h"
#include <QImage>]] accepted)
check_case(test_of_its_own_layer tests/imaging/ToolTest.cpp [[#include "imaging/MapRaster.h"
#include "reception/PositionTrailer.h"
#include "TestServices.h"]] accepted)
check_case(application_test tests/app/WindowsTest.cpp [[#include "app/App.h"
#include "receive/ReceiveWindow.h"]] accepted)
