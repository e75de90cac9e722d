# The DOS sample installer cut short into its own program, in DOSBox.
if(TARGET dos-sample-installer)
  add_test(NAME dos.cut_program COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/cut_program.py ${PROJECT_BINARY_DIR})
  set_tests_properties(dos.cut_program PROPERTIES LABELS "e2e;dos" TIMEOUT 240 SKIP_RETURN_CODE 77)
endif()
