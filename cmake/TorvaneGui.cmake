# The desktop program: the framework's Qt half, the main window above it and
# the program on top. Without Qt 6 the rest of the project still builds.
find_package(Qt6 COMPONENTS Widgets QUIET)
if(NOT Qt6_FOUND)
  message(STATUS "Qt 6 Widgets not found (Debian: qt6-base-dev): the desktop program torvane is not built")
  return()
endif()

# The framework's units that draw: start-up and shut-down, the message dialog,
# the file dialogs and the controls. They build on the drawing-free framework
# only, never on the program.
torvane_map_sources(torvane_framework_gui TORVANE_FRAMEWORK_GUI_SOURCES)
add_library(torvane_framework_gui STATIC ${TORVANE_FRAMEWORK_GUI_SOURCES})
target_include_directories(torvane_framework_gui PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(torvane_framework_gui PUBLIC torvane_log Qt6::Widgets PRIVATE torvane_warnings)
if(TORVANE_PCH)
  target_precompile_headers(torvane_framework_gui PRIVATE ${TORVANE_QT_PCH_HEADERS})
endif()
# Own sounds play through Qt Multimedia (Debian qt6-multimedia-dev).
find_package(Qt6 REQUIRED COMPONENTS Multimedia)
target_link_libraries(torvane_framework_gui PRIVATE Qt6::Multimedia)
# The single-instance guard talks over a local socket (Qt Network, in qt6-base-dev).
find_package(Qt6 REQUIRED COMPONENTS Network)
target_link_libraries(torvane_framework_gui PRIVATE Qt6::Network)

# The main window over the engine and the framework's Qt half, with its charts
# (Qt Charts, Debian qt6-charts-dev) and their SVG files when Qt SVG is there
# (Debian qt6-svg-dev).
torvane_map_sources(torvane_window TORVANE_WINDOW_SOURCES)
add_library(torvane_window STATIC ${TORVANE_WINDOW_SOURCES})
find_package(Qt6 REQUIRED COMPONENTS Charts)
target_link_libraries(torvane_window PUBLIC torvane_framework_gui torvane_core Qt6::Charts PRIVATE torvane_warnings)
if(TORVANE_PCH)
  target_precompile_headers(torvane_window PRIVATE ${TORVANE_QT_PCH_HEADERS})
endif()
find_package(Qt6 COMPONENTS Svg QUIET)
if(Qt6Svg_FOUND)
  target_link_libraries(torvane_window PRIVATE Qt6::Svg)
  target_compile_definitions(torvane_window PRIVATE TORVANE_HAVE_SVG)
else()
  message(STATUS "Qt 6 SVG not found (Debian: qt6-svg-dev): charts are saved as PNG only")
endif()
target_link_libraries(torvane_window PUBLIC torvane_history)

# The program's icon in every size, built in for its windows; with the start
# in the library, the program and its benchmark both carry it.
file(GLOB TORVANE_ICON_FILES ${PROJECT_SOURCE_DIR}/resources/icons/hicolor/*/apps/torvane.png)
qt_add_resources(torvane_window torvane_icon PREFIX "/" BASE ${PROJECT_SOURCE_DIR}/resources FILES ${TORVANE_ICON_FILES})

add_executable(torvane ${PROJECT_SOURCE_DIR}/app/Torvane.cpp)
target_link_libraries(torvane PRIVATE torvane_window torvane_warnings)
torvane_embed_version_record(torvane)

if(TORVANE_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
  enable_testing()
  # Each Qt test links the lowest library that holds its unit: the framework's
  # Qt half for the framework's units, the window library for the program's.
  function(torvane_gui_tests pattern library)
    file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${pattern})
    foreach(source ${sources})
      get_filename_component(name ${source} NAME_WE)
      add_executable(${name} ${source})
      target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
      target_link_libraries(${name} PRIVATE ${library} GTest::gtest torvane_warnings)
      torvane_test_pch(${name} ${library})
      gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    endforeach()
  endfunction()
  torvane_gui_tests(framework/*/*GuiTest.cpp torvane_framework_gui)
  # The button's and the label's tests press, type and wait for clicks through QTest.
  find_package(Qt6 REQUIRED COMPONENTS Test)
  target_link_libraries(uDButtonGuiTest PRIVATE Qt6::Test)
  target_link_libraries(uDLabelGuiTest PRIVATE Qt6::Test)
  torvane_gui_tests(app/window/*Test.cpp torvane_window)
endif()
