// Block names handed out during a drawing merge.
#include <gtest/gtest.h>

#include "engine/names/unique_block_names.h"

#include <map>

#include "doc/dim_style.h"
#include "doc/drawing_group.h"
#include "doc/table_style.h"

namespace quodra::engine {
namespace {

const std::pair<std::string, std::string> kDim{"block", "*D"};

TEST(UniqueBlockNames, AnonymousDimensionBlocksCountOn) {
  BlockNameCounters counters;
  TakenBlockNames taken;
  EXPECT_EQ(unique_anonymous_dimension_block_name(counters, 0, taken), "*D1");
  EXPECT_EQ(counters.at(kDim), 2u);
  taken = {"*D1", "*D2", "*D3"};
  BlockNameCounters fresh;
  EXPECT_EQ(unique_anonymous_dimension_block_name(fresh, 3, taken), "*D4");
  EXPECT_EQ(fresh.at(kDim), 5u);
  // A stored number past count + 1 is handed out without a look.
  fresh[kDim] = 50;
  EXPECT_EQ(unique_anonymous_dimension_block_name(fresh, 3, {"*D50"}), "*D50");
  EXPECT_EQ(fresh.at(kDim), 51u);
  // Every number up to count + 1 taken (a count too small for the names): past both.
  BlockNameCounters full;
  EXPECT_EQ(unique_anonymous_dimension_block_name(full, 1, {"*D1", "*D2"}), "*D3");
  // Each anonymous prefix counts on its own, in the case it is given, under its upper case.
  EXPECT_EQ(unique_anonymous_block_name(full, "*U", 2, {"*U1"}), "*U2");
  EXPECT_EQ(unique_anonymous_block_name(full, "*u", 3, {"*U1", "*U2"}), "*u3");
  EXPECT_EQ(full.at({"block", "*U"}), 4u);
  EXPECT_EQ(full.at(kDim), 4u);
}

TEST(UniqueBlockNames, NamedBlocksKeepTheirNameWhenFree) {
  BlockNameCounters counters;
  EXPECT_EQ(unique_block_name(counters, "Door", 4, {"WALL"}), "Door");
  EXPECT_EQ(counters.at({"block", "DOOR"}), 2u);

  BlockNameCounters merge;
  TakenBlockNames taken = {"DOOR", "DOOR_2"};
  const std::string first = unique_block_name(merge, "Door", 2, taken);
  EXPECT_EQ(first, "Door_3");
  taken.insert("DOOR_3");
  // The counter is kept under the upper-case name, so another case continues from it.
  EXPECT_EQ(unique_block_name(merge, "door", 3, taken), "door_4");
  EXPECT_EQ(merge.size(), 1u);
}

// One candidate rule and one case rule for every kind of name: layer_2 and LAYER_2 are
// the same name for sets, groups and styles alike.
TEST(NameCandidates, TakenWhateverTheAsciiCase) {
  EXPECT_EQ(name_candidate("Layer", 1), "Layer");
  EXPECT_EQ(name_candidate("Layer", 3), "Layer_3");

  TakenBlockNames taken;
  add_upper_name(taken, std::nullopt);
  EXPECT_TRUE(taken.empty());
  add_upper_name(taken, "layer_2");
  EXPECT_TRUE(name_set_contains_upper(taken, "LAYER_2"));
  EXPECT_FALSE(name_free_in_set(taken, "Layer", 2));
  EXPECT_TRUE(name_free_in_set(taken, "Layer", 1));

  std::vector<doc::DrawingGroup> groups(1);
  groups[0].name = "LAYER_2";
  add_group_names_upper(taken, groups);
  EXPECT_EQ(taken.size(), 1u);
  EXPECT_EQ(free_group_name(groups, "layer", 2), std::nullopt);
  EXPECT_EQ(free_group_name(groups, "layer", 3), "layer_3");

  std::vector<doc::DimStyle> dims{doc::standard_dim_style()};
  dims[0].name = "LAYER_2";
  std::vector<doc::TableStyle> tables{doc::standard_table_style()};
  tables[0].name = "layer_2";
  EXPECT_FALSE(dimstyle_name_free(dims, "layer", 2));
  EXPECT_FALSE(tablestyle_name_free(tables, "LAYER", 2));
  EXPECT_TRUE(dimstyle_name_free(dims, "layer", 1));
  EXPECT_TRUE(tablestyle_name_free(tables, "LAYER", 1));
}

TEST(UppercaseNameSet, NamesEqualButForAsciiCaseBecomeOneEntry) {
  const std::map<std::string, int> table{{"WALLS", 0}, {"Walls", 1}, {"t\u00e4r", 2}};
  TakenBlockNames set{"DOOR"};
  EXPECT_EQ(uppercase_name_set(table, set), (TakenBlockNames{"DOOR", "WALLS", "T\u00e4R"}));
}

}  // namespace
}  // namespace quodra::engine
