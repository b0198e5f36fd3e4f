// For the tests that read files: a file's bytes, and the corpus samples that several
// tests read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/testing/corpus.h"

namespace quodra::dwg {

/// The bytes of a file; none when it cannot be read.
inline std::vector<std::uint8_t> slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
inline std::string slurp_string(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Sample drawings of 2000 and 2007 and the DXF files saved from the same drawings (empty
/// paths without a corpus).
inline const std::filesystem::path kSample2000 = quodra::testing::corpus_file("acadsharp/sample_AC1015.dwg");
inline const std::filesystem::path kTwin2000 = quodra::testing::corpus_file("acadsharp/sample_AC1015_ascii.dxf");
inline const std::filesystem::path kSample2007 = quodra::testing::corpus_file("acadsharp/sample_AC1021.dwg");
inline const std::filesystem::path kTwin2007 = quodra::testing::corpus_file("acadsharp/sample_AC1021_ascii.dxf");

}  // namespace quodra::dwg
