# Notifications, the version check and the log window.
target_sources(rivadur_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DesktopNotifier.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DesktopNotifier.h
  ${CMAKE_CURRENT_LIST_DIR}/SyslogWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SyslogWindow.h
  ${CMAKE_CURRENT_LIST_DIR}/VersionCheck.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VersionCheck.h
)
