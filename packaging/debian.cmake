# The Debian package of the tools (make deb): what cmake --install puts in
# place, below /usr, stripped, its library dependencies found by
# dpkg-shlibdeps, with the copyright and changelog files Debian asks of every
# package, the manual pages compressed as Debian keeps them.
set(QVX_DEB_MAINTAINER "QVX team <qvx-team@example.org>"
    CACHE STRING "The Maintainer field of the Debian package: a name and a mail address")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qvx)
set(CPACK_PACKAGE_CONTACT "${QVX_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QVX_DEB_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tools to make DOS text-mode self-extracting installers")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "qvx-pack makes QVX installers from package manifests or plain folders,\n\
lists and checks them, and starts a new package in one command; qvx-art\n\
makes an installer's screen picture from text grids.")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)

# Debian's changelog of a native package carries the version and the
# maintainer; the file goes in compressed, as the manual pages do.
set(QVX_DEB_CHANGELOG_DATE "Fri, 25 Dec 2026 00:00:00 +0000")
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
qvx_compressed(${PROJECT_BINARY_DIR}/packaging/changelog qvx-changelog)
install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz ${CMAKE_CURRENT_LIST_DIR}/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
include(CPack)
