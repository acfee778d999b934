# The Debian package `orvantis_<version>_amd64.deb` (cpack --preset packaging
# or release): the program with the plugin and the xray adapter beside it in
# /usr/libexec/orvantis (the host loads its plugin, the plugin its core, from
# the program's own folder; outside /usr/lib the plugin is not taken for a
# system library, which would make the package run ldconfig), a command on the path, the desktop entry that also
# takes orvantis:// links, its icon, and the polkit action of the elevated
# restart. No maintainer scripts: installing writes nothing but these files.
if(WIN32)
  return()
endif()
include(GNUInstallDirs)

set(orvantis_libexec ${CMAKE_INSTALL_LIBEXECDIR}/orvantis)
# The plugin is found by path, never by the loader's search: no RPATH.
install(TARGETS orvantis tessel_vless_windows_plugin xray_compat
  RUNTIME DESTINATION ${orvantis_libexec}
  LIBRARY DESTINATION ${orvantis_libexec})
set(packaging_linux ${PROJECT_SOURCE_DIR}/packaging/linux)
set(packaged ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${packaged})
file(CREATE_LINK ../libexec/orvantis/orvantis ${packaged}/orvantis SYMBOLIC)
install(FILES ${packaged}/orvantis DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${packaging_linux}/orvantis.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES ${packaging_linux}/orvantis.svg DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)
install(FILES ${packaging_linux}/org.orvantis.app.policy DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/polkit-1/actions)

# Debian's documentation files: the copyright, a compressed changelog and manual page.
configure_file(${packaging_linux}/changelog.in ${packaged}/changelog @ONLY)
configure_file(${packaging_linux}/orvantis.1 ${packaged}/orvantis.1 COPYONLY)
add_custom_command(OUTPUT ${packaged}/changelog.gz ${packaged}/orvantis.1.gz
  COMMAND gzip -9nkf ${packaged}/changelog ${packaged}/orvantis.1
  DEPENDS ${packaged}/changelog ${packaged}/orvantis.1)
add_custom_target(orvantis_package_documents ALL DEPENDS ${packaged}/changelog.gz ${packaged}/orvantis.1.gz)
install(FILES ${packaging_linux}/copyright ${packaged}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/orvantis)
install(FILES ${packaged}/orvantis.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvantis)
set(CPACK_PACKAGE_VENDOR Orvantis)
set(CPACK_PACKAGE_CONTACT "Orvantis <support@orvantis.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop client for the Orvantis VPN service")
set(CPACK_PACKAGE_DESCRIPTION
  "Orvantis signs in to an Orvantis subscription, measures its servers and\nconnects through the proxy core, as a local proxy the system settings point\nat or as a full tunnel.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://orvantis.example")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the program loads or starts at run time besides linked libraries: the
# proxy core under the adapter, Qt's QML modules, the product's fonts, and
# pkexec for the elevated restart and the update's package install.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "v2ray, qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-window, qml6-module-qtquick-layouts, qml6-module-qtquick-templates, qml6-module-qtqml, qml6-module-qtqml-models, qml6-module-qtqml-workerscript, fonts-manrope, fonts-ebgaramond, pkexec | policykit-1")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR})
include(CPack)

# The package's own test (tests/package), run on the packaging build after cpack.
option(ORVANTIS_PACKAGE_TEST "Register the test of the built package" OFF)
if(ORVANTIS_PACKAGE_TEST)
  enable_testing()
  add_test(NAME package_test
    COMMAND ${PROJECT_SOURCE_DIR}/tests/package/package_test.sh
            ${CMAKE_BINARY_DIR}/orvantis_${PROJECT_VERSION}_amd64.deb)
  set_tests_properties(package_test PROPERTIES LABELS package TIMEOUT 300)
endif()
