# quodra_library(NAME [DIR dir] [EXCLUDE_DIRS sub...] DEPS dep... [TEST_DEPS dep...]
#                [TEST_SOURCES file...]): one static library per folder under src/.
# Sources are the .cpp files of DIR (the current folder by default), recursively, except
# those under EXCLUDE_DIRS (libraries of their own) and *_test.cpp, which build into
# NAME_tests, one test program per library, registered with CTest; TEST_SOURCES are
# added to that program.
function(quodra_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS;TEST_DEPS;EXCLUDE_DIRS;TEST_SOURCES" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp")
  foreach(sub ${ARG_EXCLUDE_DIRS})
    list(FILTER all_sources EXCLUDE REGEX "^${ARG_DIR}/${sub}/")
  endforeach()
  set(sources ${all_sources})
  list(FILTER sources EXCLUDE REGEX "_test\\.cpp$")
  set(tests ${all_sources})
  list(FILTER tests INCLUDE REGEX "_test\\.cpp$")

  set(target quodra_${name})
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
  add_library(quodra::${name} ALIAS ${target})

  if(QUODRA_BUILD_TESTS AND tests)
    add_executable(${name}_tests ${tests} ${ARG_TEST_SOURCES})
    quodra_lean_test_program(${name}_tests)
    target_link_libraries(${name}_tests PRIVATE ${target} ${ARG_TEST_DEPS} quodra_test_paths
                          GTest::gtest GTest::gmock GTest::gtest_main)
    gtest_discover_tests(${name}_tests
      PROPERTIES LABELS unit
      DISCOVERY_TIMEOUT 120)
  endif()
endfunction()

# quodra_corpus_test(NAME...): script tests that read the corpus. They find it as the
# C++ tests do (QUODRA_CORPUS, else QUODRA_DEFAULT_CORPUS, handed over in the
# environment) and exit with 77, reported as skipped, when there is none.
function(quodra_corpus_test)
  foreach(test ${ARGN})
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "QUODRA_DEFAULT_CORPUS=${QUODRA_DEFAULT_CORPUS}")
    set_property(TEST ${test} PROPERTY SKIP_RETURN_CODE 77)
  endforeach()
endfunction()

# quodra_lean_test_program(TARGET): a test program linked without debug information. Each
# links nearly every library, and their line tables were most of the build folder (a
# gigabyte and more), while a failing test names its own file and line. The programs
# users run keep theirs, for backtraces and profiles; to step through a test, build the
# asan preset, which keeps full debug information.
function(quodra_lean_test_program target)
  target_link_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:LINKER:--strip-debug>)
endfunction()

# quodra_static_archives(TARGET PKG pkg-target ARCHIVES name... [LINK dep...]): TARGET
# links the archives libNAME.a of the system's development packages in place of their
# shared libraries, then LINK (what those archives call), with PKG's include directories
# and compile options. A process pays for every shared library it loads, even one it
# never calls: mapping and relocating it and running its constructors cost each start
# some 0.15 ms and 0.1-0.3 MB, and cairo and GLU bring fifteen more behind them (the X
# and GL libraries), none of which drawing to a file or a picture uses. From the
# archives, only what is called is linked, and the start of `quodra-cli` takes 5 ms
# instead of 8.
function(quodra_static_archives target)
  cmake_parse_arguments(ARG "" "PKG" "ARCHIVES;LINK" ${ARGN})
  add_library(${target} INTERFACE IMPORTED)
  set(archives)
  foreach(name ${ARG_ARCHIVES})
    find_library(QUODRA_ARCHIVE_${name} NAMES lib${name}.a)
    if(NOT QUODRA_ARCHIVE_${name})
      message(FATAL_ERROR "lib${name}.a is missing: its development package (scripts/setup installs it) ships it")
    endif()
    list(APPEND archives ${QUODRA_ARCHIVE_${name}})
  endforeach()
  if(ARG_PKG)
    foreach(property INTERFACE_INCLUDE_DIRECTORIES INTERFACE_COMPILE_OPTIONS)
      get_target_property(value ${ARG_PKG} ${property})
      if(value)
        set_property(TARGET ${target} PROPERTY ${property} "${value}")
      endif()
    endforeach()
  endif()
  target_link_libraries(${target} INTERFACE ${archives} ${ARG_LINK})
endfunction()
