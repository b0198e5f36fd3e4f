// The bridge over the real reader-writer and the corpus samples: the open gives the same
// DXF text in the child process as in this one, a text that reads whole, and the save
// turns it into a DWG 2000 file that opens again.
#include <filesystem>

#include <gtest/gtest.h>

#include "base/testing/corpus.h"
#include "dwg/bridge/dwg_import.h"
#include "dwg/bridge/dwg_save.h"
#include "dwg/bridge/reader_process.h"
#include "dwg/codec/sample_files_for_tests.h"
#include "dxf/pair_reader.h"

namespace quodra::dwg {
namespace {

std::size_t entity_records(const DwgDocument& doc) {
  std::size_t n = 0;
  for (const auto& o : doc.objects) n += o.is_entity ? 1 : 0;
  return n;
}

TEST(DwgBridgeCorpus, SampleOpensAndSavesAgain) {
  QUODRA_CORPUS_OR_SKIP();
  const std::string bytes = slurp_string(kSample2000);
  auto opened = import_dwg(bytes, kMaxDwgBytes, kMaxDxfBytes);
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_TRUE(opened->dxf_text.starts_with("  0\r\nSECTION\r\n  2\r\nHEADER\r\n"));
  auto isolated = import_dwg_isolated(bytes, kMaxDwgBytes, kMaxDxfBytes);
  ASSERT_TRUE(isolated) << isolated.error();
  EXPECT_EQ(isolated->warnings, opened->warnings);
  EXPECT_TRUE(isolated->dxf_text == opened->dxf_text);

  const std::string& text = opened->dxf_text;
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

// Every DWG of the corpus, in every version it holds, gives a text that reads whole, up to
// its end mark: the passes leave every pair where it was.
TEST(DwgBridgeCorpus, EveryTextReadsWhole) {
  QUODRA_CORPUS_OR_SKIP();
  std::size_t opened_files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(quodra::testing::corpus_dir())) {
    if (entry.path().extension() != ".dwg") continue;
    auto opened = import_dwg(slurp_string(entry.path()), kMaxDwgBytes, kMaxDxfBytes);
    if (!opened) continue;
    ++opened_files;
    auto read = dxf::parse_dxf_text(opened->dxf_text, UINT64_MAX);
    ASSERT_TRUE(read) << entry.path() << ": " << read.error().message();
    ASSERT_FALSE(read->empty()) << entry.path();
    EXPECT_EQ(read->back(), dxf::DxfPair::text(0, "EOF")) << entry.path();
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
