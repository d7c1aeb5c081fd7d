# The drawing-free layers, one static library each, linked in this order:
#   platform -> messages -> numbers -> files -> log -> engine
# Each depends only on the layers before it, so a layer builds and tests on its
# own; none of them sees a Qt include path.
function(torvane_layer name)
  cmake_parse_arguments(L "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${L_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_DEPENDS} PRIVATE torvane_warnings)
endfunction()

# Linux itself: the only layer that calls the system.
file(GLOB TORVANE_PLATFORM_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/*.cpp)
torvane_layer(torvane_platform SOURCES ${TORVANE_PLATFORM_SOURCES})
# The desktop's event sounds through the sound theme (Debian libcanberra-dev).
find_package(PkgConfig REQUIRED)
pkg_check_modules(CANBERRA REQUIRED IMPORTED_TARGET libcanberra)
target_link_libraries(torvane_platform PRIVATE PkgConfig::CANBERRA)
# Requests in flight for the queued transfers (Debian liburing-dev).
pkg_check_modules(URING REQUIRED IMPORTED_TARGET liburing)
target_link_libraries(torvane_platform PRIVATE PkgConfig::URING)

# Message levels, the logger seam, the reporting routines and translation of
# their texts: what every layer above reports and logs through.
torvane_layer(torvane_messages
  SOURCES
    ${PROJECT_SOURCE_DIR}/framework/messages/uMessageLevel.cpp
    ${PROJECT_SOURCE_DIR}/framework/messages/uLogger.cpp
    ${PROJECT_SOURCE_DIR}/framework/messages/uMsg.cpp
    ${PROJECT_SOURCE_DIR}/framework/shell/uDictionary.cpp
  DEPENDS torvane_platform)

# The clock with its rounded arithmetic, and the number formats, value readers
# and parser. The fuzzing build instruments this target by its name.
file(GLOB TORVANE_NUMBERS_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/framework/numbers/*.cpp)
torvane_layer(torvane_numbers
  SOURCES ${TORVANE_NUMBERS_SOURCES}
  DEPENDS torvane_messages)
# ALGLIB's package sets variables only, no imported target.
find_package(ALGLIB REQUIRED)
target_include_directories(torvane_numbers SYSTEM PRIVATE ${ALGLIB_INCLUDE_DIRS})
target_link_libraries(torvane_numbers PRIVATE ${ALGLIB_LIB})

# File access, folders, the settings file and the run statistics.
file(GLOB TORVANE_FILES_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/framework/files/*.cpp)
torvane_layer(torvane_files SOURCES ${TORVANE_FILES_SOURCES} DEPENDS torvane_numbers)

# The log file, which writes through the layers below and installs itself as
# the logger; the application shell's other units sit here as well, above the
# files they read and beside the log they may configure.
file(GLOB TORVANE_SHELL_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/framework/shell/*.cpp)
list(REMOVE_ITEM TORVANE_SHELL_SOURCES ${PROJECT_SOURCE_DIR}/framework/shell/uDictionary.cpp)
# The shell's units that draw build into the framework's Qt half (cmake/TorvaneGui.cmake).
set(TORVANE_SHELL_QT_SOURCES
  ${PROJECT_SOURCE_DIR}/framework/shell/uCommon.cpp
  ${PROJECT_SOURCE_DIR}/framework/shell/uFileDialogs.cpp
  ${PROJECT_SOURCE_DIR}/framework/shell/uMenus.cpp
  ${PROJECT_SOURCE_DIR}/framework/shell/uMultiIns.cpp
  ${PROJECT_SOURCE_DIR}/framework/shell/uSplash.cpp
  ${PROJECT_SOURCE_DIR}/framework/shell/uTranslateForm.cpp)
list(REMOVE_ITEM TORVANE_SHELL_SOURCES ${TORVANE_SHELL_QT_SOURCES})
torvane_layer(torvane_log
  SOURCES ${PROJECT_SOURCE_DIR}/framework/messages/uLog.cpp ${TORVANE_SHELL_SOURCES}
    ${PROJECT_SOURCE_DIR}/framework/sound/uWave.cpp
    ${PROJECT_SOURCE_DIR}/framework/controls/uOptions.cpp
  DEPENDS torvane_files)

# The engine: operation control and the benchmark run, without the window.
torvane_layer(torvane_engine
  SOURCES
    ${PROJECT_SOURCE_DIR}/app/uProcess.cpp
    ${PROJECT_SOURCE_DIR}/app/uMemoryFill.cpp
    ${PROJECT_SOURCE_DIR}/app/uBenchmark.cpp
    ${PROJECT_SOURCE_DIR}/app/uReadBack.cpp
    ${PROJECT_SOURCE_DIR}/app/uTestFiles.cpp
    ${PROJECT_SOURCE_DIR}/app/uResultJson.cpp
    ${PROJECT_SOURCE_DIR}/app/uResultText.cpp
    ${PROJECT_SOURCE_DIR}/app/uTextTable.cpp
    ${PROJECT_SOURCE_DIR}/app/uSuite.cpp
    ${PROJECT_SOURCE_DIR}/app/uSelfChecks.cpp
    ${PROJECT_SOURCE_DIR}/app/uQueuedTransfer.cpp
  DEPENDS torvane_log)

# The result JSON is built with nlohmann-json3-dev.
find_package(nlohmann_json 3 REQUIRED)
target_link_libraries(torvane_engine PUBLIC nlohmann_json::nlohmann_json)

# Everything a program without a window links: the engine and all below it.
add_library(torvane_core INTERFACE)
target_link_libraries(torvane_core INTERFACE torvane_engine)

include(${PROJECT_SOURCE_DIR}/cmake/TorvaneVersion.cmake)

# The run history and its exports, above the engine: SQLite's own library
# (Debian libsqlite3-dev) and nlohmann-json3-dev. It draws nothing and needs no
# Qt; torvane-cli and the window link it.
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
add_library(torvane_history STATIC ${PROJECT_SOURCE_DIR}/app/uHistory.cpp ${PROJECT_SOURCE_DIR}/app/uExport.cpp
  ${PROJECT_SOURCE_DIR}/app/uSqlite.cpp)
target_include_directories(torvane_history PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(torvane_history PUBLIC torvane_core nlohmann_json::nlohmann_json
  PRIVATE SQLite::SQLite3 torvane_warnings)
