# The DOS programs in DOSBox: the sample installer installs, and the
# differential table runs each row on both platforms, one test per row so
# that they run side by side. The screen dumps of DOS are turned into the
# emulated PC's text form by qvx-dos-dump-text.
add_executable(qvx-dos-dump-text ${CMAKE_CURRENT_LIST_DIR}/dump_text.cpp)
target_link_libraries(qvx-dos-dump-text PRIVATE qvx_emulated)
set_target_properties(qvx-dos-dump-text PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests/dos)

# The DOS sample installer as a user runs it in DOSBox.
if(TARGET dos-sample-installer)
  add_test(NAME dos.sample_installs
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/sample_in_dosbox.py ${PROJECT_BINARY_DIR})
  set_tests_properties(dos.sample_installs PROPERTIES LABELS "e2e;dos" TIMEOUT 180 SKIP_RETURN_CODE 77)
endif()

# The payload's CRC taken in the DOS copy block (BLOCKCRC.EXE).
if(TARGET qvx-dos)
  add_test(NAME dos.block_crc COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/block_crc.py ${PROJECT_BINARY_DIR})
  set_tests_properties(dos.block_crc PROPERTIES LABELS "e2e;dos" TIMEOUT 180 SKIP_RETURN_CODE 77)
endif()

if(TARGET sample-installer)
  execute_process(COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/differential.py --rows
                  OUTPUT_VARIABLE rows OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REPLACE "\n" ";" rows "${rows}")
  foreach(row ${rows})
    add_test(NAME dos.differential.${row}
             COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/differential.py ${PROJECT_BINARY_DIR} ${row})
    set_tests_properties(dos.differential.${row} PROPERTIES LABELS "e2e;dos" TIMEOUT 180 SKIP_RETURN_CODE 77)
  endforeach()
endif()
