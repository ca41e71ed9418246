# Tests of the notifications, the version check and the log window.
rivadur_add_test(app_desktop_notifier_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/DesktopNotifierTest.cpp LAYER app MAIN app)
rivadur_add_test(app_version_check_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/VersionCheckTest.cpp LAYER app)
rivadur_add_test(app_syslog_window_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/SyslogWindowTest.cpp LAYER app MAIN app)
