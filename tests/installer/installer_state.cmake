# The libraries of the installer's own code, whose writable globals the
# installer tests hold to the list that the test machine puts back.
if(TARGET qvx_installer_tests)
  target_compile_definitions(
    qvx_installer_tests
    PRIVATE QVX_OWN_CODE_LIBRARIES="$<TARGET_FILE:qvx_platform> $<TARGET_FILE:qvx_package> $<TARGET_FILE:qvx_screen> $<TARGET_FILE:qvx_extract> $<TARGET_FILE:qvx_installer>"
  )
endif()
