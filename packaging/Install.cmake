# Installation like any desktop program, and the Debian package built from it:
#   cmake --install build --prefix /usr           (or: cmake --build build --target package)
# The program and the simulator go to bin/; the error texts, the user guide (help/) and the
# demonstration's scenario (demo/) to share/kordan/, where the program finds them and by which
# it knows it is installed (it then keeps its settings and store in the user's data folder);
# the menu entry, the icon, the AppStream metainfo, the manual pages and the package's
# copyright and changelog where Debian looks for them.
include(GNUInstallDirs)

# Who answers for the package; the homepage carries the screenshot named in the metainfo.
set(KORDAN_MAINTAINER_ADDRESS "kordan-maintainers@example.org")
set(KORDAN_MAINTAINER "Kordan maintainers <${KORDAN_MAINTAINER_ADDRESS}>")
set(KORDAN_HOMEPAGE "https://example.org/kordan")

set(KORDAN_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
configure_file(${CMAKE_CURRENT_LIST_DIR}/kordan.metainfo.xml.in
               ${KORDAN_PACKAGING_OUT}/kordan.metainfo.xml @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${KORDAN_PACKAGING_OUT}/changelog @ONLY)

# Manual pages and the changelog compressed as Debian keeps them (no time stamp inside).
set(KORDAN_GZIPPED)
foreach(src IN ITEMS ${CMAKE_CURRENT_LIST_DIR}/kordan.1 ${CMAKE_CURRENT_LIST_DIR}/kordan-sim.1
                     ${KORDAN_PACKAGING_OUT}/changelog)
    get_filename_component(name ${src} NAME)
    set(out ${KORDAN_PACKAGING_OUT}/${name}.gz)
    add_custom_command(OUTPUT ${out} COMMAND gzip -9nc ${src} > ${out} DEPENDS ${src} VERBATIM)
    list(APPEND KORDAN_GZIPPED ${out})
endforeach()
add_custom_target(kordan_packaging_files ALL DEPENDS ${KORDAN_GZIPPED})

install(TARGETS kordan kordan-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/erc.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/kordan)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/doc/help DESTINATION ${CMAKE_INSTALL_DATADIR}/kordan)
install(FILES ${PROJECT_SOURCE_DIR}/demo/scenario.json ${PROJECT_SOURCE_DIR}/demo/routes.json
        DESTINATION ${CMAKE_INSTALL_DATADIR}/kordan/demo)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/kordan.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/kordan.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${KORDAN_PACKAGING_OUT}/kordan.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${KORDAN_PACKAGING_OUT}/kordan.1.gz ${KORDAN_PACKAGING_OUT}/kordan-sim.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${KORDAN_PACKAGING_OUT}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kordan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Kordan developers")
set(CPACK_PACKAGE_CONTACT "${KORDAN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KORDAN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KORDAN_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "service program of an iButton guard-tour system")
set(CPACK_PACKAGE_DESCRIPTION
    "Kordan downloads the events of guard rounds from data collection devices
(DS1996) over a serial 1-Wire adapter (DS2480B) into a local SQLite store,
keeps the registers of electronic marks and event registering devices, sets
SynchroClocks (DS1994, DS1904) from the computer's clock, lists the events as
a day-by-hour table, prints and exports it (PDF, .xls, .rtf, .html) and
archives old events. The interface is in Russian.

The package also holds the reader simulator kordan-sim and a demonstration
(kordan --demo) that shows the program at work without hardware.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The libraries the programs link come from dpkg-shlibdeps; Qt's platform plugins are
# loaded at run time and must be named, and so must the icon theme every button draws with.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, tango-icon-theme")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils, fonts-liberation2")
set(CPACK_STRIP_FILES ON)
# Folders of the package belong to root, as in every Debian package.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
