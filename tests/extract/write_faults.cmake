# A built installer whose host writes fail at one byte of a file (a shim
# loaded with LD_PRELOAD), on a disk of its own where writes are held back.
if(TARGET qvx-pack)
  add_library(qvx-write-fault-shim MODULE ${CMAKE_CURRENT_LIST_DIR}/write_fault_shim.c)
  set_target_properties(qvx-write-fault-shim PROPERTIES PREFIX "")
  add_test(NAME extract.install_write_fault
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/install_write_fault_test.sh $<TARGET_FILE:qvx-pack>
                   ${PROJECT_BINARY_DIR}/package-stage/art/screen.bin $<TARGET_FILE:qvx-write-fault-shim>)
  set_tests_properties(extract.install_write_fault PROPERTIES LABELS e2e TIMEOUT 120)
endif()
