// Every DWG of the corpus opens without leaving out a record of the kinds drawings carry
// their styles, materials, dynamic blocks, solids, attributes and associations in.
#include <gtest/gtest.h>

#include "base/ascii.h"
#include "base/testing/corpus.h"
#include "dwg/bridge/dwg_import.h"
#include "dwg/codec/sample_files_for_tests.h"

namespace quodra::dwg {
namespace {

// The kinds an open must keep; a name ending in '*' stands for every kind it begins.
constexpr std::string_view kKept[] = {
    "VISUALSTYLE", "MATERIAL", "ACDBDETAILVIEWSTYLE", "ACDBSECTIONVIEWSTYLE", "CELLSTYLEMAP", "TABLESTYLE",
    "ACAD_EVALUATION_GRAPH", "ACDBASSOC*", "BLOCKGRIPLOCATIONCOMPONENT", "BLOCK*", "HELIX",
    "ACDB_LEADEROBJECTCONTEXTDATA_CLASS", "ACSH_HISTORY_CLASS", "ACSH_*", "ACDB_*", "3DSOLID", "REGION", "LAYER",
    "DBCOLOR", "ATTRIB", "ATTDEF"};

bool named(std::string_view type, std::span<const std::string_view> names) {
  for (std::string_view n : names) {
    if (n.ends_with('*') ? type.starts_with(n.substr(0, n.size() - 1)) : type == n) return true;
  }
  return false;
}

TEST(DwgKeptRecordsCorpus, AnOpenLeavesOutNoRecordOfTheKindsDrawingsKeepTheirContentIn) {
  QUODRA_CORPUS_OR_SKIP();
  const auto files = quodra::testing::corpus_files_with_extension(".dwg");
  ASSERT_FALSE(files.empty());
  for (const auto& f : files) {
    const std::string bytes = slurp_string(f);
    auto imported = import_dwg(bytes, kMaxDwgBytes, kMaxDxfBytes);
    ASSERT_TRUE(imported) << f << ": " << imported.error();
    for (const auto& [type, n] : imported->left_out_types)
      if (named(type, kKept)) ADD_FAILURE() << f.filename() << ": " << type << " x " << n;
  }
}

}  // namespace
}  // namespace quodra::dwg
