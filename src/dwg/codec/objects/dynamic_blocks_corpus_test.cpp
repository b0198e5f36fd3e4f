// The dynamic-block objects and annotative context data of every DWG file of the corpus:
// each decodes, writes back with the same main-stream bits and pairs as the file's own
// record, and where the same drawing was saved as DXF with the same handles, reads as
// its DXF twin gives it.
#include <gtest/gtest.h>

#include "dwg/codec/objects/corpus_records_for_tests.h"
#include "dwg/codec/objects/object_lists.h"

namespace quodra::dwg::test {
namespace {

std::set<std::string> walked_type_names() {
  std::vector<ObjectCodec> list;
  obj::add_dynamic_block_codecs(list);
  obj::add_context_data_codecs(list);
  std::set<std::string> types;
  for (const auto& c : list) types.emplace(c.dxf_type);
  return types;
}

TEST(DynamicBlocksCorpus, EveryRecordDecodesAndWritesBackAsTheFileHasIt) {
  QUODRA_CORPUS_OR_SKIP();
  const CorpusRecords found = check_corpus_records(walked_type_names());
  // Polar stretches that stretch entities of their own have a list of unknown form: they
  // stay as the file has them.
  for (const auto& [type, n] : found.undecoded) EXPECT_EQ(type, "BLOCKPOLARSTRETCHACTION") << n;
  const auto polar = found.undecoded.find("BLOCKPOLARSTRETCHACTION");
  EXPECT_LE(polar == found.undecoded.end() ? 0 : polar->second, 2);
  std::map<std::string, int> decoded = found.decoded;
  // The corpus has records of all these kinds.
  for (const char* type :
       {"ACAD_EVALUATION_GRAPH", "ACDB_BLOCKREPRESENTATION_DATA", "ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION",
        "BLOCKGRIPLOCATIONCOMPONENT", "BLOCKALIGNMENTGRIP", "BLOCKFLIPGRIP", "BLOCKLINEARGRIP", "BLOCKLOOKUPGRIP",
        "BLOCKPOLARGRIP", "BLOCKROTATIONGRIP", "BLOCKVISIBILITYGRIP", "BLOCKXYGRIP", "BLOCKALIGNMENTPARAMETER",
        "BLOCKBASEPOINTPARAMETER", "BLOCKFLIPPARAMETER", "BLOCKLINEARPARAMETER", "BLOCKLOOKUPPARAMETER",
        "BLOCKPOINTPARAMETER", "BLOCKPOLARPARAMETER", "BLOCKROTATIONPARAMETER", "BLOCKVISIBILITYPARAMETER",
        "BLOCKXYPARAMETER", "BLOCKARRAYACTION", "BLOCKFLIPACTION", "BLOCKLOOKUPACTION", "BLOCKMOVEACTION",
        "BLOCKPOLARSTRETCHACTION", "BLOCKROTATEACTION", "BLOCKSCALEACTION", "BLOCKSTRETCHACTION",
        "ACDB_TEXTOBJECTCONTEXTDATA_CLASS"})
    EXPECT_GT(decoded[type], 0) << type;
}

}  // namespace
}  // namespace quodra::dwg::test
