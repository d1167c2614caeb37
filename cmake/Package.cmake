# What an install adds beside the executable and the assets: the desktop menu entry and the
# icon painted at build time; and the Debian package of it all (cpack -G DEB).
include(GNUInstallDirs)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/timberline.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/timberline.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)

set(CPACK_PACKAGE_NAME timberline)
set(CPACK_PACKAGE_VENDOR "Timberline")
set(CPACK_PACKAGE_CONTACT "Timberline <games@timberline.example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "casual 3D axe-throwing game")
set(CPACK_PACKAGE_DESCRIPTION "Tap, and an axe flies into the scene: it sticks in wood, shatters
targets into physics-driven pieces and wounds the boss that waits every tenth level.
A hundred levels, saved progress, English and Chinese.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The run-time libraries the executable links, as dpkg-shlibdeps finds them; beside them the
# text face fontconfig picks (it has the Chinese glyphs) and a GL ES driver.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libcurl4: opened at run time (at the first request), so shlibdeps does not see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei, libegl-mesa0 | libegl-vendor, libcurl4")
set(CPACK_STRIP_FILES ON)
include(CPack)
