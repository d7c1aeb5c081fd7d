# The drawing-free libraries, one static library per entry of the layer map
# (cmake/TorvaneLayers.cmake), each linking the libraries its entry uses:
#   platform -> messages -> numbers -> files -> log -> engine -> report -> history -> cli
# So a layer builds and tests on its own; none of them sees a Qt include path.
include(${PROJECT_SOURCE_DIR}/cmake/TorvaneLayers.cmake)

function(torvane_layer name)
  cmake_parse_arguments(L "" "" "DEPENDS" ${ARGN})
  torvane_map_sources(${name} sources)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_DEPENDS} PRIVATE torvane_warnings)
endfunction()

# Linux itself: the only layer that calls the system.
torvane_layer(torvane_platform)
# The desktop's event sounds through the sound theme (Debian libcanberra-dev).
find_package(PkgConfig REQUIRED)
pkg_check_modules(CANBERRA REQUIRED IMPORTED_TARGET libcanberra)
target_link_libraries(torvane_platform PRIVATE PkgConfig::CANBERRA)
# Requests in flight for the queued transfers (Debian liburing-dev).
pkg_check_modules(URING REQUIRED IMPORTED_TARGET liburing)
target_link_libraries(torvane_platform PRIVATE PkgConfig::URING)

torvane_layer(torvane_messages DEPENDS torvane_platform)

# The fuzzing build instruments this target by its name.
torvane_layer(torvane_numbers DEPENDS torvane_messages)
# ALGLIB's package sets variables only, no imported target.
find_package(ALGLIB REQUIRED)
target_include_directories(torvane_numbers SYSTEM PRIVATE ${ALGLIB_INCLUDE_DIRS})
target_link_libraries(torvane_numbers PRIVATE ${ALGLIB_LIB})

torvane_layer(torvane_files DEPENDS torvane_numbers)
torvane_layer(torvane_log DEPENDS torvane_files)
torvane_layer(torvane_engine DEPENDS torvane_log)

# The result JSON is built with nlohmann-json3-dev.
find_package(nlohmann_json 3 REQUIRED)
torvane_layer(torvane_report DEPENDS torvane_engine nlohmann_json::nlohmann_json)

# Everything a program without a window links: the engine, its reports and all below them.
add_library(torvane_core INTERFACE)
target_link_libraries(torvane_core INTERFACE torvane_report)

include(${PROJECT_SOURCE_DIR}/cmake/TorvaneVersion.cmake)

# The run history through SQLite's own library (Debian libsqlite3-dev); it
# needs no Qt, and torvane-cli and the window link it.
find_package(SQLite3 REQUIRED)
torvane_layer(torvane_history DEPENDS torvane_report)
target_link_libraries(torvane_history PRIVATE SQLite::SQLite3)

# torvane-cli's own units; its command line is read with CLI11 (Debian libcli11-dev).
find_package(CLI11 CONFIG REQUIRED)
torvane_layer(torvane_cli DEPENDS torvane_history)
target_link_libraries(torvane_cli PRIVATE CLI11::CLI11)
