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
  for (const char* type : {"ACSH_HISTORY_CLASS", "ACSH_BOX_CLASS", "ACSH_EXTRUSION_CLASS", "ACDBPERSSUBENTMANAGER",
                           "ACDBASSOCPERSSUBENTMANAGER", "TABLEGEOMETRY"})
    EXPECT_GE(count_of(found.decoded, type), 6) << type;
  EXPECT_GE(count_of(found.decoded, "DATATABLE"), 4);
}

// Solids and regions: the files of 2013 on keep their modeller data apart and name it by
// a revision, the solids their history; the wire frame other programs draw them with is
// not written back, so they are compared by pairs (and not with the twins, whose writer
// rewrites the text's header line). Those of 2004 to 2010 hold their data in the binary
// form, which DXF gives only as text: they stay as the file has them.
TEST(ModelerCorpus, SolidsAndRegionsDecodeAndNameTheirDataAndHistory) {
  QUODRA_CORPUS_OR_SKIP();
  const CorpusRecords found = check_corpus_records({"3DSOLID", "REGION"}, {"3DSOLID", "REGION"}, false);
  EXPECT_GE(count_of(found.decoded, "3DSOLID"), 6);
  EXPECT_GE(count_of(found.decoded, "REGION"), 3);
  EXPECT_LE(count_of(found.undecoded, "3DSOLID"), 6);
  EXPECT_LE(count_of(found.undecoded, "REGION"), 3);

  const std::string bytes = slurp_string(quodra::testing::corpus_file("acadsharp/sample_AC1032.dwg"));
  auto read = read_dwg(string_bytes(bytes));
  ASSERT_TRUE(read.has_value());
  const DwgObject* solid = read->document.object(0xD65);
  const DwgObject* region = read->document.object(0xD69);
  ASSERT_TRUE(solid && region);
  const auto body = [](const DwgObject& o) {
    auto at = std::find(o.pairs.begin(), o.pairs.end(), dxf::DxfPair::text(100, "AcDbModelerGeometry"));
    return std::vector<dxf::DxfPair>(at, o.pairs.end());
  };
  EXPECT_EQ(body(*solid), (std::vector<dxf::DxfPair>{dxf::DxfPair::text(100, "AcDbModelerGeometry"),
                                                     dxf::DxfPair::integer(290, 1),
                                                     dxf::DxfPair::text(2, "{1a113328-eb6d-d44d-824d-78b33668f9e7}"),
                                                     dxf::DxfPair::text(100, "AcDb3dSolid"), handle_pair(350, 0xD66)}));
  EXPECT_EQ(body(*region), (std::vector<dxf::DxfPair>{dxf::DxfPair::text(100, "AcDbModelerGeometry"),
                                                      dxf::DxfPair::integer(290, 1),
                                                      dxf::DxfPair::text(2, "{3b0eb882-65ed-5e47-8593-6a36b15e7945}")}));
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
