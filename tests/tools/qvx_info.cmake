# qvx-info's screens and file reading are tested on a test machine inside the
# tools test program; the built viewer itself is run headless by the same
# program, so it must be built first.
if(TARGET qvx_tools_tests AND TARGET qvx_info)
  target_link_libraries(qvx_tools_tests PRIVATE qvx_info)
  add_dependencies(qvx_tools_tests qvx-info)
endif()
