# Tests of saving received images and paging through saved ones.
rivadur_add_test(reception_saving_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SavedImageNameTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ImageSaverTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SavedImageBrowserTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ImageCopyTest.cpp
  LIBS qt_gtest_main)
find_package(Qt6 REQUIRED COMPONENTS Test)
rivadur_add_test(reception_window_saving_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/Window1SavingTest.cpp
  LIBS qt_gtest_main Qt6::Test)
