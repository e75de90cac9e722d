# A benchmark, not a test: the bytes and time of one fade on the terminal
# host. Built where the terminal tests' pseudo-terminal session is, that is
# where libvterm is found (tests/terminal/terminal.cmake, included after this
# file, defines qvx_pty_session then).
add_executable(qvx-fade-bench-screen ${CMAKE_CURRENT_LIST_DIR}/fade_bench_screen.cpp)
target_compile_options(qvx-fade-bench-screen PRIVATE ${QVX_PROGRAM_FLAGS})
target_link_libraries(qvx-fade-bench-screen PRIVATE qvx_screen qvx_package qvx_hosts)
set_target_properties(qvx-fade-bench-screen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/screen)

find_library(QVX_VTERM vterm)
find_path(QVX_VTERM_INCLUDE vterm.h)
if(QVX_VTERM AND QVX_VTERM_INCLUDE)
  add_executable(qvx-fade-bench ${CMAKE_CURRENT_LIST_DIR}/fade_bench.cpp)
  target_link_libraries(qvx-fade-bench PRIVATE qvx_pty_session)
  add_dependencies(qvx-fade-bench qvx-fade-bench-screen sample-art)
  set_target_properties(qvx-fade-bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/screen)
endif()
