// Record heads, records with their places, and the index of symbol records by handle key.
#include "io/dxf_read/object_head.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "io/dxf_read/symbol_records.h"

namespace quodra::io::object_head_test {
namespace {

using Pairs = std::vector<std::pair<int, std::string>>;

// Every value goes in as text whatever its code, so handles reach the tested functions spelled
// exactly as the cases write them.
std::vector<dxf::DxfPair> to_pairs(const Pairs& in) {
  std::vector<dxf::DxfPair> out;
  for (const auto& [c, v] : in) out.push_back(dxf::DxfPair::text(c, v));
  return out;
}

// Each case compares all five fields of the head, so a misplaced pair shows twice: a reactor's 330
// taken as the owner would fail both the owner and the reactors check.
TEST(ObjectHead, GroupsKeepTheirPairsFromTheHandleAndOwner) {
  using Keys = std::vector<std::string>;
  struct Case {
    const char* what;
    Pairs pairs;
    std::optional<std::string> handle, owner, xdictionary;
    Keys reactors;
    bool has_reactors;
  };
  // Expected keys are in normal form: "001d" loses its zeros and becomes "1D", while " xyz", being
  // no hexadecimal number, is only trimmed and upper-cased. In the unclosed group even the 5 pair
  // goes to the reactors, because the open group decides before the code does.
  const Case cases[] = {
      {"the first of 5 and 105", {{5, "2a"}, {105, "2B"}}, "2A", std::nullopt, std::nullopt, {}, false},
      {"a 330 in the reactors is a reactor",
       {{102, "{ACAD_REACTORS"}, {330, "1c"}, {330, "001d"}, {102, "}"}, {330, "1F"}},
       std::nullopt, "1F", std::nullopt, Keys{"1C", "1D"}, true},
      {"the dictionary's first pair", {{102, "{ACAD_XDICTIONARY"}, {360, "A0"}, {360, "A1"}, {102, "}"}},
       std::nullopt, std::nullopt, "A0", {}, false},
      {"an unclosed reactors group takes every later pair", {{102, "{ACAD_REACTORS"}, {330, "1"}, {5, "2A"}},
       std::nullopt, std::nullopt, std::nullopt, Keys{"1", "2A"}, true},
      {"extended data is not the head", {{5, "10"}, {1001, "APP"}, {330, "1F"}}, "10", std::nullopt, std::nullopt, {},
       false},
      {"a blank before the brace is trimmed", {{102, "  {ACAD_REACTORS"}, {330, "7"}}, std::nullopt, std::nullopt,
       std::nullopt, Keys{"7"}, true},
      {"a blank after the brace names another group", {{102, "{ ACAD_REACTORS"}, {330, "7"}, {102, "}"}, {330, "8"}},
       std::nullopt, "8", std::nullopt, {}, false},
      {"group names are compared exactly", {{102, "{acad_reactors"}, {330, "7"}}, std::nullopt, std::nullopt,
       std::nullopt, {}, false},
      {"a reactor that is no handle keeps its text", {{102, "{ACAD_REACTORS"}, {330, " xyz"}, {330, "0"}, {102, "}"}},
       std::nullopt, std::nullopt, std::nullopt, Keys{"XYZ", "0"}, true},
  };
  for (const Case& c : cases) {
    const auto pairs = to_pairs(c.pairs);
    const ObjectHead h = dxf_object_head(pairs);
    // The checks do not stop the loop, so the case's text is what tells which row failed.
    EXPECT_EQ(h.handle, c.handle) << c.what;
    EXPECT_EQ(h.owner, c.owner) << c.what;
    EXPECT_EQ(h.xdictionary, c.xdictionary) << c.what;
    EXPECT_EQ(h.reactors, c.reactors) << c.what;
    EXPECT_EQ(h.has_reactors, c.has_reactors) << c.what;
  }
}

TEST(PositionedRecords, EachRecordKnowsWhereItsTypeStands) {
  // The pairs stand at 0 to 3. The 2 pair at 0 precedes any 0 pair and belongs to no record, so
  // LINE stands at 1 with one pair and CIRCLE at 3 with none.
  const auto pairs = to_pairs({{2, "x"}, {0, "LINE"}, {8, "0"}, {0, "CIRCLE"}});
  const auto records = split_records_with_positions(pairs);
  // Stops the test here on a wrong count, since the lines below index both records.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].type, "LINE");
  EXPECT_EQ(records[0].position, 1u);
  EXPECT_EQ(records[0].pairs.size(), 1u);
  EXPECT_EQ(records[1].type, "CIRCLE");
  EXPECT_EQ(records[1].position, 3u);
  EXPECT_TRUE(records[1].pairs.empty());
}

// Records are known by their handle key: written with leading zeros or in lower case,
// and also when the text is no hexadecimal handle at all.
TEST(SymbolRecordIndex, KeysAreHandleKeys) {
  const auto tables = to_pairs({{0, "TABLE"}, {2, "LAYER"}, {5, "0002"}, {0, "LAYER"}, {5, "1f"}, {2, " Walls "},
                                {0, "LAYER"}, {5, "xyz "}, {2, "Doors"}, {0, "LAYER"}, {5, "1F"}, {2, "Again"},
                                {0, "STYLE"}, {5, "30"}, {0, "ENDTAB"}, {5, "31"}});
  const auto blocks = to_pairs({{0, "BLOCK"}, {5, "40"}, {2, "*Model_Space"}, {0, "ENDBLK"}, {5, "41"}});
  const SymbolRecordIndex index =
      read_symbol_record_index(split_records_with_positions(tables), split_records_with_positions(blocks), {});
  using Value = std::pair<std::string, std::string>;
  // The TABLE record is indexed like the symbol records it introduces, with its 2 pair as the
  // name.
  EXPECT_EQ(index.at("2"), (Value{"TABLE", "LAYER"}));
  // "1f" and "1F" give one key, so "Again" does not replace the earlier name, which is stored
  // trimmed and in upper case.
  EXPECT_EQ(index.at("1F"), (Value{"LAYER", "WALLS"})) << "the first record of a key wins";
  EXPECT_EQ(index.at("XYZ"), (Value{"LAYER", "DOORS"}));
  EXPECT_FALSE(index.contains("30")) << "a record without a name";
  EXPECT_EQ(index.at("40"), (Value{"BLOCK", "*MODEL_SPACE"}));
  // ENDBLK has no 2 pair of its own; its name is that of the BLOCK before it.
  EXPECT_EQ(index.at("41"), (Value{"ENDBLK", "*MODEL_SPACE"}));
}

}  // namespace
}  // namespace quodra::io::object_head_test
