# The newest release named in an AppStream metainfo file: its version and date.
# The version's one home is the top-level project() version; the metainfo's
# newest release and debian/changelog's top entry must name the same
# (cmake/CheckVersions.cmake, run as a test, checks that they do).
function(rivadur_newest_release metainfo version_var date_var)
  file(STRINGS ${metainfo} _releases REGEX "<release ")
  list(GET _releases 0 _newest)
  string(REGEX MATCH "version=\"([^\"]+)\"" _ ${_newest})
  set(${version_var} ${CMAKE_MATCH_1} PARENT_SCOPE)
  string(REGEX MATCH "date=\"([^\"]+)\"" _ ${_newest})
  set(${date_var} ${CMAKE_MATCH_1} PARENT_SCOPE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${metainfo})
endfunction()

# The upstream version of debian/changelog's top entry ("rivadur (1.0.0-1) ...").
function(rivadur_debian_version changelog version_var)
  file(STRINGS ${changelog} _first LIMIT_COUNT 1)
  string(REGEX MATCH "^[^ ]+ \\(([^)-]+)" _ "${_first}")
  set(${version_var} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()
