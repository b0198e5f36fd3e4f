// The corpus's DWG 2000 sample opened through the engine's DWG door gives, in model
// space and in each layout, as many entities of each type as its DXF twin read by the
// DXF reader: no kind of entity is lost on the way through the bridge.
#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "base/testing/corpus.h"
#include "engine/cmd/file/file_formats.h"
#include "engine/cmd/file/file_test_session.h"
#include "io/dxf_read/corpus_files.h"
#include "io/dxf_read/dxf_reader.h"

namespace quodra::engine {
namespace {

const std::filesystem::path kDir = quodra::testing::corpus_file("acadsharp");

// "space/TYPE" -> count, the layouts by name.
std::map<std::string, int> counts(const doc::Drawing& d) {
  std::map<std::string, int> out;
  d.model.for_each([&](const doc::Entity& e) { ++out["*Model/" + io::testing::entity_dxf_type(e)]; });
  for (const auto& l : d.layouts)
    l.entities.for_each([&](const doc::Entity& e) { ++out[l.name + "/" + io::testing::entity_dxf_type(e)]; });
  return out;
}

TEST(DwgSampleCounts, EachLayoutHoldsTheTwinsEntitiesByType) {
  QUODRA_CORPUS_OR_SKIP();
  const auto dwg = kDir / "sample_AC1015.dwg", dxf = kDir / "sample_AC1015_ascii.dxf";
  auto opened = read_dwg_bytes(slurp(dwg));
  ASSERT_TRUE(opened) << opened.error();
  auto twin = io::read_dxf_document(slurp(dxf));
  ASSERT_TRUE(twin) << twin.error().message;
  auto got = counts(*opened), want = counts(*twin);
  // The kinds newest to the DWG reader are among those compared.
  for (const char* k : {"*Model/ACAD_TABLE", "*Model/MESH", "*Model/PDFUNDERLAY"}) EXPECT_GT(want[k], 0) << k;
  for (const auto& [k, n] : want) EXPECT_EQ(got[k], n) << k;
  for (const auto& [k, n] : got)
    if (!want.count(k)) ADD_FAILURE() << k << " only in the DWG (" << n << ")";
}

}  // namespace
}  // namespace quodra::engine
