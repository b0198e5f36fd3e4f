// The engine's DWG doors over the corpus sample: an open gives the drawing with the
// DWG's own warnings and left-out count, a save gives a DWG 2000 file that opens again
// with the same entities, and damaged or unwritable input answers with a message.
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "base/testing/corpus.h"
#include "engine/cmd/file/file_formats.h"
#include "io/dxf_write/sample_drawings.h"

namespace quodra::engine {
namespace {

const std::filesystem::path kSample = quodra::testing::corpus_file("acadsharp/sample_AC1015.dwg");

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(DwgBytes, SampleOpensAndSavesAsDwg2000) {
  QUODRA_CORPUS_OR_SKIP();
  auto opened = read_dwg_bytes(read_file(kSample));
  ASSERT_TRUE(opened) << opened.error();
  for (const auto& w : opened->warnings) EXPECT_TRUE(w.starts_with("DWG: ")) << w;
  if (auto it = opened->left_out_counts.find("DWG object records"); it != opened->left_out_counts.end())
    EXPECT_GT(it->second, 0u);

  auto saved = write_dwg_bytes(*opened, 0);
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_TRUE(saved->starts_with("AC1015"));
  auto again = read_dwg_bytes(*saved);
  ASSERT_TRUE(again) << again.error();
  EXPECT_GT(again->model.count(), 0u);
  // Kinds newer than 2000 (multileaders) are written as what a 2000 file holds on the
  // first save; from then on a save and an open keep every entity.
  auto resaved = write_dwg_bytes(*again, 0);
  ASSERT_TRUE(resaved) << resaved.error();
  auto third = read_dwg_bytes(*resaved);
  ASSERT_TRUE(third) << third.error();
  EXPECT_EQ(third->model.count(), again->model.count());
}

TEST(DwgBytes, RefusalsAreMessages) {
  EXPECT_TRUE(read_dwg_bytes("AC1015 and nothing a reader could use").error().starts_with("DWG: "));
  // The version index picks the file's version.
  auto later = write_dwg_bytes(io::sample_new_drawing(), 5);
  ASSERT_TRUE(later) << later.error();
  EXPECT_TRUE(later->starts_with("AC1032"));
}

}  // namespace
}  // namespace quodra::engine
