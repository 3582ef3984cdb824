# Precompiled headers: the Qt and standard headers that nearly every file includes are parsed once a
# build instead of once a unity batch, test file, bench or helper. Two small targets compile them
# (a PCH is only valid for the flags it was made with): lumora_pch for the optimised code and
# lumora_pch_tests, with GoogleTest, for the unoptimised test programs; the libraries and test
# programs reuse one of the two. -Winvalid-pch turns a PCH that a target cannot use into a warning, so a flag that
# drifts apart shows at once rather than as a slower build.
#
# -DLUMORA_PCH=OFF builds without them, which shows a file that forgets one of its includes.

option(LUMORA_PCH "Precompile the Qt and standard headers every target includes" ON)

set(LUMORA_PCH_HEADERS
  <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstring> <functional> <limits>
  <map> <memory> <mutex> <optional> <set> <stdexcept> <string> <thread> <utility> <variant> <vector>
  <QByteArray> <QJsonArray> <QJsonDocument> <QJsonObject> <QJsonValue> <QString> <QStringList> <QUuid>)

# Whether a target's own options make it unoptimised (the test programs in a release build).
function(_lumora_pch_unoptimised target out)
  get_target_property(_options ${target} COMPILE_OPTIONS)
  get_directory_property(_global DIRECTORY ${PROJECT_SOURCE_DIR} COMPILE_OPTIONS)
  if(_options)
    list(REMOVE_ITEM _options ${_global})
  endif()
  if(_options AND "-O0" IN_LIST _options)
    set(${out} ON PARENT_SCOPE)
  else()
    set(${out} OFF PARENT_SCOPE)
  endif()
endfunction()

function(_lumora_pch_links_gtest target out)
  get_target_property(_links ${target} LINK_LIBRARIES)
  set(${out} OFF PARENT_SCOPE)
  if(_links AND ("lumora_testsupport" IN_LIST _links OR "GTest::gtest" IN_LIST _links))
    set(${out} ON PARENT_SCOPE)
  endif()
endfunction()

function(_lumora_pch_apply dir)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${_targets})
    get_target_property(_type ${target} TYPE)
    if(NOT _type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$" OR target MATCHES "^lumora_pch")
      continue()
    endif()
    get_target_property(_skip ${target} LUMORA_NO_PCH)
    if(_skip)
      continue()
    endif()
    # clang takes no precompiled header made without the fuzz targets' coverage.
    get_target_property(_target_options ${target} COMPILE_OPTIONS)
    if(_target_options AND "-fsanitize=fuzzer-no-link" IN_LIST _target_options)
      continue()
    endif()
    _lumora_pch_unoptimised(${target} _unoptimised)
    _lumora_pch_links_gtest(${target} _gtest)
    # With gcc, an optimised program of its own file or two (a bench, a peer test's helper, the
    # program's main) takes as long to load the header as it saves parsing: measured, it only loses.
    if(_type STREQUAL "EXECUTABLE" AND NOT _gtest AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      continue()
    endif()
    if(_unoptimised AND _gtest AND TARGET lumora_pch_tests)
      set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM lumora_pch_tests)
    elseif(NOT _unoptimised)
      set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM lumora_pch)
    endif()
  endforeach()
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${_subdirs})
    _lumora_pch_apply(${sub})
  endforeach()
endfunction()

# Called once every target exists: new libraries, programs and benches take a PCH with no edit.
function(lumora_precompile_headers)
  if(NOT LUMORA_PCH)
    return()
  endif()
  set(_empty ${PROJECT_BINARY_DIR}/lumora_pch.cpp)
  if(NOT EXISTS ${_empty})
    file(WRITE ${_empty} "// Compiles the precompiled headers; nothing of its own.\n")
  endif()
  add_library(lumora_pch OBJECT ${_empty})
  set_target_properties(lumora_pch PROPERTIES AUTOMOC OFF)
  target_link_libraries(lumora_pch PRIVATE Qt6::Core)
  target_precompile_headers(lumora_pch PRIVATE ${LUMORA_PCH_HEADERS})
  if(LUMORA_TESTS)
    # Found here too: an imported target is seen only in the folder that found it and below.
    find_package(GTest REQUIRED)
    add_library(lumora_pch_tests OBJECT ${_empty})
    set_target_properties(lumora_pch_tests PROPERTIES AUTOMOC OFF)
    target_link_libraries(lumora_pch_tests PRIVATE Qt6::Core GTest::gtest)
    target_compile_options(lumora_pch_tests PRIVATE -O0)
    target_precompile_headers(lumora_pch_tests PRIVATE ${LUMORA_PCH_HEADERS} <gtest/gtest.h>)
  endif()
  _lumora_pch_apply(${PROJECT_SOURCE_DIR})
endfunction()
