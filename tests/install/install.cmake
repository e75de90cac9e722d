# The tools installed as a user installs them: cmake --install into a scratch
# prefix, the Debian package unpacked into a scratch root and checked by
# lintian, and a build configured without the test framework.
add_test(NAME install.cmake_install
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/install_tools.py install ${PROJECT_BINARY_DIR})
add_test(NAME install.debian_package
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/install_tools.py deb ${PROJECT_BINARY_DIR})
add_test(NAME install.debian_package_lintian
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/install_tools.py lintian ${PROJECT_BINARY_DIR})
add_test(NAME install.configure_without_googletest
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/install_tools.py configure ${PROJECT_SOURCE_DIR})
set_tests_properties(install.cmake_install install.debian_package install.debian_package_lintian
                     install.configure_without_googletest
                     PROPERTIES LABELS e2e TIMEOUT 300 SKIP_RETURN_CODE 77)
# cpack and cmake --install run the build tree's own install scripts (and
# cpack its preinstall step) in the build tree: two at once were seen to
# fail one another, so they take turns.
set_tests_properties(install.cmake_install install.debian_package install.debian_package_lintian
                     PROPERTIES RESOURCE_LOCK build_tree_install)
