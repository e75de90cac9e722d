# End-to-end installs through the built installer, headless with piped keys.
if(TARGET sample-installer)
  add_test(NAME extract.install_sample
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/install_sample_test.sh ${PROJECT_BINARY_DIR}/qvx-install
                   ${PROJECT_BINARY_DIR}/package-stage/files)
  set_tests_properties(extract.install_sample PROPERTIES LABELS e2e TIMEOUT 120)
endif()
