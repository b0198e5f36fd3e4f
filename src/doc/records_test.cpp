// Multiline style normalisation and associative array parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "doc/array_params.h"
#include "doc/mline_style.h"

namespace quodra::doc {
namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

TEST(MLineStyle, StandardStyle) {
  MLineStyle s = standard_mline_style();
  EXPECT_EQ(s.name, "STANDARD");
  EXPECT_EQ(s.description, "");
  ASSERT_EQ(s.elements.size(), 2u);
  EXPECT_EQ(s.elements[0], (MLineElement{0.5, Color::by_layer(), "ByLayer"}));
  EXPECT_EQ(s.elements[1], (MLineElement{-0.5, Color::by_layer(), "ByLayer"}));
  EXPECT_EQ(s.start_caps, (MLineCaps{false, false, false, std::numbers::pi / 2}));
  EXPECT_EQ(s.end_caps, s.start_caps);
  EXPECT_FALSE(s.joints);
  EXPECT_FALSE(s.fill.has_value());
}

TEST(MLineStyle, NormalisationBringsStylesIntoRange) {
  MLineStyle s;
  for (int i = 0; i < 20; ++i) s.elements.push_back({double(i), Color::index(std::uint8_t(i + 1)), "ByLayer"});
  MLineStyle n = normalize_mline_style(s);
  ASSERT_EQ(n.elements.size(), 16u);  // the first sixteen given, then sorted
  EXPECT_EQ(n.elements.front().offset, 15);
  EXPECT_EQ(n.elements.back().offset, 0);

  s.elements = {{1e12, Color::by_layer(), "X"}, {std::numeric_limits<double>::quiet_NaN(), {}, "Y"}};
  n = normalize_mline_style(s);
  ASSERT_EQ(n.elements.size(), 1u);
  EXPECT_EQ(n.elements[0], (MLineElement{0, Color::by_layer(), "ByLayer"}));

  s.elements = {{-0.5, {}, "a"}, {0.5, {}, "b"}, {0, {}, "c"}};
  n = normalize_mline_style(s);
  EXPECT_EQ(n.elements[0].linetype, "b");
  EXPECT_EQ(n.elements[1].linetype, "c");
  EXPECT_EQ(n.elements[2].linetype, "a");

  struct Cap { double in, out; };
  for (Cap c : {Cap{5 * kDeg, 10 * kDeg}, Cap{175 * kDeg, 170 * kDeg}, Cap{45 * kDeg, 45 * kDeg},
                Cap{std::numeric_limits<double>::quiet_NaN(), 90 * kDeg}}) {
    s.start_caps.angle = c.in;
    EXPECT_NEAR(normalize_mline_style(s).start_caps.angle, c.out, 1e-12) << c.in;
  }
}

TEST(MLineStyle, ElementListsCompareCaseSensitively) {
  std::vector<MLineElement> a{{0.5, {}, "Dashed"}}, b{{0.5, {}, "DASHED"}};
  EXPECT_FALSE(mline_elements_equal(a, b));
  EXPECT_TRUE(mline_elements_equal(a, a));
}

ArrayParams rect(std::uint32_t cols, std::uint32_t rows, std::uint32_t levels) {
  ArrayParams p;
  p.source = "BOLT";
  p.kind = RectArray{cols, rows, 1, 1, 0, 0};
  p.levels = levels;
  return p;
}

TEST(ArrayParams, Validity) {
  EXPECT_TRUE(array_params_valid(rect(1000, 1000, 10)));
  EXPECT_FALSE(array_params_valid(rect(1000, 1000, 11)));
  EXPECT_FALSE(array_params_valid(rect(0, 5, 1)));
  EXPECT_FALSE(array_params_valid(rect(5, 5, 0)));
  // Counts whose product overflows 64 bits must not wrap into a small number.
  EXPECT_FALSE(array_params_valid(rect(UINT32_MAX, UINT32_MAX, UINT32_MAX)));

  ArrayParams blank = rect(2, 2, 1);
  blank.source = "  \t";
  EXPECT_FALSE(array_params_valid(blank));

  ArrayParams nan = rect(2, 2, 1);
  std::get<RectArray>(nan.kind).axis_angle = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(array_params_valid(nan));
  ArrayParams spacing = rect(2, 2, 1);
  spacing.level_spacing = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(array_params_valid(spacing));

  ArrayParams polar;
  polar.source = "B";
  polar.kind = PolarArray{{0, 0}, 6, 360, true, 2, 1, 0};
  EXPECT_TRUE(array_params_valid(polar));
  std::get<PolarArray>(polar.kind).center.y = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(array_params_valid(polar));
}

TEST(ArrayParams, LaterReplacementWins) {
  ArrayParams p = rect(3, 3, 1);
  p.replaced = {{1, 2, 0, "A"}, {1, 2, 0, "B"}};
  EXPECT_EQ(array_item_block(p, 1, 2, 0), "B");
  EXPECT_EQ(array_item_block(p, 0, 0, 0), "BOLT");
}

TEST(ArrayParams, SavedFormRoundTrips) {
  ArrayParams p;
  p.source = "SEAT";
  p.kind = PolarArray{{1.5, -2}, 8, -270, false, 3, 0.75, 0.1};
  p.levels = 2;
  p.level_spacing = 3;
  p.replaced = {{1, 0, 1, "ALT"}};
  std::string text = array_params_to_json(p);
  EXPECT_EQ(text,
            R"({"source":"SEAT","kind":{"type":"polar","center":{"x":1.5,"y":-2.0},"items":8,"fill":-270.0,)"
            R"("rotate":false,"rows":3,"rowSpacing":0.75,"rowElevation":0.1},"levels":2,"levelSpacing":3.0,)"
            R"("replaced":[{"i":1,"j":0,"level":1,"block":"ALT"}]})");
  auto back = array_params_from_json(text);
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(*back, p);

  ArrayParams r = rect(4, 2, 1);
  auto rb = array_params_from_json(array_params_to_json(r));
  ASSERT_TRUE(rb.has_value()) << rb.error();
  EXPECT_EQ(*rb, r);
}

TEST(ArrayParams, BadSavedFormsFailWithAMessage) {
  struct Case { const char* text; const char* error; };
  const Case cases[] = {
      {"[]", "array parameters must be a JSON object"},
      {R"({"kind":{"type":"rect"}})", "missing field `source`"},
      {R"({"source":"A","kind":{"type":"hex"},"levels":1,"levelSpacing":0,"replaced":[]})", "unknown array type `hex`"},
      {R"({"source":"A","kind":{"type":"rect","cols":-1,"rows":1,"colSpacing":1,"rowSpacing":1,"axisAngle":0,"rowElevation":0},"levels":1,"levelSpacing":0,"replaced":[]})",
       "`cols` must be an integer from 0 to 4294967295"},
      {R"({"source":"A","kind":{"type":"rect","cols":1,"rows":1,"colSpacing":"x","rowSpacing":1,"axisAngle":0,"rowElevation":0},"levels":1,"levelSpacing":0,"replaced":[]})",
       "`colSpacing` must be a number"},
  };
  for (const Case& c : cases) {
    auto r = array_params_from_json(c.text);
    ASSERT_FALSE(r.has_value()) << c.text;
    EXPECT_EQ(r.error(), c.error) << c.text;
  }
  EXPECT_FALSE(array_params_from_json("{").has_value());
}

}  // namespace
}  // namespace quodra::doc
