# The drawing-free layers. Each folder is one static library, so a layer
# builds and tests on its own; none of them sees a Qt include path.
function(torvane_layer name)
  cmake_parse_arguments(L "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${L_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_DEPENDS} PRIVATE torvane_warnings)
endfunction()

file(GLOB TORVANE_PLATFORM_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/*.cpp)
file(GLOB TORVANE_BASE_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/app/uClock.cpp
  ${PROJECT_SOURCE_DIR}/framework/messages/*.cpp
  ${PROJECT_SOURCE_DIR}/framework/shell/*.cpp)
file(GLOB TORVANE_NUMBERS_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/framework/numbers/*.cpp)
file(GLOB TORVANE_FILES_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/framework/files/*.cpp)
# The engine: operation control and the benchmark run, without the window.
set(TORVANE_ENGINE_SOURCES
  ${PROJECT_SOURCE_DIR}/app/uProcess.cpp
  ${PROJECT_SOURCE_DIR}/app/uMemoryFill.cpp
  ${PROJECT_SOURCE_DIR}/app/uBenchmark.cpp
  ${PROJECT_SOURCE_DIR}/app/uTestFiles.cpp)

torvane_layer(torvane_platform SOURCES ${TORVANE_PLATFORM_SOURCES})
# Messages, log, translation, the clock, numbers and files form one library: the
# reporting routines log, the log writes through the file layer, and the file
# layer and the number readers report. The real target carries the name
# torvane_numbers (the fuzzing build instruments it); torvane_base and
# torvane_files name the same library for the tests of each folder.
torvane_layer(torvane_numbers
  SOURCES ${TORVANE_BASE_SOURCES} ${TORVANE_NUMBERS_SOURCES} ${TORVANE_FILES_SOURCES}
  DEPENDS torvane_platform)
# ALGLIB's package sets variables only, no imported target.
find_package(ALGLIB REQUIRED)
target_include_directories(torvane_numbers SYSTEM PRIVATE ${ALGLIB_INCLUDE_DIRS})
target_link_libraries(torvane_numbers PRIVATE ${ALGLIB_LIB})
add_library(torvane_base INTERFACE)
target_link_libraries(torvane_base INTERFACE torvane_numbers)
add_library(torvane_files INTERFACE)
target_link_libraries(torvane_files INTERFACE torvane_numbers)
torvane_layer(torvane_engine SOURCES ${TORVANE_ENGINE_SOURCES} DEPENDS torvane_files)

add_library(torvane_core INTERFACE)
target_link_libraries(torvane_core INTERFACE torvane_engine)

include(${PROJECT_SOURCE_DIR}/cmake/TorvaneVersion.cmake)
