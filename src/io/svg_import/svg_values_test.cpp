// The attribute readers: numbers, lengths, the document mapping, transform lists, the
// hidden test and layer names.
#include <gtest/gtest.h>

#include <vector>

#include "io/svg_import/svg_values.h"

namespace quodra::io {
namespace {

// Checks the SVG value readers on small literal inputs, comparing doubles exactly except where a
// rotation or skew brings in rounding. An SvgElement only views its attributes through a span, so
// the cases keep the attribute arrays alive in locals or parameters while a reader runs. The
// mapping and transform cases mostly send points through the resulting matrix with map and judge
// where they land.
geom::Vec2 map(const geom::Affine2& m, double x, double y) { return m.apply({x, y}); }

TEST(SvgValues, NumbersSplitWhereTheSyntaxEnds) {
  // A second dot or a sign ends one number and begins the next, with no separator between them.
  EXPECT_EQ(svg_number_list("1.5.5"), (std::vector<double>{1.5, 0.5}));
  EXPECT_EQ(svg_number_list("10-5"), (std::vector<double>{10, -5}));
  // Reading stops for good at abc, so the 30 behind it is lost.
  EXPECT_EQ(svg_number_list("10 20 abc 30"), (std::vector<double>{10, 20}));
  EXPECT_EQ(svg_number_list(" ,1e2,-.5E-1"), (std::vector<double>{100, -0.05}));
  // A token without digits leaves the position on it; a dangling exponent or an
  // overflow is read past but gives nothing.
  for (std::string_view t : {"-x", "1e", "1e+", "1e999"}) {
    std::size_t pos = 0;
    EXPECT_FALSE(next_svg_number(t, pos)) << t;
    EXPECT_EQ(pos, t == "-x" ? 0u : t.size()) << t;
  }
}

TEST(SvgValues, LengthsInUserUnitsAndMillimetres) {
  // The two expected values differ for pixels: "800" is 800 user units, but 800 * 25.4 / 96 =
  // 211.67 mm as an attribute.
  struct Case {
    const char* text;
    std::optional<double> user;
    std::optional<double> mm;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"1e3mm", 1000, 1000},
           {"+5", 5, 5 * 25.4 / 96},
           {".5cm", 5, 5},
           {" 210mm ", 210, 210},
           {"800", 800, 211.66666666666666},
           {"800px", 800, 211.66666666666666},
           {"1in", 25.4, 25.4},
           {"72pt", 25.4, 25.4},
           {"1pc", 25.4 / 6, 25.4 / 6},
           {"100%", 26.458333333333332, 26.458333333333332},
           {"3PX", 3 * 25.4 / 96, 3 * 25.4 / 96},
           {"10em", std::nullopt, std::nullopt},
           {"px", std::nullopt, std::nullopt},
           {"", std::nullopt, std::nullopt},
       }) {
    EXPECT_EQ(parse_svg_length(c.text), c.user) << c.text;
    const SvgAttribute a{"width", c.text};
    EXPECT_EQ(svg_length_attr_mm(SvgElement{"svg", {&a, 1}}, "width"), c.mm) << c.text;
  }
  EXPECT_FALSE(svg_length_attr_mm(SvgElement{"svg", {}}, "width"));
}

TEST(SvgValues, DocumentMappingPutsTheViewBoxOnTheAxes) {
  // attrs is taken by value, so the viewed array lives until the matrix has been computed.
  auto mapping = [](std::vector<SvgAttribute> attrs) { return svg_document_mapping(SvgElement{"svg", attrs}); };
  // 200 mm over 100 units gives a scale of 2; the box is then 100 mm high, which puts its top left
  // corner at (0, 100).
  const geom::Affine2 two = mapping({{"viewBox", "0 0 100 50"}, {"width", "200mm"}});
  EXPECT_EQ(map(two, 0, 0), (geom::Vec2{0, 100}));
  EXPECT_EQ(map(two, 100, 50), (geom::Vec2{200, 0}));
  // A width of 0 falls back to the height, then to one pixel a unit.
  EXPECT_EQ(mapping({{"viewBox", "0 0 100 50"}, {"width", "0"}, {"height", "100mm"}}).a, 2.0);
  EXPECT_EQ(mapping({{"viewBox", "0 0 100 50"}, {"width", "0"}}).a, kSvgPixelMm);
  // The box starts at x = 10, so the shift of -10 scaled units brings its left edge to x = 0.
  EXPECT_EQ(mapping({{"viewBox", "10 20 100 50"}}).e, -10 * kSvgPixelMm);
  // An unusable viewBox leaves the drawing below the x axis, one pixel a unit.
  for (const char* box : {"0 0 0 50", "0 0 100 50 7", "0 0 100"}) {
    // The 200mm width has no effect without a usable box: 10 units become 10 * 25.4 / 96 = 2.6458
    // mm, with y negated.
    const geom::Affine2 m = mapping({{"viewBox", box}, {"width", "200mm"}});
    EXPECT_EQ(map(m, 10, 10), (geom::Vec2{2.6458333333333335, -2.6458333333333335})) << box;
  }
}

TEST(SvgValues, TransformListsReadWholeOrNotAtAll) {
  auto near = [](geom::Vec2 a, geom::Vec2 b) { return std::abs(a.x - b.x) < 1e-12 && std::abs(a.y - b.y) < 1e-12; };
  EXPECT_TRUE(near(map(*parse_svg_transform_list("rotate(90)"), 1, 0), {0, 1}));
  EXPECT_TRUE(near(map(*parse_svg_transform_list("rotate(90 10 10)"), 10, 10), {10, 10}));
  // The last function acts first: 1 is scaled to 2, then moved to 12. The other order would give
  // 22.
  EXPECT_EQ(map(*parse_svg_transform_list("translate(10) scale(2)"), 1, 0), (geom::Vec2{12, 0}));
  EXPECT_EQ(map(*parse_svg_transform_list("scale(2) , translate(1)"), 0, 0), (geom::Vec2{2, 0}));
  // x = 1 + 3 + 5 = 9 and y = 2 + 4 + 6 = 12, so the six numbers fill the matrix column by column.
  EXPECT_EQ(map(*parse_svg_transform_list(" matrix(1 2 3 4 5 6) "), 1, 1), (geom::Vec2{9, 12}));
  EXPECT_TRUE(near(map(*parse_svg_transform_list("skewX(45)"), 0, 1), {1, 1}));
  EXPECT_TRUE(near(map(*parse_svg_transform_list("skewY(45)"), 1, 0), {1, 1}));
  EXPECT_EQ(map(*parse_svg_transform_list("scale(2,3)"), 1, 1), (geom::Vec2{2, 3}));
  // One bad part discards the whole list, even after a valid translate; wrong argument counts fail
  // too, such as two numbers for rotate.
  for (const char* bad : {"", "  ", "translate(5,5) foo(1)", "translate(5,5) garbage", "matrix(1 2 3 4 5)",
                          "rotate(1 2)", "translate(1", "scale(1 2 3)"})
    EXPECT_FALSE(parse_svg_transform_list(bad)) << bad;
  // A no-break space counts as white space although it takes two bytes in UTF-8.
  EXPECT_EQ(skip_svg_separators("\u00a0, ,x"), "x");
}

TEST(SvgValues, HiddenElements) {
  struct Case {
    const char* name;
    const char* value;
    bool hidden;
  };
  // The display attribute must match exactly, while the style text may hold spaces around the
  // colon; a tab there is not skipped.
  for (const Case& c : {Case{"display", "none", true}, {"display", " none", false}, {"display", "inline", false},
                        {"style", "fill:red; display : none", true}, {"style", "display:\tnone", false},
                        {"style", "display:inline", false}}) {
    const SvgAttribute a{c.name, c.value};
    EXPECT_EQ(svg_element_hidden(SvgElement{"g", {&a, 1}}), c.hidden) << c.name << "=" << c.value;
  }
}

TEST(SvgValues, LayerGroupNames) {
  const std::vector<SvgAttribute> with_id{{"id", "layer1"}};
  const SvgElement g{"g", with_id};
  EXPECT_EQ(svg_layer_group_name(std::string("Walls"), g), "Walls");
  EXPECT_EQ(svg_layer_group_name(std::string(""), g), "");
  EXPECT_EQ(svg_layer_group_name(std::nullopt, g), "layer1");
  EXPECT_EQ(svg_layer_group_name(std::nullopt, SvgElement{"g", {}}), std::nullopt);

  // The blank, the slash and the blank inside each become one underscore, after the outer blanks
  // are trimmed.
  EXPECT_EQ(svg_layer_name("  Wall / North  "), "Wall___North");
  EXPECT_EQ(svg_layer_name("?!/"), "SVG");
  EXPECT_EQ(svg_layer_name("_$a-b_"), "$a-b");
  EXPECT_EQ(svg_layer_name("Wände"), "W_nde");  // one "_" a character, not a byte
  EXPECT_EQ(svg_layer_name(std::string(200, 'x')), std::string(128, 'x'));
}

}  // namespace
}  // namespace quodra::io
