// The history of solids, the managers of their parts' names, the geometry of tables'
// cells, data tables and colour-book colours in every DWG file of the corpus, checked
// against the file and its DXF twin.
#include <gtest/gtest.h>

#include "dwg/codec/objects/corpus_records_for_tests.h"
#include "dwg/codec/objects/object_lists.h"

namespace quodra::dwg::test {
namespace {

int count_of(const std::map<std::string, int>& counts, const std::string& type) {
  auto it = counts.find(type);
  return it == counts.end() ? 0 : it->second;
}

TEST(SolidHistoryCorpus, EveryRecordDecodesAndWritesBackAsTheFileHasIt) {
  QUODRA_CORPUS_OR_SKIP();
  std::vector<ObjectCodec> list;
  obj::add_solid_history_codecs(list);
  obj::add_table_data_codecs(list);
  std::set<std::string> types;
  for (const auto& c : list) types.emplace(c.dxf_type);
  const CorpusRecords found = check_corpus_records(types);
  for (const auto& [type, n] : found.undecoded) ADD_FAILURE() << type << " undecoded: " << n;
  // Six samples of every version from 2000 to 2018 have each of these.
  for (const char* type : {"ACSH_HISTORY_CLASS", "ACSH_BOX_CLASS", "ACDBPERSSUBENTMANAGER",
                           "ACDBASSOCPERSSUBENTMANAGER", "TABLEGEOMETRY"})
    EXPECT_GE(count_of(found.decoded, type), 6) << type;
  EXPECT_GE(count_of(found.decoded, "DATATABLE"), 4);
}

// From 2007 on a colour's name and book name are texts of the string stream.
TEST(ColourBookCorpus, NamedColoursOfRecordsAndLayersDecodeAtEveryVersion) {
  QUODRA_CORPUS_OR_SKIP();
  // The layer codec writes some flags other than as read: layers are compared by pairs.
  // The twins give colours other than the records hold (a true colour's nearest index).
  const CorpusRecords found = check_corpus_records({"DBCOLOR", "LAYER"}, {"LAYER"}, false);
  EXPECT_TRUE(found.undecoded.empty()) << found.undecoded.begin()->first;
  EXPECT_GE(count_of(found.decoded, "DBCOLOR"), 6);
  for (const char* name : {"sample_AC1021.dwg", "sample_AC1032.dwg"}) {
    SCOPED_TRACE(name);
    const std::string bytes = slurp_string(quodra::testing::corpus_file(std::string("acadsharp/") + name));
    auto read = read_dwg(string_bytes(bytes));
    ASSERT_TRUE(read.has_value());
    const DwgObject* color = read->document.object(0x996);
    const DwgObject* layer = read->document.object(0x286);
    ASSERT_TRUE(color && layer);
    EXPECT_NE(std::find(color->pairs.begin(), color->pairs.end(), dxf::DxfPair::text(430, "RAL CLASSIC$RAL 1006")),
              color->pairs.end());
    EXPECT_NE(std::find(layer->pairs.begin(), layer->pairs.end(),
                        dxf::DxfPair::text(430, "DIC COLOR GUIDE(R)$DIC 7")),
              layer->pairs.end());
  }
}

}  // namespace
}  // namespace quodra::dwg::test
