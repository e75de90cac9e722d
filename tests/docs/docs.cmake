# The README and the sample package's documents against the build: the
# pictures in docs/ show what the build makes (make docs makes them again),
# the README shows each of them, and every command a user would copy from
# them runs.
if(TARGET sample-installer)
  add_test(NAME docs.pictures_show_a_run
           COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tests/e2e/render_run.py --check ${PROJECT_BINARY_DIR}
                   ${PROJECT_SOURCE_DIR}/docs)
  add_test(NAME docs.commands_run
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/documents.py commands ${PROJECT_BINARY_DIR}
                   ${PROJECT_SOURCE_DIR})
  set_tests_properties(docs.pictures_show_a_run docs.commands_run PROPERTIES LABELS e2e TIMEOUT 300
                                                                             SKIP_RETURN_CODE 77)
endif()
add_test(NAME docs.readme_shows_every_picture
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/documents.py pictures ${PROJECT_SOURCE_DIR})
set_tests_properties(docs.readme_shows_every_picture PROPERTIES LABELS e2e)
