// Sure boxes of entities, and viewports leaving out what lies wholly outside them.
#include "render/cull_box.h"

#include <gtest/gtest.h>

#include <set>

#include "doc/drawing_lookup.h"
#include "render/render_view.h"

namespace quodra::render {
namespace {

using geom::Vec2;

// Checks cull_box on single entities, then its effect on a rendered sheet. The first test compares
// boxes with the least area they must hold, and expects no box for texts and block references. The
// second draws model entities through a viewport and looks at which entity ids own primitives in
// the display list. Entities inside or crossing the frame must appear, and those wholly outside
// must not.
TEST(CullBox, HoldsWhatIsDrawn) {
  doc::LwPolyline bulged;
  bulged.vertices = {{{0, 0}, 1.0}, {{2, 0}}};  // a half circle below the chord
  doc::LwPolyline wide;
  wide.vertices = {{{0, 0}}, {{4, 0}}};
  wide.const_width = 2;
  struct Case { const char* name; doc::EntityKind kind; std::optional<Vec2> min, max; };
  // The corners are minimum bounds. For the bulge, a chord of 2 and a bulge of 1 give a reach of 1
  // around (1,0), hence (0,-1) to (2,1).
  const Case cases[] = {
      {"line", doc::Line{{1, 2, 0}, {3, -1, 0}}, Vec2{1, -1}, Vec2{3, 2}},
      {"arc by its circle", doc::Arc{{0, 0, 0}, 2, 0, 1}, Vec2{-2, -2}, Vec2{2, 2}},
      {"a bulge reaches beyond its chord", bulged, Vec2{0, -1}, Vec2{2, 1}},
      {"a wide band by half its width", wide, Vec2{-1, -1}, Vec2{5, 1}},
      {"text is always drawn", doc::Text{}, std::nullopt, std::nullopt},
      {"block references are always drawn", doc::Insert{}, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto b = cull_box({doc::Handle{1}, doc::Common{}, c.kind});
    ASSERT_EQ(b.has_value(), c.min.has_value());
    if (!b) continue;
    // The comparisons go one way: a box may be larger than needed, but a smaller one would drop
    // visible geometry.
    EXPECT_LE(b->min.x, c.min->x);
    EXPECT_LE(b->min.y, c.min->y);
    EXPECT_GE(b->max.x, c.max->x);
    EXPECT_GE(b->max.y, c.max->y);
  }
}

TEST(CullBox, ViewportsLeaveOutWhatTheyCannotShow) {
  doc::Drawing d = doc::new_drawing();
  const auto inside = doc::add_entity(d, doc::Space::model(), {}, doc::Line{{0, 0, 0}, {1, 1, 0}});
  const auto outside = doc::add_entity(d, doc::Space::model(), {}, doc::Circle{{500, 500, 0}, 1});
  // Both ends lie far outside the frame, so testing end points alone would miss this line.
  const auto crossing = doc::add_entity(d, doc::Space::model(), {}, doc::Line{{-100, 0.5, 0}, {100, 0.5, 0}});
  // Block references by their blocks' pick boxes: one whose content lies outside is left
  // out; one whose block holds an endless line through the frame is drawn.
  auto square = std::make_shared<doc::BlockDefinition>(doc::new_block_definition("SQ"));
  square->entities.upsert({doc::Handle{0x900}, doc::Common{}, doc::Line{{0, 0, 0}, {1, 1, 0}}});
  d.blocks["SQ"] = square;
  auto endless = std::make_shared<doc::BlockDefinition>(doc::new_block_definition("XL"));
  doc::XLine xl;
  xl.base = {0, 0.5, 0};
  endless->entities.upsert({doc::Handle{0x901}, doc::Common{}, xl});
  d.blocks["XL"] = endless;
  const auto place = [&](std::string block, double x, double y) {
    doc::Insert ins;
    ins.block = std::move(block);
    ins.insert = {x, y, 0};
    return doc::add_entity(d, doc::Space::model(), {}, ins);
  };
  // The inside square covers -0.5 to 0.5 around the view centre, while its twin at 500 shares the
  // block and differs only in placement.
  const auto ref_inside = place("SQ", -0.5, -0.5), ref_outside = place("SQ", 500, 500), ref_endless = place("XL", 500, 0);
  doc::DrawingLayout lay;
  lay.name = "Sheet";
  d.layouts.push_back(std::move(lay));
  doc::Viewport vp;
  vp.center = {5, 5, 0};
  vp.width = 4;
  vp.height = 4;
  // A view 4 high in a square frame, centred on the origin, shows model space from -2 to 2 both
  // ways.
  vp.view_center = {0, 0};
  vp.view_height = 4;
  vp.id = 2;
  (void)doc::add_entity(d, doc::Space::paper("Sheet"), doc::Common{}, vp);
  DisplayList list = render_view_serial(d, "Sheet", RenderOptions{}, false);
  // One entity may yield several primitives, so owners are gathered in a set and checked for
  // presence alone.
  std::set<std::uint64_t> owners;
  for (const auto& p : list.primitives) owners.insert(p.entity);
  EXPECT_TRUE(owners.contains(inside->value));
  EXPECT_TRUE(owners.contains(crossing->value));
  EXPECT_FALSE(owners.contains(outside->value));
  EXPECT_TRUE(owners.contains(ref_inside->value));
  EXPECT_FALSE(owners.contains(ref_outside->value));
  EXPECT_TRUE(owners.contains(ref_endless->value));
}

}  // namespace
}  // namespace quodra::render
