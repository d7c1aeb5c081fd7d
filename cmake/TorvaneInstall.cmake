# cmake --install: the programs in <prefix>/bin, their data folders in
# <prefix>/share/torvane (where an installed program looks for them, see
# ProgramDataDir in framework/files/uFiles.h), the desktop entry, the icon in
# the hicolor theme and torvane-cli's manual page.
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

# The entry starts the installed program by its full name, quoted as desktop
# entries quote ("\", """, "`" and "$" escaped, "%" doubled, then "\" doubled again
# as in every value).
set(_torvane_program ${CMAKE_INSTALL_FULL_BINDIR}/torvane)
string(REGEX REPLACE "([\\\\\"`$])" "\\\\\\1" _torvane_exec "${_torvane_program}")
string(REPLACE "%" "%%" _torvane_exec "${_torvane_exec}")
string(REPLACE "\\" "\\\\" TORVANE_DESKTOP_EXEC "\"${_torvane_exec}\"")
string(REPLACE "\\" "\\\\" TORVANE_DESKTOP_TRY_EXEC "${_torvane_program}")
configure_file(${PROJECT_SOURCE_DIR}/resources/Torvane.desktop.in ${PROJECT_BINARY_DIR}/Torvane.desktop @ONLY)
if(TARGET torvane)
  install(FILES ${PROJECT_BINARY_DIR}/Torvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endif()

install(FILES ${PROJECT_SOURCE_DIR}/resources/man/torvane-cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

if(TORVANE_TESTS)
  add_test(NAME Install COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/check_install.sh ${PROJECT_BINARY_DIR})
endif()
