// Tolerance entities drawn through the model's frame layout: sized by their dimension
// style, turned along their direction, texts measured in their font.
#include "render/tolerance_frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "doc/drawing.h"
#include "render/explode.h"

namespace quodra::render {
namespace {

TEST(ToleranceFrame, SizedByStyleTurnedByDirectionMeasuredByFont) {
  doc::Drawing d = doc::new_drawing();
  doc::DimStyle s = doc::standard_dim_style();
  s.name = "Big";
  s.text_height = 2;
  s.text_gap = 0.5;
  d.dim_styles.push_back(s);
  doc::Tolerance t;
  t.insert = {10, 20, 0};
  t.dir = {0, 3, 0};
  t.style = "BIG";
  t.text = "{\\Fgdt;h}%%v50%";
  const doc::FrameLayout f = tolerance_frame_layout(d, t);
  // Lines stand 2h = 4 across the direction, which points up from the insertion point.
  EXPECT_NEAR(f.extents.min.x, 8, 1e-9);
  EXPECT_NEAR(f.extents.max.x, 12, 1e-9);
  EXPECT_NEAR(f.extents.min.y, 20, 1e-9);
  ASSERT_EQ(f.texts.size(), 1u);
  EXPECT_EQ(f.texts[0].text, "50%");
  EXPECT_DOUBLE_EQ(f.texts[0].height, 2);
  // The measured text widens its cell past the 2h minimum.
  EXPECT_GT(f.extents.max.y - 20, 4 + 4 + 0.5);

  const auto texts = tolerance_frame_texts(f, tolerance_text_style(d, t));
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].value, "50%%%");  // shows one percent sign
  EXPECT_NEAR(texts[0].rotation, geom::kPi / 2, 1e-12);

  auto pieces = explode_entity(d, {doc::Handle{1}, doc::Common{}, t});
  ASSERT_TRUE(pieces);
  std::size_t lines = 0, solids = 0, texts_out = 0;
  for (const doc::Entity& e : *pieces) {
    lines += e.kind.is<doc::Line>();
    solids += e.kind.is<doc::Solid>();
    texts_out += e.kind.is<doc::Text>();
  }
  EXPECT_EQ(lines, 3u + 2 + 1);  // three cell edges, top and bottom, the runout's shaft
  EXPECT_EQ(solids, 1u);         // its arrowhead
  EXPECT_EQ(texts_out, 1u);
}

TEST(ToleranceFrame, DirectionsWithoutAUsableAngleLayTheFrameOutUnturned) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case { doc::Vec3 dir; double rotation; };
  const doc::Drawing d = doc::new_drawing();
  for (const Case& c : {Case{{0, 0, 0}, 0}, {{inf, 0, 0}, 0}, {{std::nan(""), 1, 0}, 0}, {{0, -2, 0}, 3 * geom::kPi / 2},
                        {{1e-11, 1e-11, 0}, geom::kPi / 4}}) {
    doc::Tolerance t;
    t.dir = c.dir;
    t.text = "A";
    const doc::FrameLayout f = tolerance_frame_layout(d, t);
    ASSERT_EQ(f.texts.size(), 1u);
    EXPECT_NEAR(f.texts[0].rotation, c.rotation, 1e-12) << c.dir.x << "," << c.dir.y;
  }
}

// Exploded runs are as wide as their text style makes them, unless it gives no usable width.
TEST(ToleranceFrame, ExplodedTextsTakeTheTextStylesWidth) {
  struct Case { double style_width, text_width; };
  for (const Case& c : {Case{0.8, 0.8}, {0, 1}, {-2, 1}, {std::nan(""), 1}}) {
    doc::Drawing d = doc::new_drawing();
    doc::TextStyle narrow = doc::standard_text_style();
    narrow.name = "Narrow";
    narrow.width_factor = c.style_width;
    d.text_styles.push_back(narrow);
    doc::DimStyle s = doc::standard_dim_style();
    s.name = "Gdt";
    s.text_style = "NARROW";
    d.dim_styles.push_back(s);
    doc::Tolerance t;
    t.dir = {1, 0, 0};
    t.style = "Gdt";
    t.text = "A%%vB";
    doc::Common red;
    red.layer = "X";
    red.color = doc::Color::index(1);
    auto pieces = explode_entity(d, {doc::Handle{1}, red, t});
    ASSERT_TRUE(pieces);
    std::size_t texts = 0;
    for (const doc::Entity& e : *pieces) {
      EXPECT_EQ(e.common.layer, "X");
      EXPECT_EQ(e.common.color, doc::Color::index(1));
      if (const auto* text = e.kind.get_if<doc::Text>()) {
        ++texts;
        EXPECT_EQ(text->style, "NARROW");
        EXPECT_DOUBLE_EQ(text->width_factor, c.text_width) << c.style_width;
      }
    }
    EXPECT_EQ(texts, 2u);
    // Texts come last.
    EXPECT_TRUE(pieces->back().kind.is<doc::Text>());
  }
}

// Shapes become entities a file can hold: radii positive, angles within one turn, and
// nothing for a line without length.
TEST(ToleranceFrame, ShapesAsEntities) {
  const auto arc = tolerance_frame_piece(doc::FrameArc{{1, 2}, -2, -geom::kPi / 2, 5 * geom::kPi / 2});
  ASSERT_TRUE(arc && arc->is<doc::Arc>());
  const doc::Arc& a = *arc->get_if<doc::Arc>();
  EXPECT_DOUBLE_EQ(a.radius, 2);
  EXPECT_NEAR(a.start, 3 * geom::kPi / 2, 1e-12);
  EXPECT_NEAR(a.end, geom::kPi / 2, 1e-12);
  const auto circle = tolerance_frame_piece(doc::FrameCircle{{0, 0}, -1});
  ASSERT_TRUE(circle && circle->is<doc::Circle>());
  EXPECT_DOUBLE_EQ(circle->get_if<doc::Circle>()->radius, 1);
  EXPECT_FALSE(tolerance_frame_piece(doc::FramePolyline{{{1, 1}}}));
  EXPECT_FALSE(tolerance_frame_piece(doc::FramePolyline{}));
}

// Curved shapes are stroked counter-clockwise from their reduced start angle, and a
// circle closes on its first point.
TEST(ToleranceFrame, ShapePointsFollowEachShape) {
  const std::vector<geom::Vec2> line{{0, 0}, {1, 0}, {1, 1}};
  EXPECT_EQ(frame_shape_points(doc::FramePolyline{line}, 0.01), line);
  const auto tri = frame_shape_points(doc::FrameTriangle{{geom::Vec2{0, 0}, {2, 0}, {1, 1}}}, 0.01);
  EXPECT_EQ(tri, (std::vector<geom::Vec2>{{0, 0}, {2, 0}, {1, 1}}));

  const auto circle = frame_shape_points(doc::FrameCircle{{5, 5}, -2}, 0.01);
  ASSERT_GT(circle.size(), 8u);
  EXPECT_NEAR(circle.front().x, 7, 1e-9);
  EXPECT_NEAR(circle.back().x, 7, 1e-9);
  EXPECT_NEAR(circle.back().y, 5, 1e-9);

  // -pi/2 and 5pi/2 reduce to 3pi/2 and pi/2: the right half, bottom to top.
  const auto arc = frame_shape_points(doc::FrameArc{{0, 0}, 1, -geom::kPi / 2, 5 * geom::kPi / 2}, 0.01);
  ASSERT_GT(arc.size(), 2u);
  EXPECT_NEAR(arc.front().y, -1, 1e-9);
  EXPECT_NEAR(arc[arc.size() / 2].x, 1, 1e-3);
  EXPECT_NEAR(arc.back().y, 1, 1e-9);
}

}  // namespace
}  // namespace quodra::render
