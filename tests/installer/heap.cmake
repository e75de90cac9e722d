# The installer and its viewer allocate nothing on the heap once main has
# begun: a whole headless run under a counting preload library proves it.
if(NOT QVX_SANITIZE)
  add_library(qvx_alloc_counter SHARED ${CMAKE_CURRENT_LIST_DIR}/alloc_counter.c)
  target_compile_options(qvx_alloc_counter PRIVATE -Wno-pedantic)
  target_link_libraries(qvx_alloc_counter PRIVATE dl)
  if(TARGET sample-installer)
    add_test(NAME installer.no_heap_after_main
             COMMAND ${CMAKE_CURRENT_LIST_DIR}/no_heap_test.sh ${PROJECT_BINARY_DIR}/qvx-install
                     $<TARGET_FILE:qvx_alloc_counter>)
    set_tests_properties(installer.no_heap_after_main PROPERTIES LABELS e2e TIMEOUT 120)
  endif()
endif()
