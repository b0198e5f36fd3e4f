// Where the tests find the public corpus of drawings from other programs: the
// QUODRA_CORPUS environment variable, else the build's QUODRA_DEFAULT_CORPUS (beside the
// source tree unless configured otherwise).
// A test that needs it starts with QUODRA_CORPUS_OR_SKIP: without a corpus the test is
// skipped with one message that says how to point the tests at one, and under
// QUODRA_REQUIRE_CORPUS=1 (as CI runs) a missing corpus fails the test instead.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/ascii.h"
#include "base/testing/paths.h"

namespace quodra::testing {

// The corpus folder, or an empty path when there is none.
inline std::filesystem::path corpus_dir() {
  namespace fs = std::filesystem;
  const char* env = std::getenv("QUODRA_CORPUS");
  fs::path dir = env && *env ? fs::path(env) : fs::path(default_corpus_dir());
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return {};
  return fs::weakly_canonical(dir, ec);
}

inline bool corpus_required() {
  const char* env = std::getenv("QUODRA_REQUIRE_CORPUS");
  return env && std::string_view(env) == "1";
}

inline std::string corpus_missing_message() {
  const char* env = std::getenv("QUODRA_CORPUS");
  const std::string where = env && *env ? std::string(env) : std::string(default_corpus_dir());
  return (corpus_required() ? "QUODRA_REQUIRE_CORPUS=1 but there is no corpus at " : "corpus test skipped: no corpus at ") +
         where + " (set QUODRA_CORPUS to a corpus folder)";
}

// A file of the corpus by its path inside it ("acadsharp/sample_AC1015.dwg"), or an empty
// path when there is no corpus (never a path relative to the working folder).
inline std::filesystem::path corpus_file(std::string_view relative) {
  std::filesystem::path dir = corpus_dir();
  return dir.empty() ? dir : dir / relative;
}

// The corpus's files with the extension (".dxf", any case), sorted; none without a corpus.
inline std::vector<std::filesystem::path> corpus_files_with_extension(std::string_view extension) {
  namespace fs = std::filesystem;
  const std::string want = base::ascii_to_lower(extension);
  std::vector<fs::path> files;
  const fs::path root = corpus_dir();
  if (root.empty()) return files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_regular_file() && base::ascii_to_lower(it->path().extension().string()) == want) files.push_back(it->path());
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace quodra::testing

// Skips the calling test (or fails it under QUODRA_REQUIRE_CORPUS=1) when there is no
// corpus. Usable in a TEST body or in a fixture's SetUp.
#define QUODRA_CORPUS_OR_SKIP()                                                              \
  do {                                                                                       \
    if (::quodra::testing::corpus_dir().empty()) {                                           \
      if (::quodra::testing::corpus_required())                                              \
        FAIL() << ::quodra::testing::corpus_missing_message();                                \
      GTEST_SKIP() << ::quodra::testing::corpus_missing_message();                           \
    }                                                                                        \
  } while (false)
