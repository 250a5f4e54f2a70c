# Desktop integration and the Debian package (cpack -G DEB, or scripts/package).
include(GNUInstallDirs)
# The desktop file, the icon and the metainfo are named by the application id.
set(packaging_dir ${CMAKE_BINARY_DIR}/packaging)
configure_file(${CMAKE_CURRENT_LIST_DIR}/nookmark.desktop.in ${packaging_dir}/${NOOKMARK_APP_ID}.desktop @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/nookmark.metainfo.xml.in ${packaging_dir}/${NOOKMARK_APP_ID}.metainfo.xml @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${packaging_dir}/copyright @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${packaging_dir}/changelog @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/nookmark.1.in ${packaging_dir}/nookmark.1 @ONLY)
# Debian keeps the changelog and manual pages compressed, reproducibly (no name, no time stamp).
foreach(page changelog nookmark.1)
  add_custom_command(OUTPUT ${packaging_dir}/${page}.gz
    COMMAND gzip -9n -c ${packaging_dir}/${page} > ${packaging_dir}/${page}.gz
    DEPENDS ${packaging_dir}/${page} VERBATIM)
endforeach()
add_custom_target(nookmark_package_docs ALL DEPENDS ${packaging_dir}/changelog.gz ${packaging_dir}/nookmark.1.gz)

install(FILES ${packaging_dir}/${NOOKMARK_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging_dir}/${NOOKMARK_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/nookmark.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${NOOKMARK_APP_ID}.svg)
install(FILES ${packaging_dir}/copyright ${packaging_dir}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/nookmark)
install(FILES ${packaging_dir}/nookmark.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME nookmark)
set(CPACK_PACKAGE_VENDOR "${NOOKMARK_DEVELOPER_NAME}")
set(CPACK_PACKAGE_CONTACT "${NOOKMARK_DEVELOPER_NAME} <${NOOKMARK_CONTACT_EMAIL}>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Personal library of links, videos, articles and places")
# Lines of at most 80 characters, as Debian's tools show them.
set(CPACK_PACKAGE_DESCRIPTION
  "Nookmark keeps a personal library of references - web pages, videos, articles
and map locations - each with a title, a description, a category, tags and a
favourite flag, in one local SQLite file. It fills in titles from a link,
browses the library on a dashboard with search, categories and sort orders,
and exchanges it as CSV.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# Shared libraries are found by dpkg-shlibdeps. QML modules and fonts are loaded at run time, so
# they are named here: the modules a start with QML_IMPORT_TRACE=1 loads (QtQuick, QtQml and
# Models also come from inside the Qt libraries, but are named so that no path depends on that).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qml6-module-qtqml, qml6-module-qtqml-models, qml6-module-qtqml-workerscript, qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-templates, qml6-module-qtquick-layouts, qml6-module-qtquick-window, libqt6svg6, fonts-inter, fonts-material-design-icons-iconfont")
# Links and exported files are opened through the desktop's handlers; files are picked with the
# portal's dialog where one runs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, xdg-desktop-portal")
include(CPack)
