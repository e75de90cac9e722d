# The whole run in a real terminal: the sample installer in a pseudo-terminal
# read by a terminal emulator, through the viewer to the exit code.
if(TARGET sample-installer)
  add_test(NAME e2e.install_in_terminal
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/install_in_terminal.py ${PROJECT_BINARY_DIR})
  set_tests_properties(e2e.install_in_terminal PROPERTIES LABELS e2e TIMEOUT 120 SKIP_RETURN_CODE 77)
endif()
