# The whole run of the sample installer: in a real terminal (a pseudo-terminal
# read by a terminal emulator) and unattended with piped keys, each through
# the viewer to the exit code and the installed tree.
if(TARGET sample-installer)
  add_test(NAME e2e.install_in_terminal
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/install_in_terminal.py ${PROJECT_BINARY_DIR})
  add_test(NAME e2e.install_headless
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/install_headless.py ${PROJECT_BINARY_DIR})
  add_test(NAME e2e.default_drive
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/default_drive.py ${PROJECT_BINARY_DIR})
  add_test(NAME e2e.stage_screens
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/stage_screens.py ${PROJECT_BINARY_DIR})
  add_test(NAME e2e.full_standard_output
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/full_stdout.py ${PROJECT_BINARY_DIR})
  set_tests_properties(e2e.install_in_terminal e2e.install_headless e2e.default_drive e2e.stage_screens
                       e2e.full_standard_output
                       PROPERTIES LABELS e2e TIMEOUT 120 SKIP_RETURN_CODE 77)
endif()
