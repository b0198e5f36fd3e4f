// The bracket sample's tables, header and entities.
#include <gtest/gtest.h>

#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "engine/sample/bracket_sample.h"

namespace quodra::engine {
namespace {

// Builds the sample once and checks the layer order, two linetypes, three header variables, the
// entity count and the handles. The handle check also needs for_each to visit the entities in
// ascending handle order.
TEST(BracketSample, TablesHeaderAndConsecutiveHandles) {
  doc::Drawing d = build_bracket_sample();
  std::vector<std::string> layers;
  for (const doc::Layer& l : d.layers) layers.push_back(l.name);
  EXPECT_EQ(layers, (std::vector<std::string>{"0", "Defpoints", "Outline", "Center", "Hidden", "Dimensions", "Hatch",
                                              "Notes", "Title"}));
  EXPECT_NE(doc::linetype_by_name(d, "CENTER"), nullptr);
  EXPECT_NE(doc::linetype_by_name(d, "HIDDEN"), nullptr);
  EXPECT_EQ(doc::header_text_or(d.header, "CLAYER", ""), "Outline");
  EXPECT_EQ(doc::header_real_or(d.header, "LTSCALE", 0), 0.5);
  // The fallback -1 differs from the expected 0, so a missing variable fails the check instead of
  // passing by default.
  EXPECT_EQ(doc::header_int_or(d.header, "MEASUREMENT", -1), 0);
  ASSERT_EQ(d.model.count(), 46u);
  std::uint64_t expected = 256;
  std::size_t hatches = 0, dims = 0;
  d.model.for_each([&](const doc::Entity& e) {
    EXPECT_EQ(e.handle.value, expected++);
    // is<T>() gives a bool, which adds 0 or 1 to the tally.
    hatches += e.kind.is<doc::Hatch>();
    dims += e.kind.is<doc::Dimension>();
  });
  EXPECT_EQ(hatches, 4u);
  EXPECT_EQ(dims, 6u);
  EXPECT_EQ(d.layers.size(), 9u);  // every entity's layer already existed
}

}  // namespace
}  // namespace quodra::engine
