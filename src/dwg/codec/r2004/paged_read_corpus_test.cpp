// Reading the corpus's samples of 2004, 2010, 2013 and 2018 whole: header variables,
// classes and every listed record, and per layout the entities by type, decoded, equal
// those of each sample's DXF twin.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "base/ascii.h"
#include "base/testing/corpus.h"
#include "dwg/codec/dwg_codec.h"
#include "dwg/codec/dwg_records.h"
#include "dwg/codec/entity_counts_for_tests.h"
#include "dwg/codec/sample_files_for_tests.h"

namespace quodra::dwg {
namespace {

std::string sample(const char* v, const char* suffix) {
  return quodra::testing::corpus_file(std::string("acadsharp/sample_") + v + suffix).string();
}

class PagedReadCorpus : public ::testing::TestWithParam<const char*> {};

TEST_P(PagedReadCorpus, EveryRecordFramesAndEntitiesMatchTheDxfTwin) {
  QUODRA_CORPUS_OR_SKIP();
  const auto dwg_path = sample(GetParam(), ".dwg"), dxf_path = sample(GetParam(), "_ascii.dxf");
  const auto bytes = slurp(dwg_path);
  auto read = read_dwg(bytes);
  ASSERT_TRUE(read) << read.error();
  const auto& r = read->report;
  EXPECT_TRUE(r.objects_read);
  EXPECT_EQ(r.listed, read->document.objects.size());
  EXPECT_FALSE(read->document.classes.empty());
  for (const auto& n : r.notices) EXPECT_TRUE(n.object_type.has_value()) << n.message;
  auto records = read_dwg_records(bytes);
  ASSERT_TRUE(records);
  // Every record frames (prologue, extended data, common part, string stream); what is
  // left undecoded is a per-type codec's matter.
  std::map<std::string, int> failures;
  for (const auto& rec : *records) {
    const bool codec_matter = rec.failure.empty() || rec.failure == "no codec reads its type" ||
                              rec.failure == "its codec could not read it" ||
                              rec.failure == "its fields run past the record";
    if (!codec_matter) ++failures[rec.object.type + ": " + rec.failure];
  }
  for (const auto& [what, n] : failures) ADD_FAILURE() << n << " x " << what;

  const auto text = slurp(dxf_path);
  auto twin = read_dxf_into_document(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
  ASSERT_TRUE(twin) << twin.error();
  // Entities are counted decoded: one kept as raw bytes is lost on the way to DXF. One
  // kept as its record (a proxy of it) counts as its own type.
  auto a = entity_counts(read->document, true), b = entity_counts(*twin);
  for (const auto& [k, n] : b) EXPECT_EQ(a[k], n) << k.second << " in " << k.first;
  for (const auto& [k, n] : a)
    if (!b.count(k)) ADD_FAILURE() << k.second << " in " << k.first << " only in the DWG";
}

INSTANTIATE_TEST_SUITE_P(Samples, PagedReadCorpus, ::testing::Values("AC1018", "AC1024", "AC1027", "AC1032"));

}  // namespace
}  // namespace quodra::dwg
