# The terminal host seen through a real terminal emulator: a small program on
# the platform layer runs in a pseudo-terminal and libvterm reads what it
# draws. Needs Debian's libvterm-dev.
find_library(QVX_VTERM vterm)
find_path(QVX_VTERM_INCLUDE vterm.h)
set(terminal_dir ${CMAKE_CURRENT_LIST_DIR})

add_executable(qvx-terminal-demo ${terminal_dir}/terminal_demo.cpp)
target_compile_options(qvx-terminal-demo PRIVATE ${QVX_PROGRAM_FLAGS})
target_link_libraries(qvx-terminal-demo PRIVATE qvx_hosts)
set_target_properties(qvx-terminal-demo PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/terminal)

if(QVX_VTERM AND QVX_VTERM_INCLUDE)
  add_library(qvx_pty_session STATIC ${terminal_dir}/pty_session.cpp)
  target_include_directories(qvx_pty_session PUBLIC ${PROJECT_SOURCE_DIR} ${QVX_VTERM_INCLUDE})
  target_compile_definitions(qvx_pty_session PUBLIC QVX_BUILD_DIR="${PROJECT_BINARY_DIR}")
  target_link_libraries(qvx_pty_session PUBLIC ${QVX_VTERM} util)

  file(GLOB terminal_tests CONFIGURE_DEPENDS ${terminal_dir}/*_test.cpp)
  add_executable(qvx_terminal_tests ${terminal_tests} ${PROJECT_SOURCE_DIR}/tests/support/screen_dump_file.cpp)
  target_link_libraries(qvx_terminal_tests PRIVATE qvx_pty_session qvx_hosts GTest::gtest GTest::gtest_main)
  add_dependencies(qvx_terminal_tests qvx-terminal-demo)
  gtest_discover_tests(qvx_terminal_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120 LABELS e2e)

  # Figures for the terminal host, printed; not a test.
  add_executable(qvx-terminal-bench ${terminal_dir}/terminal_bench.cpp)
  target_link_libraries(qvx-terminal-bench PRIVATE qvx_pty_session)
  add_dependencies(qvx-terminal-bench qvx-terminal-demo)
  set_target_properties(qvx-terminal-bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/terminal)
else()
  message(STATUS "libvterm not found: the terminal host's end-to-end tests are left out")
endif()

if(TARGET qvx_terminal_tests AND TARGET qvx_alloc_counter)
  target_compile_definitions(qvx_terminal_tests PRIVATE QVX_ALLOC_COUNTER="$<TARGET_FILE:qvx_alloc_counter>")
  add_dependencies(qvx_terminal_tests qvx_alloc_counter)
endif()

if(TARGET qvx_terminal_tests AND TARGET sample-installer)
  add_dependencies(qvx_terminal_tests sample-installer)
endif()
