# Installation like any desktop program, and the Debian package built from it:
#   cmake --install build --prefix /usr           (or: cmake --build build --target package)
# The program and the simulator go to bin/; the error texts and the user guide (help/) to
# share/kordan/, where the program finds them and by which it knows it is installed (it then
# keeps its settings and store in the user's data folder); the menu entry and the icon where
# desktops look.
include(GNUInstallDirs)

install(TARGETS kordan kordan-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/erc.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/kordan)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/doc/help DESTINATION ${CMAKE_INSTALL_DATADIR}/kordan)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/kordan.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/kordan.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kordan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Kordan")
set(CPACK_PACKAGE_CONTACT "Kordan developers <kordan@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Service program of a 1-Wire event registration system (Russian interface)")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The libraries the programs link come from dpkg-shlibdeps; Qt's platform plugins are
# loaded at run time and must be named.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils, fonts-liberation2")
set(CPACK_STRIP_FILES ON)
include(CPack)
