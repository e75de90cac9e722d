# The sample package's screen picture: qvx-art builds the 4000-byte screen
# file from the three grids beside this file, and the package build packs it.
set(QVX_ART_SOURCES ${CMAKE_CURRENT_LIST_DIR}/glyphs.txt ${CMAKE_CURRENT_LIST_DIR}/foreground.txt
                    ${CMAKE_CURRENT_LIST_DIR}/background.txt)
set(QVX_PICTURE_FILE ${QVX_STAGE_DIR}/art/screen.bin)

add_custom_command(OUTPUT ${QVX_PICTURE_FILE}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${QVX_STAGE_DIR}/art
                   COMMAND qvx-art ${QVX_ART_SOURCES} ${QVX_PICTURE_FILE}
                   DEPENDS qvx-art ${QVX_ART_SOURCES}
                   COMMENT "Building the screen picture from package/art")
# Built with everything, so the tests that look at the sample picture find it
# even where the installer itself is not packed.
add_custom_target(sample-art ALL DEPENDS ${QVX_PICTURE_FILE})
