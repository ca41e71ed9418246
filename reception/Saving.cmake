# Saving received images and paging through saved ones.
target_sources(rivadur_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ImageCopy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImageSaver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SavedImageBrowser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SavedImageName.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Window1Saving.cpp
)
