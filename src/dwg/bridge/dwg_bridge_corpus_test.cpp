// The bridge over the real reader-writer and the corpus sample: the open gives DXF text
// the reader-writer reads back, in the child process as in this one, and the save
// turns that text into a DWG 2000 file that opens again.
#include <filesystem>

#include <gtest/gtest.h>

#include "base/testing/corpus.h"
#include "dwg/bridge/dwg_import.h"
#include "dwg/bridge/dwg_save.h"
#include "dwg/bridge/reader_process.h"
#include "dwg/codec/sample_files_for_tests.h"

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
  EXPECT_EQ(isolated->dxf_text, opened->dxf_text);
  EXPECT_EQ(isolated->warnings, opened->warnings);

  auto text_doc = read_dxf_into_document(opened->dxf_text);
  ASSERT_TRUE(text_doc) << text_doc.error();
  auto saved = dwg_from_dxf_text(opened->dxf_text, "AC1015");
  ASSERT_TRUE(saved) << saved.error();
  ASSERT_GE(saved->size(), 6u);
  EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(saved->data()), 6), "AC1015");
  auto again = read_dwg(*saved);
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(entity_records(again->document), entity_records(*text_doc));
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
