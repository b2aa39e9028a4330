# Desktop integration: the program, its launcher entry, icon and AppStream metainfo in
# their standard places, and a .deb that depends on the Debian packages it needs.
include(GNUInstallDirs)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/org.zendra.Zendra.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/org.zendra.Zendra.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# PNGs beside the SVG, for the docks and menus that draw no SVG (scripts/make_icons).
file(GLOB zendra_icon_pngs ${PROJECT_SOURCE_DIR}/packaging/icons/icon*.png)
foreach(png ${zendra_icon_pngs})
  string(REGEX REPLACE ".*/icon([0-9]+)\\.png$" "\\1" size "${png}")
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME org.zendra.Zendra.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/packaging/org.zendra.Zendra.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual pages and the changelog, compressed as Debian installs them (no name or
# time stamp inside, so that equal sources give an equal package).
find_program(GZIP_PROGRAM gzip REQUIRED)
function(zendra_gzip_install source output destination)
  set(compressed ${CMAKE_BINARY_DIR}/compressed/${output})
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/compressed
    COMMAND ${GZIP_PROGRAM} -9nc ${source} > ${compressed}
    DEPENDS ${source})
  string(MAKE_C_IDENTIFIER "zendra_gzip_${output}" target)
  add_custom_target(${target} ALL DEPENDS ${compressed})
  install(FILES ${compressed} DESTINATION ${destination})
endfunction()
zendra_gzip_install(${PROJECT_SOURCE_DIR}/packaging/zendra.1 zendra.1.gz
                    ${CMAKE_INSTALL_MANDIR}/man1)
zendra_gzip_install(${PROJECT_SOURCE_DIR}/packaging/zendra-site.1 zendra-site.1.gz
                    ${CMAKE_INSTALL_MANDIR}/man1)
zendra_gzip_install(${PROJECT_SOURCE_DIR}/packaging/changelog changelog.gz
                    ${CMAKE_INSTALL_DATADIR}/doc/zendra)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zendra)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/zendra.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME zendra)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zendra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Zendra developers <dev@zendra.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop browser for a web catalogue of installation images")
# The extended description; CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Zendra loads a web catalogue of installation images and shows its categories,
products and languages in three cascading lists and each language's files with
their name, SHA1 digest, size, release date and download link. A double-click
copies a download link to the clipboard, and a downloaded image can be checked
against the digest the catalogue lists.
.
The same catalogue can be printed on the command line, without a window, as
aligned columns, tab-separated lines or JSON. The package also holds
zendra-site, a sample catalogue site on the loopback address.")
# The package lands in the build tree wherever cpack is run from.
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
# Library packages come from the binaries themselves; the CJK font is needed to read the window.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei | fonts-noto-cjk")
# Qt's own texts (the message box's button, the edit box's menu) in Chinese.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
include(CPack)
