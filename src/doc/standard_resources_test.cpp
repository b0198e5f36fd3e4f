// The built-in linetypes and hatch patterns, their look-ups and their metric forms.
#include <gtest/gtest.h>

#include "doc/drawing.h"
#include "doc/hatch_pattern.h"
#include "doc/header_vars.h"
#include "doc/linetype.h"

namespace quodra::doc {
namespace {

// Checks the built-in hatch patterns and linetypes by exact values, first in their inch form and
// then as a drawing's MEASUREMENT variable selects them. List sizes and positions are asserted
// too, so adding or reordering a built-in definition means updating the numbers here.
TEST(StandardHatchPatterns, FoundByTheirWholeNameIgnoringCase) {
  ASSERT_EQ(standard_hatch_patterns().size(), 23u);
  std::optional<HatchPattern> ansi31 = standard_hatch_pattern("ansi31");
  ASSERT_TRUE(ansi31);
  EXPECT_EQ(ansi31->name, "ANSI31");
  EXPECT_EQ(ansi31->lines, (std::vector<PatternLine>{{45, {0, 0}, {0, 0.125}, {}}}));
  // A bare prefix of ANSI31 must find nothing, and neither must the empty name.
  EXPECT_FALSE(standard_hatch_pattern("ANSI3"));
  EXPECT_FALSE(standard_hatch_pattern(""));
  EXPECT_EQ(standard_hatch_pattern("zigzag")->description, "Staircase effect");
  EXPECT_TRUE(standard_hatch_pattern("SOLID")->lines.empty());
  EXPECT_EQ(standard_hatch_pattern("GRASS")->lines[0].dashes, (std::vector<double>{0.1875, -1.226}));
  EXPECT_EQ(standard_hatch_pattern("GRASS")->lines[0].delta.x, 0.7071067811865476);
}

TEST(StandardHatchPatterns, InMillimetresOnlyWhenMeasurementReadsAsOne) {
  struct Case {
    std::optional<HeaderValue> measurement;
    double delta_y;
  };
  // The metric distance is the inch one times 25.4: 0.125 * 25.4 = 3.175. A real 1.0 and the
  // padded text " 1 " count as one, while a missing variable or other text leaves the pattern in
  // inches.
  const Case cases[] = {
      {std::nullopt, 0.125},
      {HeaderValue{std::int64_t{0}}, 0.125},
      {HeaderValue{std::int64_t{1}}, 3.175},
      {HeaderValue{1.0}, 3.175},
      {HeaderValue{std::string(" 1 ")}, 3.175},
      {HeaderValue{std::string("metric")}, 0.125},
  };
  for (const Case& c : cases) {
    Drawing d = new_drawing();
    remove_header_var(d.header, "MEASUREMENT");
    if (c.measurement) set_header_var(d.header, "MEASUREMENT", *c.measurement);
    // The second look-up would show a scaling applied in place to a shared pattern: 3.175 would
    // become 80.645.
    for (int twice = 0; twice < 2; ++twice) {
      std::optional<HatchPattern> p = standard_hatch_pattern_for(d, "ANSI31");
      ASSERT_TRUE(p);
      EXPECT_EQ(p->lines[0].delta.y, c.delta_y);
      EXPECT_EQ(p->lines[0].angle, 45);
    }
    // SOLID has no lines to scale, so each case must give back the plain pattern.
    EXPECT_EQ(standard_hatch_pattern_for(d, "SOLID"), standard_hatch_pattern("SOLID"));
  }
}

TEST(StandardLinetypes, ListAndMetricForm) {
  const std::vector<Linetype> inch = standard_linetypes();
  ASSERT_EQ(inch.size(), 19u);
  EXPECT_EQ(inch.front().name, "BORDER");
  EXPECT_EQ(inch.back().name, "ZIGZAG");
  EXPECT_EQ(inch.back().description, "Zig zag /\\/\\/\\/\\/");
  EXPECT_EQ(inch[3].description, "Center (2x) ________  __  ________");

  const std::vector<Linetype> mm = metric_linetypes(inch);
  ASSERT_EQ(mm.size(), inch.size());
  const LinetypeElement& post = mm[17].elements[1];
  EXPECT_EQ(mm[17].name, "FENCELINE1");
  EXPECT_EQ(post.text, "o");
  EXPECT_EQ(post.style, "Standard");
  // Length, text scale and offsets all grow by 25.4, so -2.54 stands for -0.1 inch and -0.889 for
  // -0.035, while the rotation stays as it was.
  EXPECT_DOUBLE_EQ(post.length, -2.54);
  EXPECT_DOUBLE_EQ(post.scale, 2.54);
  EXPECT_DOUBLE_EQ(post.x_offset, -0.889);
  EXPECT_DOUBLE_EQ(post.y_offset, -0.889);
  EXPECT_EQ(post.rotation, 0);
  EXPECT_EQ(mm[10].name, "DOT");
  EXPECT_EQ(mm[10].elements, simple_linetype("DOT", "", {0, -6.35}).elements);
  // The scale of this element stays 1 in the metric form; it is not multiplied along with the
  // lengths.
  EXPECT_EQ(mm[0].elements[0].scale, 1);

  Drawing metric = new_drawing();
  set_header_var(metric.header, "MEASUREMENT", HeaderValue{std::int64_t{1}});
  EXPECT_EQ(standard_linetypes_for(metric), mm);
  Drawing imperial = new_drawing();
  set_header_var(imperial.header, "MEASUREMENT", HeaderValue{std::int64_t{0}});
  EXPECT_EQ(standard_linetypes_for(imperial), inch);
}

}  // namespace
}  // namespace quodra::doc
