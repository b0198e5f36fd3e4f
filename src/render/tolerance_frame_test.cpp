// Tolerance entities drawn through the model's frame layout: sized by their dimension
// style, turned along their direction, texts measured in their font.
#include "render/tolerance_frame.h"

#include <gtest/gtest.h>

#include <cmath>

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
  const PlacedToleranceFrame f = place_tolerance_frame(d, t);
  // Lines stand 2h = 4 across the direction, which points up from the insertion point.
  EXPECT_NEAR(f.layout.extents.min.x, 8, 1e-9);
  EXPECT_NEAR(f.layout.extents.max.x, 12, 1e-9);
  EXPECT_NEAR(f.layout.extents.min.y, 20, 1e-9);
  ASSERT_EQ(f.layout.texts.size(), 1u);
  EXPECT_EQ(f.layout.texts[0].text, "50%");
  EXPECT_DOUBLE_EQ(f.layout.texts[0].height, 2);
  // The measured text widens its cell past the 2h minimum.
  EXPECT_GT(f.layout.extents.max.y - 20, 4 + 4 + 0.5);

  const auto texts = tolerance_frame_texts(f);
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

}  // namespace
}  // namespace quodra::render
