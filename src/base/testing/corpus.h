// Where the tests find the public corpus of drawings from other programs: the
// QUODRA_CORPUS environment variable, else ../shared/corpus beside the source tree.
// A test that needs it starts with QUODRA_CORPUS_OR_SKIP: without a corpus the test is
// skipped with one message that says how to point the tests at one, and under
// QUODRA_REQUIRE_CORPUS=1 (as CI runs) a missing corpus fails the test instead.
// Test programs only: QUODRA_SOURCE_DIR is defined for them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace quodra::testing {

// The corpus folder, or an empty path when there is none.
inline std::filesystem::path corpus_dir() {
  namespace fs = std::filesystem;
  const char* env = std::getenv("QUODRA_CORPUS");
  fs::path dir = env && *env ? fs::path(env) : fs::path(QUODRA_SOURCE_DIR) / ".." / "shared" / "corpus";
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return {};
  return fs::weakly_canonical(dir, ec);
}

inline bool corpus_required() {
  const char* env = std::getenv("QUODRA_REQUIRE_CORPUS");
  return env && std::string_view(env) == "1";
}

inline std::string corpus_missing_message() {
  return "corpus test skipped: no corpus found (set QUODRA_CORPUS to a corpus folder, or place "
         "shared/corpus beside the source tree)";
}

// A file of the corpus by its path inside it ("acadsharp/sample_AC1015.dwg"); the path is
// formed even when the corpus is absent, so only use it after QUODRA_CORPUS_OR_SKIP.
inline std::filesystem::path corpus_file(std::string_view relative) { return corpus_dir() / relative; }

}  // namespace quodra::testing

// Skips the calling test (or fails it under QUODRA_REQUIRE_CORPUS=1) when there is no
// corpus. Usable in a TEST body or in a fixture's SetUp.
#define QUODRA_CORPUS_OR_SKIP()                                                              \
  do {                                                                                       \
    if (::quodra::testing::corpus_dir().empty()) {                                           \
      if (::quodra::testing::corpus_required())                                              \
        FAIL() << "QUODRA_REQUIRE_CORPUS=1 but no corpus found (QUODRA_CORPUS or "           \
                  "shared/corpus beside the source tree)";                                   \
      GTEST_SKIP() << ::quodra::testing::corpus_missing_message();                           \
    }                                                                                        \
  } while (false)
