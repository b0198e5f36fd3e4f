// Block names handed out during a drawing merge.
#include <gtest/gtest.h>

#include "engine/names/unique_block_names.h"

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

}  // namespace
}  // namespace quodra::engine
