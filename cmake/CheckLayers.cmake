# Checks the folder include graph against cmake/RivadurLayers.cmake:
#   cmake -DSOURCE_DIR=<repo> -P cmake/CheckLayers.cmake
# The declared layers must form an acyclic graph (each folder uses only
# folders listed before it); every include of a program folder must name the
# including folder itself or one it may use, and so must every include of the
# tests and benchmarks (a test folder sees what its program folder sees); no
# include may climb out of its folder with "..", nor be an absolute path; and
# every folder with program or test sources must be declared (build folders,
# debian/ and the engine aside). It prints the graph the sources draw.
cmake_minimum_required(VERSION 3.25)
include(${SOURCE_DIR}/cmake/RivadurLayers.cmake)

set(below "")
foreach(folder ${RIVADUR_FOLDERS})
  foreach(used ${RIVADUR_USES_${folder}})
    if(NOT used IN_LIST below)
      message(SEND_ERROR "${folder} may use ${used}, which is not declared below it: the layers have a cycle")
    endif()
  endforeach()
  list(APPEND below ${folder})
endforeach()

# The longest of `folders` that a path lies in, or "".
function(longest_folder path folders out)
  set(found "")
  foreach(folder ${folders})
    string(LENGTH "${folder}/" length)
    string(SUBSTRING "${path}" 0 ${length} head)
    if(head STREQUAL "${folder}/")
      string(LENGTH "${found}" foundLength)
      if(length GREATER foundLength)
        set(found ${folder})
      endif()
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# The declared program folder a path lies in, or "".
function(folder_of path out)
  longest_folder("${path}" "${RIVADUR_FOLDERS}" found)
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Checks the includes of one source (`relative` to the source tree) that lies
# in `home` (a program or test folder) and may use the program folders `allowed`.
function(check_includes relative home allowed)
  file(STRINGS ${SOURCE_DIR}/${relative} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  get_filename_component(directory ${relative} DIRECTORY)
  set(found ${edges})
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^\">]+)[\">].*" "\\1" included "${line}")
    if(IS_ABSOLUTE "${included}")
      message(SEND_ERROR "${relative} includes ${included}: an absolute path")
      continue()
    endif()
    if(included MATCHES "(^|/)\\.\\.?/")
      # A relative include may only stay inside the including file's folder.
      cmake_path(SET resolved NORMALIZE "${directory}/${included}")
      if(NOT resolved MATCHES "^${home}/" OR included MATCHES "^[^.]")
        message(SEND_ERROR "${relative} includes ${included}: a relative include may not leave ${home}/")
      endif()
      continue()
    endif()
    folder_of(${included} target)
    if(target STREQUAL "" OR target STREQUAL home)
      continue()
    endif()
    if(NOT target IN_LIST allowed)
      message(SEND_ERROR "${relative} includes ${included}: ${home} may not use ${target}")
    endif()
    list(APPEND found "${home} -> ${target}")
  endforeach()
  set(edges ${found} PARENT_SCOPE)
endfunction()

set(edges "")
set(homes ${RIVADUR_FOLDERS} ${RIVADUR_TEST_FOLDERS})
file(GLOB_RECURSE allSources RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.hpp ${SOURCE_DIR}/*.c ${SOURCE_DIR}/*.cpp)
foreach(source ${allSources})
  if(source MATCHES "^(build[^/]*|obj-[^/]*|debian|engine|cmake)/")
    continue()
  endif()
  longest_folder(${source} "${homes}" home)
  if(home STREQUAL "")
    message(SEND_ERROR "${source} lies in no declared folder")
    continue()
  endif()
  if(home IN_LIST RIVADUR_FOLDERS)
    set(allowed ${RIVADUR_USES_${home}})
  else()
    rivadur_tested_folder(${home} tested)
    set(allowed "")
    if(NOT tested STREQUAL "")
      set(allowed ${tested} ${RIVADUR_USES_${tested}})
    endif()
  endif()
  check_includes(${source} ${home} "${allowed}")
endforeach()

list(REMOVE_DUPLICATES edges)
list(SORT edges)
string(REPLACE ";" "\n  " graph "${edges}")
message(STATUS "Folder include graph:\n  ${graph}")
