# Precompiled headers: the standard library, Qt, nlohmann/json, {fmt}, date
# and GoogleTest precompiled once per library, and one of two sets (with or
# without Qt) for every test target, built by a small carrier program. Only
# third-party headers go in: a change to a project header must not rebuild
# every file of a target.
#
# Off by default. Each file loads the whole precompiled set (200 to 250 MB
# with GCC), and with every core compiling, loading it costs more than the
# parsing it saves: on an 8-core machine a clean `dev` build took 21 min with
# it and 8 min without. Alone, or with two jobs, a large file compiles up to
# a sixth faster with it.
option(QUILLERY_PCH "Precompile the heavy third-party headers" OFF)

# GCC 12 loses the system-header mark of code inlined from a precompiled
# header, so its -Warray-bounds and -Wstringop-* false positives inside std::string (which the
# plain build never shows) would stop the build. AddressSanitizer checks
# bounds for real in the asan build.
if(QUILLERY_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(QUILLERY_PCH_WARNING_OPTIONS -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
endif()

set(QUILLERY_PCH_CORE
  <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring>
  <deque> <expected> <filesystem> <fstream> <functional> <limits> <map> <memory> <mutex> <optional>
  <set> <span> <sstream> <string> <string_view> <system_error> <thread> <unordered_map>
  <unordered_set> <utility> <variant> <vector>
  <fmt/format.h> <nlohmann/json.hpp> <date/date.h>)
set(QUILLERY_PCH_QT
  <QByteArray> <QColor> <QCoreApplication> <QGuiApplication> <QImage> <QPainter> <QPainterPath>
  <QPointF> <QRectF> <QRegion> <QString> <QTextLayout> <QWindow>)
set(QUILLERY_PCH_TEST <gtest/gtest.h> <gmock/gmock.h>)

function(_quillery_pch_list out)
  set(headers ${QUILLERY_PCH_CORE})
  if("qt" IN_LIST ARGN)
    list(APPEND headers ${QUILLERY_PCH_QT})
  endif()
  if("test" IN_LIST ARGN)
    list(APPEND headers ${QUILLERY_PCH_TEST})
  endif()
  list(TRANSFORM headers PREPEND "$<$<COMPILE_LANGUAGE:CXX>:")
  list(TRANSFORM headers APPEND ">")
  set(${out} ${headers} PARENT_SCOPE)
endfunction()

# A library's own precompiled set; `qt` adds the Qt headers.
function(quillery_library_pch target)
  if(NOT QUILLERY_PCH)
    return()
  endif()
  _quillery_pch_list(headers ${ARGN})
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# Test programs reuse the set of a carrier that links what they link, so
# the compile flags the precompiled file was made with are theirs.
function(_quillery_test_pch_carrier name)
  if(TARGET ${name})
    return()
  endif()
  set(source "${CMAKE_BINARY_DIR}/${name}.cpp")
  if(NOT EXISTS "${source}")
    file(WRITE "${source}" "int main() { return 0; }\n")
  endif()
  add_executable(${name} "${source}")
  set_property(TARGET ${name} PROPERTY EXCLUDE_FROM_ALL TRUE)
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock)
  quillery_warnings(${name})
  quillery_test_code_options(${name})
endfunction()

function(quillery_test_pch target)
  if(NOT QUILLERY_PCH)
    return()
  endif()
  get_target_property(links ${target} LINK_LIBRARIES)
  if(NOT links MATCHES "mail-(core|sync|ai|mcp|platform|desktop)|ui-framework")
    return()  # a program without the project's libraries has other flags
  endif()
  if("mail-desktop" IN_LIST links OR "ui-framework" IN_LIST links)
    set(carrier quillery-pch-ui-tests)
    if(NOT TARGET ${carrier})
      _quillery_test_pch_carrier(${carrier} ui-framework)
      _quillery_pch_list(headers qt test)
      target_precompile_headers(${carrier} PRIVATE ${headers})
    endif()
  else()
    set(carrier quillery-pch-core-tests)
    if(NOT TARGET ${carrier})
      _quillery_test_pch_carrier(${carrier} mail-core)
      _quillery_pch_list(headers test)
      target_precompile_headers(${carrier} PRIVATE ${headers})
    endif()
  endif()
  target_precompile_headers(${target} REUSE_FROM ${carrier})
endfunction()
