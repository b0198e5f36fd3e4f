// The bridge over the real reader-writer and the corpus samples: the open gives the pairs
// a DXF text of them reads back as, in the child process as in this one, and the save
// turns their text into a DWG 2000 file that opens again.
#include <filesystem>

#include <gtest/gtest.h>

#include "base/testing/corpus.h"
#include "dwg/bridge/dwg_import.h"
#include "dwg/bridge/dwg_save.h"
#include "dwg/bridge/reader_process.h"
#include "dwg/bridge/dxf_pairs_for_tests.h"
#include "dwg/codec/sample_files_for_tests.h"
#include "dxf/pair_reader.h"
#include "dxf/pair_writer.h"

namespace quodra::dwg {
namespace {

std::size_t entity_records(const DwgDocument& doc) {
  std::size_t n = 0;
  for (const auto& o : doc.objects) n += o.is_entity ? 1 : 0;
  return n;
}

// The text the DXF form of a document of that header's version is written as.
std::string dxf_text_of(const std::vector<dxf::DxfPair>& pairs) {
  std::string version, code_page;
  for (std::size_t i = 0; i + 1 < pairs.size(); ++i) {
    const std::string name = dxf::pair_value_to_string(pairs[i]);
    if (pairs[i].code == 9 && name == "$ACADVER") version = dxf::pair_value_to_string(pairs[i + 1]);
    if (pairs[i].code == 9 && name == "$DWGCODEPAGE") code_page = dxf::pair_value_to_string(pairs[i + 1]);
  }
  return version >= "AC1021" ? dxf::dxf_pairs_to_text(pairs, true) : dxf::dxf_pairs_to_code_page_text(pairs, code_page);
}

TEST(DwgBridgeCorpus, SampleOpensAndSavesAgain) {
  QUODRA_CORPUS_OR_SKIP();
  const std::string bytes = slurp_string(kSample2000);
  auto opened = import_dwg(bytes, kMaxDwgBytes, kMaxDxfBytes);
  ASSERT_TRUE(opened) << opened.error();
  ASSERT_GE(opened->pairs.size(), 2u);
  EXPECT_EQ(opened->pairs[1], dxf::DxfPair::text(2, "HEADER"));
  auto isolated = import_dwg_isolated(bytes, kMaxDwgBytes, kMaxDxfBytes);
  ASSERT_TRUE(isolated) << isolated.error();
  EXPECT_EQ(isolated->warnings, opened->warnings);
  EXPECT_EQ(drained(std::move(*isolated)), opened->pairs);

  const std::string text = dxf_text_of(opened->pairs);
  auto text_doc = read_dxf_into_document(text);
  ASSERT_TRUE(text_doc) << text_doc.error();
  auto saved = dwg_from_dxf_text(text, "AC1015");
  ASSERT_TRUE(saved) << saved.error();
  ASSERT_GE(saved->size(), 6u);
  EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(saved->data()), 6), "AC1015");
  auto again = read_dwg(*saved);
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(entity_records(again->document), entity_records(*text_doc));
}

// What the open hands over is what its DXF text reads back as, pair for pair, in every
// version the corpus holds: the drawing does not depend on the form the pairs travel in.
TEST(DwgBridgeCorpus, ThePairsAreThoseTheirTextReadsBackAs) {
  QUODRA_CORPUS_OR_SKIP();
  std::size_t opened_files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(quodra::testing::corpus_dir())) {
    if (entry.path().extension() != ".dwg") continue;
    auto opened = import_dwg(slurp_string(entry.path()), kMaxDwgBytes, kMaxDxfBytes);
    if (!opened) continue;
    ++opened_files;
    auto read = dxf::parse_dxf_text(dxf_text_of(opened->pairs), opened->pairs.size() + 1);
    ASSERT_TRUE(read) << entry.path() << ": " << read.error().message();
    ASSERT_EQ(read->size(), opened->pairs.size()) << entry.path();
    for (std::size_t i = 0; i < read->size(); ++i)
      ASSERT_EQ((*read)[i], opened->pairs[i]) << entry.path() << ", pair " << i;
  }
  EXPECT_GE(opened_files, 6u);
}

TEST(DwgBridgeCorpus, CutFilesFailWithAMessage) {
  QUODRA_CORPUS_OR_SKIP();
  const std::string bytes = slurp_string(kSample2000);
  for (std::size_t keep : {std::size_t(0), std::size_t(7), std::size_t(100), bytes.size() / 2}) {
    auto r = import_dwg_isolated(std::string_view(bytes).substr(0, keep), kMaxDwgBytes, kMaxDxfBytes);
    ASSERT_FALSE(r) << keep;
    EXPECT_FALSE(r.error().empty());
  }
}

}  // namespace
}  // namespace quodra::dwg
