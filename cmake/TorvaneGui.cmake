# The desktop program: the main window on Qt 6 Widgets over the engine.
# Without Qt 6 the rest of the project still builds.
find_package(Qt6 COMPONENTS Widgets QUIET)
if(NOT Qt6_FOUND)
  message(STATUS "Qt 6 Widgets not found (Debian: qt6-base-dev): the desktop program torvane is not built")
  return()
endif()

add_library(torvane_gui STATIC
  ${PROJECT_SOURCE_DIR}/app/uCommon.cpp
  ${PROJECT_SOURCE_DIR}/app/uMsgBox.cpp
  ${PROJECT_SOURCE_DIR}/app/uGauge.cpp
  ${PROJECT_SOURCE_DIR}/app/uMain.cpp
  ${PROJECT_SOURCE_DIR}/app/uAutoRun.cpp
  ${PROJECT_SOURCE_DIR}/app/uIniControls.cpp
  ${PROJECT_SOURCE_DIR}/app/uFileDialogs.cpp)
target_include_directories(torvane_gui PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(torvane_gui PUBLIC torvane_core Qt6::Widgets PRIVATE torvane_warnings)

add_executable(torvane ${PROJECT_SOURCE_DIR}/app/Torvane.cpp)
target_link_libraries(torvane PRIVATE torvane_gui torvane_warnings)
torvane_embed_version_record(torvane)

if(TORVANE_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
  enable_testing()
  file(GLOB TORVANE_GUI_TESTS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/app/gui/*Test.cpp)
  foreach(source ${TORVANE_GUI_TESTS})
    get_filename_component(name ${source} NAME_WE)
    add_executable(${name} ${source})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE torvane_gui GTest::gtest torvane_warnings)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endforeach()
endif()
