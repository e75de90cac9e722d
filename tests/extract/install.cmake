# End-to-end installs through built installers, headless with piped keys: the
# sample package, a package of the test's own packed with qvx-pack, and one
# that cannot fit.
if(TARGET sample-installer)
  add_test(NAME extract.install_sample
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/install_sample_test.sh ${PROJECT_BINARY_DIR}/qvx-install
                   ${PROJECT_BINARY_DIR}/package-stage/files)
  add_test(NAME extract.install_package
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/install_package_test.sh $<TARGET_FILE:qvx-pack>
                   ${PROJECT_BINARY_DIR}/package-stage/art/screen.bin)
  add_test(NAME extract.install_full_disk
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/install_full_disk_test.sh $<TARGET_FILE:qvx-pack>
                   ${PROJECT_BINARY_DIR}/package-stage/art/screen.bin)
  set_tests_properties(extract.install_sample extract.install_package extract.install_full_disk PROPERTIES LABELS e2e
                                                                                                        TIMEOUT 120)
endif()
