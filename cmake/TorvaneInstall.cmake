# cmake --install: the programs in <prefix>/bin, their data folders in
# <prefix>/share/torvane (where an installed program looks for them, see
# ProgramDataDir in framework/files/uFiles.h), the desktop entry, the AppStream
# metainfo, the icon in the hicolor theme and the manual pages.
include(GNUInstallDirs)
set(TORVANE_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/torvane)

install(TARGETS torvane-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET torvane)
  install(TARGETS torvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The pictures' SVG sources stay in the source tree.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/Graphics ${PROJECT_SOURCE_DIR}/resources/Languages
        DESTINATION ${TORVANE_INSTALL_DATADIR} PATTERN src EXCLUDE)
if(EXISTS ${PROJECT_SOURCE_DIR}/resources/Sounds)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/Sounds DESTINATION ${TORVANE_INSTALL_DATADIR})
endif()

install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${PROJECT_SOURCE_DIR}/resources/Graphics/Torvane.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME torvane.svg)

# The entry starts the installed program by its full name under the prefix of
# this installation (cmake --install --prefix may differ from the configured
# one), so it is written when installing (cmake/TorvaneDesktopEntry.cmake).
if(TARGET torvane)
  install(CODE "set(TORVANE_DESKTOP_TEMPLATE \"${PROJECT_SOURCE_DIR}/resources/Torvane.desktop.in\")
set(TORVANE_DESKTOP_STAGE \"${PROJECT_BINARY_DIR}/install\")
set(TORVANE_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
set(TORVANE_APPLICATIONS_DIR \"${CMAKE_INSTALL_DATADIR}/applications\")")
  install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/TorvaneDesktopEntry.cmake)

  # What software centres show: AppStream's metainfo, named after its component.
  string(SUBSTRING "${TORVANE_RELEASE}" 0 10 TORVANE_RELEASE_DATE)
  configure_file(${PROJECT_SOURCE_DIR}/resources/Torvane.metainfo.xml.in
                 ${PROJECT_BINARY_DIR}/example.merrowit.Torvane.metainfo.xml @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/example.merrowit.Torvane.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/man/torvane.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

install(FILES ${PROJECT_SOURCE_DIR}/resources/man/torvane-cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

if(TORVANE_TESTS)
  add_test(NAME Install COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/check_install.sh ${PROJECT_BINARY_DIR})
endif()
