# Tests of saving received images and paging through saved ones.
rivadur_add_test(reception_saving_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SavedImageNameTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ImageSaverTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SavedImageBrowserTest.cpp
  LAYER reception)
