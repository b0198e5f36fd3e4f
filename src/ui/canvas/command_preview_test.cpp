#include "ui/canvas/command_preview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "doc/drawing_lookup.h"
#include "doc/entity_store.h"
#include "doc/header_vars.h"
#include "doc/linetype.h"
#include "engine/session/command.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "render/viewport_render.h"
#include "render/test_drawing.h"

namespace quodra::ui {
namespace {

// A drawing with a dashed linetype and a layout "Sheet" whose 8 × 6 viewport at (5, 4)
// shows model space around (50, 35) at 1:50; the preview is a dashed line in model space.
struct PreviewFixture {
  engine::Session session = engine::new_session();
  PreviewCache cache;
  doc::Handle viewport;
  doc::Entity line;
  double scale = 3;

  PreviewFixture() {
    engine::new_drawing_document(session, false);
    doc::Drawing& d = doc::drawing_make_mut(session.current_document()->drawing);
    d.linetypes.push_back(doc::simple_linetype("DASHED", "", {0.5, -0.25}));
    viewport = render::add_sheet_viewport(d, 300);
    line.common.linetype = "DASHED";
    line.kind = doc::Line{{0, 35, 0}, {100, 35, 0}};
  }
  void work_through_viewport() {
    engine::DocumentSlot& slot = *session.current_document();
    slot.current_layout = "Sheet";
    slot.active_viewport_handle = viewport;
  }
  const render::DisplayList* frame() { return update_preview_cache(cache, session, std::span(&line, 1), scale); }
};

std::size_t strokes(const render::DisplayList& list) {
  std::size_t n = 0;
  for (const render::DisplayPrimitive& p : list.primitives) n += p.kind == render::PrimitiveKind::Stroke;
  return n;
}

TEST(CommandPreview, RendersOnlyWhenWhatItShowsChanges) {
  const struct {
    const char* what;
    std::function<void(PreviewFixture&)> change;
    std::uint64_t renders;
  } cases[] = {
      {"a preview standing still", [](PreviewFixture&) {}, 1},
      {"a rubber band that moved", [](PreviewFixture& f) { f.line.kind.get_if<doc::Line>()->b.x = 101; }, 2},
      {"another colour", [](PreviewFixture& f) { f.line.common.color = doc::Color::index(1); }, 2},
      {"a zoom within a power of two (3 to 3.9 points per unit)", [](PreviewFixture& f) { f.scale = 3.9; }, 1},
      {"a zoom across one (3 to 4.1)", [](PreviewFixture& f) { f.scale = 4.1; }, 2},
      {"lineweights shown", [](PreviewFixture& f) { f.session.settings.lwdisplay = !f.session.settings.lwdisplay; }, 2},
      {"an edit of the drawing", [](PreviewFixture& f) { ++f.session.current_document()->change_counter; }, 2},
      {"work moved into the viewport", [](PreviewFixture& f) { f.work_through_viewport(); }, 2},
  };
  for (const auto& c : cases) {
    PreviewFixture f;
    ASSERT_TRUE(f.frame()) << c.what;
    c.change(f);
    ASSERT_TRUE(f.frame()) << c.what;
    EXPECT_EQ(f.cache.renders, c.renders) << c.what;
  }
}

TEST(CommandPreview, APreviewHoldingANaNStandingStillRendersOnce) {
  // Unequal to itself, so its text is written each frame: the same text, no render.
  PreviewFixture f;
  f.line.kind.get_if<doc::Line>()->a.z = std::numeric_limits<double>::quiet_NaN();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(f.frame());
  EXPECT_EQ(f.cache.renders, 1u);
}

TEST(CommandPreview, AFrameWithoutAPreviewEmptiesTheCache) {
  PreviewFixture f;
  ASSERT_TRUE(f.frame());
  EXPECT_FALSE(update_preview_cache(f.cache, f.session, {}, f.scale));
  EXPECT_FALSE(f.cache.list);
  ASSERT_TRUE(f.frame());
  EXPECT_EQ(f.cache.renders, 2u);
}

TEST(CommandPreview, ZoomLevels) {
  EXPECT_EQ(command_preview_level(3), -2);
  EXPECT_EQ(command_preview_level(3.9), -2);
  EXPECT_EQ(command_preview_level(4.1), -3);
  EXPECT_EQ(command_preview_level(0.5), 1);
  // No scale, or one below it, is the smallest there is: the largest level, not a failure.
  EXPECT_EQ(command_preview_level(0), 996);
  EXPECT_EQ(command_preview_level(-5), 996);
  EXPECT_EQ(command_preview_level(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(CommandPreview, ThroughAViewportItIsDrawnOntoThePaperAsTheViewportDrawsModelSpace) {
  for (const std::int64_t psltscale : {1, 0}) {
    PreviewFixture f;
    doc::Drawing& d = doc::drawing_make_mut(f.session.current_document()->drawing);
    doc::set_header_var(d.header, "PSLTSCALE", doc::HeaderValue{psltscale});
    f.work_through_viewport();
    f.scale = 60;  // points per paper unit
    const render::DisplayList* preview = f.frame();
    ASSERT_TRUE(preview);

    // The same line once drawn in model space, as the viewport shows it.
    doc::Drawing& drawn = doc::drawing_make_mut(f.session.current_document()->drawing);
    (void)doc::add_entity(drawn, doc::Space::model(), f.line.common, f.line.kind);
    render::RenderOptions options;
    options.curve_tolerance = 0.5 / 64;  // as the preview at 60 points per unit: level −6
    options.pixel_size = 2.0 / 64;
    const render::DisplayList shown =
        render::render_viewport_by_handle(drawn, "Sheet", f.viewport, {{-100, -100}, {100, 100}}, options);
    // The line spans 2 paper units: dashes of 0.5 on paper with PSLTSCALE (three), of
    // 0.01 without, which the preview, at 2/64 paper units a pixel, shows solid.
    EXPECT_EQ(strokes(*preview), strokes(shown)) << psltscale;
    EXPECT_EQ(strokes(*preview), psltscale ? 3u : 1u) << psltscale;
    EXPECT_NEAR(preview->extents.min.x, 5 - 50.0 / 50, 1e-9);
    EXPECT_NEAR(preview->extents.max.x, 5 + 50.0 / 50, 1e-9);
    EXPECT_NEAR(preview->extents.min.y, 4, 1e-9);
  }
}

TEST(CommandPreview, AHandleThatNamesNoViewportDrawsThePreviewAsItIs) {
  PreviewFixture f;
  f.work_through_viewport();
  doc::Drawing& d = doc::drawing_make_mut(f.session.current_document()->drawing);
  (void)doc::remove_entity_by_handle(d, f.viewport);
  doc::Line other{{0, 0, 0}, {1, 0, 0}};
  const doc::Handle not_a_viewport = *doc::add_entity(d, doc::Space::paper("Sheet"), doc::Common{}, other);
  f.session.current_document()->active_viewport_handle = not_a_viewport;
  ASSERT_TRUE(f.frame());
  EXPECT_NEAR(f.cache.list->extents.max.x, 100, 1e-9);
  EXPECT_FALSE(render::render_entities_through_viewport(d, "Sheet", not_a_viewport, std::span(&f.line, 1), {}));
}

TEST(CommandPreview, ACurveIsDrawnFinerTheCloserTheView) {
  // A radius-10 circle seen at 128 points per unit needs many more segments than seen at
  // 1/128, in the command's preview and in a drag's; a scale passed upside down reverses it.
  PreviewFixture f;
  f.line.kind = doc::Circle{{50, 35, 0}, 10};
  const std::vector<doc::Entity> dragged{f.line};
  engine::DragTransform drag;
  drag.entities = &dragged;
  const auto points = [](const render::DisplayList& list) {
    std::size_t n = 0;
    for (const render::DisplayPrimitive& p : list.primitives) n += p.count;
    return n;
  };
  const engine::DocumentSlot& slot = *f.session.current_document();
  std::size_t near = 0, far = 0;
  for (auto [scale, out] : {std::pair{128.0, &near}, std::pair{1.0 / 128, &far}}) {
    f.scale = scale;
    ASSERT_TRUE(f.frame());
    *out = points(*f.cache.list);
    EXPECT_EQ(points(render_drag_preview(slot, f.session.settings, drag, scale)), *out) << scale;
  }
  EXPECT_GT(near, 4 * std::max<std::size_t>(far, 1));
}

}  // namespace
}  // namespace quodra::ui
