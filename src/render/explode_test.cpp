// Exploded dimensions: pieces in drawing order, the filled text background, and the
// text in drawing-file form.
#include "render/explode.h"

#include <gtest/gtest.h>

namespace quodra::render {
namespace {

TEST(ExplodeDimension, BackgroundBeforeFramesAndTextLast) {
  doc::Drawing d;
  doc::DimStyle s = doc::standard_dim_style();
  s.name = "Boxed";
  s.text_fill = 2;
  s.text_fill_color = doc::Color::index(3);
  s.text_gap = -0.09;  // boxed text: four late polylines
  d.dim_styles.push_back(s);
  doc::Dimension dim;
  dim.kind.v = doc::DimKind::Diameter{};
  dim.style = "boxed";  // names compare ignoring case
  dim.defpt = {-2, 0, 0};
  dim.p15 = {2, 0, 0};
  doc::Entity e{doc::Handle{7}, doc::Common{}, dim};
  e.common.color = doc::Color::index(1);
  std::vector<doc::Entity> pieces = explode_dimension(d, e);
  ASSERT_GE(pieces.size(), 6u);
  std::size_t background = pieces.size(), first_late = pieces.size();
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (const auto* solid = pieces[i].kind.get_if<doc::Solid>(); solid && !(solid->corners[2] == solid->corners[3])) {
      background = i;
      EXPECT_EQ(pieces[i].common.color, doc::Color::index(3));
    }
  }
  ASSERT_LT(background, pieces.size());
  first_late = background + 1;
  for (std::size_t i = first_late; i + 1 < pieces.size(); ++i) EXPECT_TRUE(pieces[i].kind.is<doc::Line>()) << i;
  EXPECT_EQ(pieces.size() - first_late, 5u);  // four box sides, then the text
  const auto* text = pieces.back().kind.get_if<doc::MText>();
  ASSERT_TRUE(text);
  EXPECT_EQ(text->contents, "%%c4.0000");
  EXPECT_EQ(text->attach, 5);
  EXPECT_EQ(pieces.back().common.color, doc::Color::index(1));
}

}  // namespace
}  // namespace quodra::render
