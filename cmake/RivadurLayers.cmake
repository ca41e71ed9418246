# The program's folders, from the bottom layer up, and for each the folders
# below it that it may use. One static library per folder is built against a
# generated include directory that holds links to its own folder and to these
# alone, so an include that points upwards (or sideways) fails to build.
# cmake/CheckLayers.cmake checks the same table against the sources.
set(RIVADUR_FOLDERS
  base
  prefs
  logbook
  receivers
  reception
  schedule/broadcast
  schedule/views
  imaging
  receive
  app)

set(RIVADUR_USES_base "")
set(RIVADUR_USES_prefs base)
set(RIVADUR_USES_logbook base)
set(RIVADUR_USES_receivers base)
set(RIVADUR_USES_reception base logbook receivers)
set(RIVADUR_USES_schedule/broadcast base logbook receivers reception)
set(RIVADUR_USES_schedule/views base logbook receivers reception schedule/broadcast)
set(RIVADUR_USES_imaging base logbook receivers reception)
set(RIVADUR_USES_receive base logbook receivers reception)
set(RIVADUR_USES_app base prefs logbook receivers reception schedule/broadcast schedule/views imaging receive)

# The library target of a folder: rivadur_<folder>, "/" as "_".
function(rivadur_folder_target_name folder out)
  string(REPLACE "/" "_" name "rivadur_${folder}")
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# Makes the folder's library with its include directory of links and links
# it to the libraries of the folders it uses. The folder's CMakeLists.txt
# adds the sources.
function(rivadur_add_folder_target folder)
  rivadur_folder_target_name(${folder} name)
  add_library(${name} STATIC)
  set(includeDir ${CMAKE_BINARY_DIR}/layers/${name})
  file(REMOVE_RECURSE ${includeDir})
  foreach(used ${folder} ${RIVADUR_USES_${folder}})
    get_filename_component(parent ${includeDir}/${used} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${used} ${includeDir}/${used} SYMBOLIC)
  endforeach()
  target_include_directories(${name} PUBLIC ${includeDir})
  foreach(used ${RIVADUR_USES_${folder}})
    rivadur_folder_target_name(${used} usedName)
    target_link_libraries(${name} PUBLIC ${usedName})
  endforeach()
  target_link_libraries(${name} PUBLIC Qt6::Widgets Qt6::Network Qt6::Sql Qt6::DBus)
endfunction()
