# The benchmark's own program: the floor under an install (install_floor.cpp).
# `make bench` runs bench.sh, which measures and prints; nothing here is a test.
add_executable(qvx-install-floor ${CMAKE_CURRENT_LIST_DIR}/install_floor.cpp)
set_target_properties(qvx-install-floor PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/bench)
