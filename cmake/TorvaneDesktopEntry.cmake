# Run by cmake --install: writes the desktop entry for the prefix being
# installed to, so that Exec and TryExec name the program installed there.
# Set before: TORVANE_DESKTOP_TEMPLATE, TORVANE_DESKTOP_STAGE (a folder of the
# build), TORVANE_BINDIR and TORVANE_APPLICATIONS_DIR (relative to the prefix
# unless absolute, as GNUInstallDirs gives them).
if(IS_ABSOLUTE "${TORVANE_BINDIR}")
  set(_torvane_program "${TORVANE_BINDIR}/torvane")
else()
  set(_torvane_program "${CMAKE_INSTALL_PREFIX}/${TORVANE_BINDIR}/torvane")
endif()
if(IS_ABSOLUTE "${TORVANE_APPLICATIONS_DIR}")
  set(_torvane_applications "${TORVANE_APPLICATIONS_DIR}")
else()
  set(_torvane_applications "${CMAKE_INSTALL_PREFIX}/${TORVANE_APPLICATIONS_DIR}")
endif()

# Exec quotes the program as desktop entries quote ("\", """, "`" and "$"
# escaped, "%" doubled), then "\" is doubled again as in every value.
string(REGEX REPLACE "([\\\\\"`$])" "\\\\\\1" _torvane_exec "${_torvane_program}")
string(REPLACE "%" "%%" _torvane_exec "${_torvane_exec}")
string(REPLACE "\\" "\\\\" TORVANE_DESKTOP_EXEC "\"${_torvane_exec}\"")
string(REPLACE "\\" "\\\\" TORVANE_DESKTOP_TRY_EXEC "${_torvane_program}")
configure_file("${TORVANE_DESKTOP_TEMPLATE}" "${TORVANE_DESKTOP_STAGE}/Torvane.desktop" @ONLY)
# file(INSTALL) puts DESTDIR in front, as every other installed file gets it.
file(INSTALL DESTINATION "${_torvane_applications}" TYPE FILE FILES "${TORVANE_DESKTOP_STAGE}/Torvane.desktop")
