# The README's picture of the screen must show the picture the build makes:
# the test renders the sample picture again and compares the pixels with
# docs/screen.png. Skipped where the console fonts are not installed.
add_test(NAME screen_png_matches_the_sample_picture
         COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tools/qvx-art/render_png.py --check
                 ${PROJECT_BINARY_DIR}/package-stage/art/screen.bin ${PROJECT_SOURCE_DIR}/docs/screen.png)
set_tests_properties(screen_png_matches_the_sample_picture PROPERTIES LABELS e2e SKIP_RETURN_CODE 77)
