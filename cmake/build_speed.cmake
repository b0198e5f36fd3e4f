# What keeps a build from scratch short: almost all of a translation unit's compile time
# went to parsing the standard library, fmt and the JSON library again in every file, so
# every target compiles them once into a precompiled header shared by all targets with
# the same flags (one for the libraries and programs, one with GoogleTest for the test
# programs), and the sources of each target are compiled in unity batches, so that the
# headers a batch shares and the templates its files instantiate alike are compiled once
# a batch. Both can be turned off, for instance to check that each file includes what it
# uses: -DQUODRA_PCH=OFF -DQUODRA_UNITY=OFF.
# A test file costs the compiler more than a library file of its size (most of its time
# goes to optimising the bodies the test macros expand to), so eight large test files in
# one batch made the longest units of the build (48 s of CPU where a library's longest
# took 27). A test program's batch is therefore closed by the size of its sources too, at
# QUODRA_TEST_UNITY_BYTES. Small test files still share a batch of eight, which matters as
# much: every unit of a test program costs some 7 s of CPU beyond its tests, for the
# session and drawing headers and the templates it instantiates again, so batches of four
# made the test programs cost a third more.

option(QUODRA_PCH "Compile the common heavy headers once into a shared precompiled header" ON)
option(QUODRA_UNITY "Compile the sources of each target in unity batches" ON)
set(QUODRA_UNITY_BATCH 8 CACHE STRING "Sources per unity batch")
set(QUODRA_TEST_UNITY_BYTES 50000 CACHE STRING "Most bytes of source per unity batch of a test program")
# The test programs' own sources are compiled with -Og in the optimised builds: their time
# goes to the engine's code, which keeps its -O2, while optimising the bodies the test
# macros expand to cost the build a third more CPU. -Og keeps them debuggable as well.
set(QUODRA_TEST_OPTIMISATION "$<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:-Og>")

if(QUODRA_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${QUODRA_UNITY_BATCH})
  # The compiler takes a class whose member uses a file-local type for one declared in a
  # header unless it stands in the main file, which in a batch no source is.
  add_compile_options(-Wno-subobject-linkage)
endif()

# The headers nearly every file of the project reads, directly or through our headers.
set(quodra_pch_headers
  <algorithm> <array> <cmath> <cstddef> <cstdint> <expected> <functional> <map>
  <memory> <optional> <set> <span> <string> <string_view> <unordered_map>
  <unordered_set> <utility> <variant> <vector>
  <fmt/format.h> <nlohmann/json.hpp>)
set(quodra_test_pch_headers ${quodra_pch_headers} <gtest/gtest.h> <gmock/gmock.h>)

if(QUODRA_PCH)
  # The libraries built on GLib get -pthread from its flags, which defines a macro the
  # standard headers read; every unit takes it, so that all can share one header.
  add_compile_options(-pthread)
  # ccache keeps compiles that use a precompiled header only when told that the
  # header's macros and time stamps may be trusted.
  if(CCACHE_PROGRAM)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}"
        "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
        ${CCACHE_PROGRAM})
  endif()
  set(pch_source ${PROJECT_BINARY_DIR}/quodra_pch.cpp)
  file(WRITE ${pch_source}.in "// The source the shared precompiled headers are built with.\n")
  configure_file(${pch_source}.in ${pch_source} COPYONLY)

  add_library(quodra_pch OBJECT ${pch_source})
  target_link_libraries(quodra_pch PRIVATE fmt::fmt nlohmann_json::nlohmann_json)
  target_precompile_headers(quodra_pch PRIVATE ${quodra_pch_headers})
  set_target_properties(quodra_pch PROPERTIES UNITY_BUILD OFF)

  if(QUODRA_BUILD_TESTS)
    add_library(quodra_test_pch OBJECT ${pch_source})
    target_link_libraries(quodra_test_pch PRIVATE fmt::fmt nlohmann_json::nlohmann_json
                          GTest::gtest GTest::gmock)
    target_precompile_headers(quodra_test_pch PRIVATE ${quodra_test_pch_headers})
    # The same optimisation as the test programs that reuse it, or the header is refused.
    target_compile_options(quodra_test_pch PRIVATE ${QUODRA_TEST_OPTIMISATION})
    set_target_properties(quodra_test_pch PROPERTIES UNITY_BUILD OFF)
  endif()
endif()

# quodra_no_pch(TARGET...): targets compiled with flags of their own (CGAL's rounding
# mode, third-party sources built without warnings), which cannot share the header.
function(quodra_no_pch)
  set_property(GLOBAL APPEND PROPERTY quodra_no_pch_targets ${ARGN})
endfunction()

function(quodra_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    quodra_collect_targets(${sub} sub_targets)
    list(APPEND targets ${sub_targets})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# quodra_group_test_batches(TARGET): the test program's sources in unity groups, in their
# order, each closed before it would pass QUODRA_TEST_UNITY_BYTES or hold more than
# QUODRA_UNITY_BATCH sources. A source with flags of its own is compiled on its own,
# as in a batch by count.
function(quodra_group_test_batches target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(group 0)
  set(count 0)
  set(bytes 0)
  foreach(s ${sources})
    if(s MATCHES "\\$<" OR NOT s MATCHES "\\.(cpp|cc|cxx)$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH s BASE_DIRECTORY ${dir} OUTPUT_VARIABLE path)
    get_source_file_property(defs ${path} TARGET_DIRECTORY ${target} COMPILE_DEFINITIONS)
    get_source_file_property(skip ${path} TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
    if(defs OR skip OR NOT EXISTS ${path})
      continue()
    endif()
    file(SIZE ${path} size)
    math(EXPR after "${bytes} + ${size}")
    if(count GREATER 0 AND (count GREATER_EQUAL QUODRA_UNITY_BATCH OR after GREATER QUODRA_TEST_UNITY_BYTES))
      math(EXPR group "${group} + 1")
      set(count 0)
      set(after ${size})
    endif()
    set_source_files_properties(${path} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${target}_${group})
    math(EXPR count "${count} + 1")
    set(bytes ${after})
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD_MODE GROUP)
endfunction()

# Called once every target exists: each compiled C++ target takes the shared header that
# matches its flags, and the test programs their batches by size.
function(quodra_share_precompiled_headers)
  get_property(skip GLOBAL PROPERTY quodra_no_pch_targets)
  quodra_collect_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(t ${targets})
    if(t MATCHES "^quodra_(test_)?pch$")
      continue()
    endif()
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(links ${t} LINK_LIBRARIES)
    set(test_program OFF)
    if(links AND "GTest::gtest" IN_LIST links)
      set(test_program ON)
    endif()
    if(QUODRA_UNITY AND test_program)
      quodra_group_test_batches(${t})
    endif()
    if(test_program)
      target_compile_options(${t} PRIVATE ${QUODRA_TEST_OPTIMISATION})
    endif()
    if(NOT QUODRA_PCH OR t IN_LIST skip)
      continue()
    endif()
    if(test_program)
      if(TARGET quodra_test_pch)
        target_precompile_headers(${t} REUSE_FROM quodra_test_pch)
      endif()
    else()
      target_precompile_headers(${t} REUSE_FROM quodra_pch)
    endif()
  endforeach()
endfunction()
