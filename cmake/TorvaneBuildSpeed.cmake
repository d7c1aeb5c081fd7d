# What makes a build from scratch quick on a small machine: a faster linker,
# and headers that nearly every test or window source includes compiled once
# per kind of target instead of once per source.

include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld TORVANE_HAVE_LLD)
if(TORVANE_HAVE_LLD)
  # About a hundred test programs each link the layers; lld does that in a fraction of ld's time.
  add_link_options(-fuse-ld=lld)
endif()

option(TORVANE_PCH "Precompile the headers that most tests and windows include" ON)

# The standard library and GoogleTest, shared by every test program without a window.
set(TORVANE_TEST_PCH_HEADERS <algorithm> <cstdint> <filesystem> <fstream> <functional> <memory> <string>
  <vector> <gtest/gtest.h>)
# Qt Widgets as the windows and their tests use it.
set(TORVANE_QT_PCH_HEADERS <QApplication> <QComboBox> <QDialog> <QLabel> <QPainter> <QPointer> <QPushButton>
  <QTimer> <QWidget>)

# Precompiled headers are used only with the very macros they were compiled
# with, and every library brings its own (QT_WIDGETS_LIB, ...). So a test program
# takes its header from a target that links the same library: one such
# target, which compiles nothing but the header, per library that tests link.
function(torvane_test_pch target library)
  if(NOT TORVANE_PCH)
    return()
  endif()
  set(holder torvane_pch_${library})
  if(NOT TARGET ${holder})
    file(WRITE ${CMAKE_BINARY_DIR}/generated/${holder}.cpp "// Compiles the precompiled header only.\n")
    add_library(${holder} STATIC ${CMAKE_BINARY_DIR}/generated/${holder}.cpp)
    target_include_directories(${holder} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${holder} PRIVATE ${library} GTest::gtest torvane_warnings)
    set(headers ${TORVANE_TEST_PCH_HEADERS})
    get_target_property(qt_linked ${library} INTERFACE_LINK_LIBRARIES)
    if(qt_linked MATCHES "Qt6::Widgets|torvane_framework_gui")
      list(APPEND headers ${TORVANE_QT_PCH_HEADERS})
    endif()
    # The reports and everything above them carry the JSON library, the slowest header of all to read.
    if(library MATCHES "^torvane_(report|history|cli|window)$")
      list(APPEND headers <nlohmann/json.hpp>)
    endif()
    target_precompile_headers(${holder} PRIVATE ${headers})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${holder})
  # GCC 12 takes std::string's inlined copies in a precompiled header for the
  # test's own code and then reports its known false out-of-bounds warnings there.
  target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow)
endfunction()
