# The qvx-pack tests run the built tool, and the installers it makes, as a
# package maker would.
if(TARGET qvx_tools_tests AND TARGET qvx-pack)
  add_dependencies(qvx_tools_tests qvx-pack)
endif()
