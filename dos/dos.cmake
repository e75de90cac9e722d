# The DOS programs inside the main build: the same sources configured again
# in build/dos with the DOS toolchain, built with every build, so that one
# `make` makes both platforms.
include(ExternalProject)
set(QVX_DOS_DIR ${PROJECT_BINARY_DIR}/dos)
# The bare DOS installer, its package description block still empty, and
# the DOS viewer.
set(QVX_DOS_BARE_INSTALLER ${QVX_DOS_DIR}/bare/INSTALL.EXE)
set(QVX_DOS_BARE_INFLATING_INSTALLER ${QVX_DOS_DIR}/bare/INSTALLZ.EXE)
set(QVX_DOS_VIEWER ${QVX_DOS_DIR}/QVX-INFO.EXE)
ExternalProject_Add(
  qvx-dos
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${QVX_DOS_DIR}
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/dos/toolchain.cmake -DCMAKE_BUILD_TYPE=MinSizeRel
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${QVX_DOS_BARE_INSTALLER} ${QVX_DOS_BARE_INFLATING_INSTALLER} ${QVX_DOS_VIEWER} ${QVX_DOS_DIR}/tests/STANDIN.EXE ${QVX_DOS_DIR}/tests/SNAPSHOT.EXE
                   ${QVX_DOS_DIR}/tests/TEXTMODE.EXE ${QVX_DOS_DIR}/bench/FLOOR.EXE ${QVX_DOS_DIR}/bench/TIMER.EXE)
