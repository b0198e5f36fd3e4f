// Tests of the laid-out text frames that picking and selection use: an annotative
// MText is framed, and drawn, at the current annotation scale, box width included.
#include "engine/spatial/shown.h"

#include <gtest/gtest.h>

#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "render/render_view.h"

namespace quodra::engine {
namespace {

geom::Vec2 size_of(const std::array<geom::Vec2, 4>& c) {
  geom::Extents b;
  for (geom::Vec2 p : c) b.add(p);
  return b.max - b.min;
}

void set_scale(doc::Drawing& d, const char* name) {
  doc::set_header_var(d.header, "CANNOSCALE", doc::HeaderValue{std::string(name)});
}

TEST(TextBoxCorners, AnnotativeMTextFollowsTheCurrentScale) {
  doc::Drawing d = doc::new_drawing();
  d.scales = {{"1:1", 1, 1}, {"1:50", 1, 50}, {"1:100", 1, 100}};
  doc::MText m;
  m.contents = "one two three four";
  m.height = 1;
  m.width = 100;  // one line at 1:1; without its width scaled it would wrap at 1:50
  doc::Common annotative;
  annotative.set_anno_scales({{"1:1", 1, 1}, {"1:50", 1, 50}});
  const doc::Handle h = *doc::add_entity(d, doc::Space::model(), annotative, m);
  const doc::Entity stored = **doc::store_entity_by_handle(d.model, h);

  set_scale(d, "1:1");
  const auto at_one = text_box_corners_at_scale(d, stored);
  const geom::Extents drawn_at_one = render::render_view(d, std::nullopt, render::RenderOptions{}, false).extents;
  set_scale(d, "1:50");
  const auto at_fifty = text_box_corners_at_scale(d, stored);
  const geom::Extents drawn_at_fifty = render::render_view(d, std::nullopt, render::RenderOptions{}, false).extents;
  ASSERT_TRUE(at_one && at_fifty);
  const geom::Vec2 a = size_of(*at_one), b = size_of(*at_fifty);
  EXPECT_NEAR(b.x, 50 * a.x, 1e-9 * b.x);
  EXPECT_NEAR(b.y, 50 * a.y, 1e-9 * b.y);
  const geom::Vec2 da = drawn_at_one.max - drawn_at_one.min, db = drawn_at_fifty.max - drawn_at_fifty.min;
  EXPECT_NEAR(db.y, 50 * da.y, 1e-6 * db.y);

  // A block member is framed as stored; at a scale it lacks, with ANNOALLVISIBLE 0,
  // the text is neither framed nor drawn.
  doc::Entity member = stored;
  member.handle = doc::Handle{0xFFFFF};
  const auto as_stored = text_box_corners_at_scale(d, member);
  ASSERT_TRUE(as_stored);
  EXPECT_NEAR(size_of(*as_stored).y, a.y, 1e-12);
  set_scale(d, "1:100");
  doc::set_header_var(d.header, "ANNOALLVISIBLE", doc::HeaderValue{std::int64_t{0}});
  EXPECT_FALSE(text_box_corners_at_scale(d, stored));
  EXPECT_TRUE(render::render_view(d, std::nullopt, render::RenderOptions{}, false).extents.is_empty());
}

// A text that keeps the paper's orientation is drawn unturned; it is picked where it
// is drawn, not by its stored turn.
TEST(TextBoxCorners, PaperOrientedTextIsFramedUnturned) {
  doc::Drawing d = doc::new_drawing();
  doc::Text t;
  t.height = 1;
  t.value = "abc";
  doc::MText m;
  m.height = 1;
  m.contents = "abc";
  doc::Common flat;
  flat.set_xdata({doc::RawTag{1001, "AcadAnnoPO"}, doc::RawTag{1070, "1"}});
  auto frame = [&](const doc::Common& common, doc::EntityKind kind) {
    const doc::Handle h = *doc::add_entity(d, doc::Space::model(), common, std::move(kind));
    return text_box_corners_at_scale(d, **doc::store_entity_by_handle(d.model, h));
  };
  const auto upright_text = frame({}, t), upright_mtext = frame({}, m);
  t.rotation = m.rotation = geom::kPi / 6;
  const auto turned_text = frame({}, t), turned_mtext = frame({}, m);
  ASSERT_TRUE(upright_text && upright_mtext && turned_text && turned_mtext);
  EXPECT_NE(*turned_text, *upright_text);
  EXPECT_NE(*turned_mtext, *upright_mtext);
  EXPECT_EQ(frame(flat, t), upright_text);
  EXPECT_EQ(frame(flat, m), upright_mtext);
}

}  // namespace
}  // namespace quodra::engine
