// An independent reader over the entities we write: the DXF twin of the R2000 sample
// converted to DWG and opened by GDAL's reader beside the sample itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "base/testing/corpus.h"
#include "dwg/codec/dwg_codec.h"
#include "dwg/interop/run_program.h"

namespace quodra::dwg {
namespace {

// The cadgeom_type values of GDAL's feature listing, counted.
std::map<std::string, int> kinds(const std::string& listing) {
  std::map<std::string, int> out;
  const std::string key = "cadgeom_type (String) = ";
  for (std::size_t at = listing.find(key); at != std::string::npos; at = listing.find(key, at + 1)) {
    std::size_t from = at + key.size(), to = listing.find('\n', from);
    ++out[listing.substr(from, to - from)];
  }
  return out;
}

std::size_t count(const std::string& s, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

TEST(EntityInterop, GdalFindsTheSameFeaturesInOurFileAsInTheSample) {
  if (!std::getenv("QUODRA_INTEROP")) GTEST_SKIP() << "set QUODRA_INTEROP=1 to run the independent readers";
  QUODRA_CORPUS_OR_SKIP();
  const std::string path = quodra::testing::corpus_file("acadsharp/sample_AC1015_ascii.dxf").string();
  const std::string dwg_path = quodra::testing::corpus_file("acadsharp/sample_AC1015.dwg").string();
  std::ifstream in(path, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  ASSERT_FALSE(text.empty()) << path;
  auto doc = read_dxf_into_document(text);
  ASSERT_TRUE(doc) << doc.error();
  auto bytes = write_dwg(*doc);
  ASSERT_TRUE(bytes) << bytes.error();
  char dir_template[] = "/tmp/quodra-dwg-entities-XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  const std::filesystem::path dir = dir_template;
  const std::string file = (dir / "sample.dwg").string();
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
  }
  // GDAL's reader knows a subset of the kinds: it must find in our file the same
  // features, by kind, as in the sample DWG file.
  const ProgramRun our_run = run_program({"/usr/bin/ogrinfo", "-ro", "-al", "-q", file});
  const std::string& ours = our_run.output;
  EXPECT_EQ(our_run.status, 0) << ours.substr(0, 2000);
  const ProgramRun their_run = run_program({"/usr/bin/ogrinfo", "-ro", "-al", "-q", dwg_path});
  const std::string& theirs = their_run.output;
  ASSERT_EQ(their_run.status, 0) << theirs.substr(0, 2000);
  EXPECT_GT(count(theirs, "OGRFeature"), 0u);
  EXPECT_EQ(kinds(ours), kinds(theirs)) << ours.substr(0, 4000);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quodra::dwg
