# The receive window's adjustment and switch controls, menu states and help texts.
target_sources(rivadur_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FaxAdjustments.cpp ${CMAKE_CURRENT_LIST_DIR}/FaxAdjustments.h
  ${CMAKE_CURRENT_LIST_DIR}/ReceiveHelpTexts.cpp ${CMAKE_CURRENT_LIST_DIR}/ReceiveHelpTexts.h
  ${CMAKE_CURRENT_LIST_DIR}/ReceiveMenuStates.cpp ${CMAKE_CURRENT_LIST_DIR}/ReceiveMenuStates.h
  ${CMAKE_CURRENT_LIST_DIR}/Window1Controls.cpp
)
