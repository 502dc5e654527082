# The Debian package `cpack -G DEB` makes from the install rules of dist/:
# tarnwick_<version>_<arch>.deb under /usr, its dependencies computed from
# the executables by dpkg-shlibdeps, the executables stripped, and the
# maintainer scripts of a package that ships systemd units without
# enabling them. TARNWICK_PACKAGE_MAINTAINER (dist/CMakeLists.txt) names
# whoever builds it.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarnwick)
set(CPACK_PACKAGE_VENDOR Tarnwick)
set(CPACK_PACKAGE_CONTACT ${TARNWICK_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "feed a display board with values from an Excel workbook")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Tarnwick reads an Excel workbook (.xls) every few minutes and sends the\n"
  "values of its first worksheet, two rows of sixteen short fields, to a\n"
  "display board on the local network over TCP.\n"
  "\n"
  "The package holds the window, tarnwick, with its menu entry, and\n"
  "tarnwick-cli, which previews what the board will show, stands in for the\n"
  "board, and feeds a board unattended through the systemd unit\n"
  "tarnwick-watch@.service, one instance per board.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_CURRENT_LIST_DIR}/debian/postinst ${CMAKE_CURRENT_LIST_DIR}/debian/prerm
    ${CMAKE_CURRENT_LIST_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
