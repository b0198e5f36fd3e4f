# The sanitizer build's programs: each carries the list of leaks its report leaves out
# (tests/sanitizer/lsan_suppressions.txt) as the sanitizer's default suppressions, so a
# run started by hand, by a test or by another program reads the same list, and the
# tests below show that the list leaves out fontconfig's own leak and nothing of ours.
# Included after every target is defined.

file(READ ${PROJECT_SOURCE_DIR}/tests/sanitizer/lsan_suppressions.txt quodra_lsan_suppressions)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/sanitizer/lsan_suppressions.txt)
string(REPLACE "\\" "\\\\" quodra_lsan_suppressions "${quodra_lsan_suppressions}")
string(REPLACE "\"" "\\\"" quodra_lsan_suppressions "${quodra_lsan_suppressions}")
string(REPLACE "\n" "\\n\"\n    \"" quodra_lsan_suppressions "${quodra_lsan_suppressions}")
# The list of what was left out is not printed: a run that leaks nothing of ours says
# nothing of leaks.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/sanitizer/lsan_suppressions.cpp CONTENT
"// Made by cmake/sanitizer.cmake from tests/sanitizer/lsan_suppressions.txt.
extern \"C\" const char* __lsan_default_suppressions() {
  return \"${quodra_lsan_suppressions}\";
}
extern \"C\" const char* __lsan_default_options() { return \"print_suppressions=0\"; }
")
add_library(quodra_lsan_suppressions OBJECT ${PROJECT_BINARY_DIR}/sanitizer/lsan_suppressions.cpp)
set_target_properties(quodra_lsan_suppressions PROPERTIES UNITY_BUILD OFF DISABLE_PRECOMPILE_HEADERS ON)

if(QUODRA_BUILD_TESTS)
  add_executable(leak_probe ${PROJECT_SOURCE_DIR}/tests/sanitizer/leak_probe.cpp)
  target_link_libraries(leak_probe PRIVATE quodra::text)
  add_test(NAME sanitizer_leaves_out_fontconfigs_own_leak COMMAND leak_probe)
  add_test(NAME sanitizer_still_reports_a_leak_of_ours COMMAND leak_probe ours)
  set_tests_properties(sanitizer_leaves_out_fontconfigs_own_leak sanitizer_still_reports_a_leak_of_ours
                       PROPERTIES LABELS unit)
  set_tests_properties(sanitizer_still_reports_a_leak_of_ours PROPERTIES
                       PASS_REGULAR_EXPRESSION "SUMMARY: AddressSanitizer: 64 byte\\(s\\) leaked in 1 allocation"
                       FAIL_REGULAR_EXPRESSION "libfontconfig")
  add_test(NAME sanitizer_png_export_of_a_corpus_drawing
           COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tests/sanitizer/export_corpus_picture.py $<TARGET_FILE:quodra-cli>)
  set_tests_properties(sanitizer_png_export_of_a_corpus_drawing PROPERTIES LABELS e2e TIMEOUT 600)
  quodra_corpus_test(sanitizer_png_export_of_a_corpus_drawing)
  # Saves of a new drawing, of a typed script and of corpus drawings, opened again and
  # exported to each picture format, with any sanitizer report failing the test.
  foreach(drawing new script corpus-dxf corpus-dwg)
    add_test(NAME sanitizer_saves_${drawing}
             COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tests/sanitizer/save_checks.py
                     $<TARGET_FILE:quodra-cli> ${drawing})
    set_tests_properties(sanitizer_saves_${drawing} PROPERTIES LABELS e2e TIMEOUT 600)
    quodra_corpus_test(sanitizer_saves_${drawing})
  endforeach()
  # What the test command runs of this build (scripts/sanitizer-checks): these tests and
  # the programs they need, quodra-cli, the DWG reader it starts and leak_probe.
  set_property(TEST sanitizer_leaves_out_fontconfigs_own_leak sanitizer_still_reports_a_leak_of_ours
                    sanitizer_png_export_of_a_corpus_drawing
                    sanitizer_saves_new sanitizer_saves_script sanitizer_saves_corpus-dxf sanitizer_saves_corpus-dwg
               APPEND PROPERTY LABELS sanitizer)
endif()

# Every program of the build, in every folder.
quodra_collect_targets(${PROJECT_SOURCE_DIR} quodra_targets)
foreach(t ${quodra_targets})
  get_target_property(type ${t} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_link_libraries(${t} PRIVATE quodra_lsan_suppressions)
  endif()
endforeach()
