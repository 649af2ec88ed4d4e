# Installation and packages: `cpack` in the build folder (scripts/package.sh)
# makes a .deb and a .tar.gz with the same tree:
#   /opt/kvdazoviz/bin/       the three programs and the language files
#   /opt/kvdazoviz/Lib/       the device library
#   /opt/kvdazoviz/Project/   the demo project (where the open dialog starts)
#   /usr/bin/                 links to the programs
#   /usr/share/applications/, /usr/share/icons/hicolor/  the menu entry and icon
# The programs find Lib/ from the parent of their own bin/ folder, so the tree
# works wherever it is unpacked. A user who cannot write /opt/kvdazoviz keeps
# settings, log and imported views in the XDG folders (see README).
set(KV_INSTALL_ROOT /opt/kvdazoviz)

install(TARGETS kvdazoviz-cli RUNTIME DESTINATION ${KV_INSTALL_ROOT}/bin)
if(TARGET kvdazoviz-devsim)
  install(TARGETS kvdazoviz-devsim RUNTIME DESTINATION ${KV_INSTALL_ROOT}/bin)
endif()
if(TARGET kvdazoviz)
  install(TARGETS kvdazoviz RUNTIME DESTINATION ${KV_INSTALL_ROOT}/bin)
endif()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/lang/ DESTINATION ${KV_INSTALL_ROOT}/bin)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/Lib/ DESTINATION ${KV_INSTALL_ROOT}/Lib)
install(FILES ${CMAKE_SOURCE_DIR}/samples/demo.pf DESTINATION ${KV_INSTALL_ROOT}/Project)

# The menu entry starts the program by its installed path.
file(READ ${CMAKE_SOURCE_DIR}/packaging/kvdazoviz.desktop _desktop)
string(REPLACE "Exec=kvdazoviz " "Exec=${KV_INSTALL_ROOT}/bin/kvdazoviz " _desktop "${_desktop}")
file(WRITE ${CMAKE_BINARY_DIR}/packaging/kvdazoviz.desktop "${_desktop}")
install(FILES ${CMAKE_BINARY_DIR}/packaging/kvdazoviz.desktop DESTINATION /usr/share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/kvdazoviz.png DESTINATION /usr/share/icons/hicolor/128x128/apps)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/kvdazoviz.svg DESTINATION /usr/share/icons/hicolor/scalable/apps)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging/links)
foreach(_prog kvdazoviz kvdazoviz-cli kvdazoviz-devsim)
  file(REMOVE ${CMAKE_BINARY_DIR}/packaging/links/${_prog})
  file(CREATE_LINK ${KV_INSTALL_ROOT}/bin/${_prog} ${CMAKE_BINARY_DIR}/packaging/links/${_prog} SYMBOLIC)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/links/${_prog} DESTINATION /usr/bin)
endforeach()

set(CPACK_PACKAGE_NAME kvdazoviz)
set(CPACK_PACKAGE_VENDOR "KV-Dazoviz developers")
set(CPACK_PACKAGE_CONTACT "KV-Dazoviz developers <kvdazoviz@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Configuration tool for IP building-intercom installations")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
# Every destination is absolute: the archive holds the same tree as the .deb.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# dpkg-shlibdeps finds the libraries the programs link (Qt, libzip, OpenSSL,
# zlib, the C++ runtime); the platform plugins Qt loads at run time it cannot see.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
include(CPack)
