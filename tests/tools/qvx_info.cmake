# qvx-info's screens and file reading are tested on a test machine inside the
# tools test program; the built viewer itself is run headless by the same
# program, so it must be built first.
if(TARGET qvx_tools_tests AND TARGET qvx_info)
  target_link_libraries(qvx_tools_tests PRIVATE qvx_info)
  add_dependencies(qvx_tools_tests qvx-info)
endif()

# The viewer keeps the installer's rule of no heap after main begins.
if(TARGET qvx_alloc_counter AND TARGET qvx-info)
  add_test(NAME tools.qvx_info_no_heap_after_main
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/qvx_info_no_heap.sh $<TARGET_FILE:qvx-info>
                   $<TARGET_FILE:qvx_alloc_counter> ${PROJECT_SOURCE_DIR}/package/files/DOCS)
  set_tests_properties(tools.qvx_info_no_heap_after_main PROPERTIES LABELS e2e TIMEOUT 120)
endif()
