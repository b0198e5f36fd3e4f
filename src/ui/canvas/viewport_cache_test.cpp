#include "ui/canvas/viewport_cache.h"

#include <gtest/gtest.h>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/entity_store.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "render/test_drawing.h"

namespace quodra::ui {
namespace {

// A layout "Sheet" whose 8 × 6 viewport at (5, 4) shows model space around (50, 35),
// worked in through the viewport; renders are counted, not drawn.
struct ViewportFixture {
  engine::Session session = engine::new_session();
  ViewportCache cache;
  doc::Handle viewport;
  int renders = 0;
  render::Rect last_window;
  render::RenderOptions last_options;
  std::vector<double> repaints;
  bool clip_supported = false;
  std::optional<std::uint64_t> edited;
  CanvasTransform canvas{0, 0, 800, 600, 5, 4, 50, 0};  // 50 points per paper unit
  double now = 1000;

  ViewportFixture() {
    engine::new_drawing_document(session, false);
    engine::DocumentSlot& slot = *session.current_document();
    viewport = render::add_sheet_viewport(doc::drawing_make_mut(slot.drawing), 30);
    slot.current_layout = "Sheet";
    slot.active_viewport_handle = viewport;
    cache.render = [this](const doc::Drawing&, std::optional<std::string_view>, doc::Handle, const render::Rect& window,
                          const render::RenderOptions& options) {
      ++renders;
      last_window = window;
      last_options = options;
      return render::DisplayList{};
    };
  }
  void edit_viewport(const std::function<void(doc::Viewport&)>& edit) {
    doc::Drawing& d = doc::drawing_make_mut(session.current_document()->drawing);
    doc::EntityStore& store = *doc::space_entities_mut(d, doc::Space::paper("Sheet"));
    doc::Entity e = **doc::store_entity_by_handle(store, viewport);
    edit(*e.kind.get_if<doc::Viewport>());
    doc::store_replace_entity(store, std::move(e));
  }
  // The viewport's model view changed, as a zoom or pan inside it does.
  void view(double cx, double cy, double height) {
    edit_viewport([&](doc::Viewport& vp) {
      vp.view_center = {cx, cy};
      vp.view_height = height;
    });
  }
  std::optional<ViewportPaintPlan> frame(double after_ms = 16) {
    now += after_ms;
    return update_viewport_cache(cache, session, ViewportFrame{canvas, now, clip_supported, edited},
                                 [this](double ms) { repaints.push_back(ms); });
  }
};

TEST(ViewportCache, PansAndSmallZoomsReuseTheListMovedAndScaled) {
  ViewportFixture f;
  auto plan = f.frame();
  ASSERT_TRUE(plan);
  EXPECT_EQ(f.renders, 1);
  // The window: the viewport grown by half its larger side (8) all round.
  EXPECT_DOUBLE_EQ(f.last_window.min_x, 1 - 4);
  EXPECT_DOUBLE_EQ(f.last_window.max_y, 7 + 4);
  EXPECT_FLOAT_EQ(plan->screen.min_x, 400 + (1 - 5) * 50);
  EXPECT_DOUBLE_EQ(plan->view.scale, 50);

  // A pan by a quarter of the viewport, however long it rests: moved, not rendered.
  f.view(60, 35, 30);  // 10 model units at 1/5 paper unit each: 2 of the viewport's 8
  plan = f.frame(1000);
  EXPECT_EQ(f.renders, 1);
  ASSERT_TRUE(plan);
  EXPECT_DOUBLE_EQ(f.cache.scale, 1);
  EXPECT_NEAR(f.cache.offset.x, -2, 1e-12);
  plan = f.frame(1000);
  EXPECT_EQ(f.renders, 1);
  EXPECT_TRUE(f.repaints.empty());

  // Zoomed in 1.5×: scaled while the zoom goes on, a repaint asked for when it has
  // rested, and rendered afresh then.
  f.view(50, 35, 20);
  plan = f.frame();
  EXPECT_EQ(f.renders, 1);
  EXPECT_DOUBLE_EQ(f.cache.scale, 1.5);
  EXPECT_DOUBLE_EQ(plan->view.scale, 75);
  ASSERT_EQ(f.repaints.size(), 1u);
  EXPECT_DOUBLE_EQ(f.repaints[0], 150);
  (void)f.frame(100);
  EXPECT_EQ(f.renders, 1);
  (void)f.frame(60);
  EXPECT_EQ(f.renders, 2);
  EXPECT_DOUBLE_EQ(f.cache.scale, 1);
}

TEST(ViewportCache, WhatRendersAtOnce) {
  const struct {
    const char* what;
    std::function<void(ViewportFixture&)> change;
    int renders;
    bool square = false;  ///< a 6 × 6 viewport: zoomed out 2× it needs exactly its grown window
  } cases[] = {
      {"nothing", [](ViewportFixture&) {}, 1},
      {"zoomed in 2×", [](ViewportFixture& f) { f.view(50, 35, 15); }, 2},
      {"zoomed out by more than 2×", [](ViewportFixture& f) { f.view(50, 35, 61); }, 2},
      {"zoomed out by exactly 2× about the centre of a square viewport", [](ViewportFixture& f) { f.view(50, 35, 60); },
       1, true},
      {"panned beyond the window", [](ViewportFixture& f) { f.view(50 + 30, 35, 30); }, 2},
      {"an edit", [](ViewportFixture& f) { ++f.session.current_document()->change_counter; }, 2},
      {"lineweights shown", [](ViewportFixture& f) { f.session.settings.lwdisplay = !f.session.settings.lwdisplay; }, 2},
      {"the canvas zoomed past a power of two", [](ViewportFixture& f) { f.canvas.scale = 120; }, 2},
  };
  for (const auto& c : cases) {
    ViewportFixture f;
    if (c.square) f.edit_viewport([](doc::Viewport& vp) { vp.width = 6; });
    ASSERT_TRUE(f.frame()) << c.what;
    c.change(f);
    EXPECT_TRUE(f.frame(1)) << c.what;
    EXPECT_EQ(f.renders, c.renders) << c.what;
  }
}

TEST(ViewportCache, WithoutAnActiveViewportTheCacheEmpties) {
  ViewportFixture f;
  ASSERT_TRUE(f.frame());
  f.session.current_document()->current_layout.reset();  // back in model space
  EXPECT_FALSE(f.frame());
  EXPECT_FALSE(f.cache.key);
  EXPECT_FALSE(f.cache.list);
  f.session.current_document()->current_layout = "Sheet";
  EXPECT_TRUE(f.frame());
  EXPECT_EQ(f.renders, 2);
}

TEST(ViewportCache, TheTextEditedInPlaceIsLeftOutOfTheRenderUntilTheEditEnds) {
  ViewportFixture f;
  ASSERT_TRUE(f.frame());
  EXPECT_FALSE(f.last_options.viewport_value);
  // Point markers sized to the screen follow the layout's view: 10 while it keeps none.
  EXPECT_DOUBLE_EQ(f.last_options.point_size_reference, 10);
  f.edited = 0x2A;
  ASSERT_TRUE(f.frame());
  EXPECT_EQ(f.renders, 2);
  EXPECT_EQ(f.last_options.viewport_value, std::optional<std::uint64_t>(0x2A));
  ASSERT_TRUE(f.frame());
  EXPECT_EQ(f.renders, 2);
  f.edited.reset();
  ASSERT_TRUE(f.frame());
  EXPECT_EQ(f.renders, 3);
  EXPECT_FALSE(f.last_options.viewport_value);
}

TEST(ViewportCache, AClippedViewportIsCachedOnlyWhereItCanBeMasked) {
  ViewportFixture f;
  // A triangle on the sheet inside the viewport clips it.
  doc::Drawing& d = doc::drawing_make_mut(f.session.current_document()->drawing);
  const doc::LwPolyline outline({{{2, 2}}, {{8, 2}}, {{5, 6}}}, true);
  const doc::Handle boundary = *doc::add_entity(d, doc::Space::paper("Sheet"), doc::Common{}, outline);
  f.edit_viewport([&](doc::Viewport& vp) { vp.clip = boundary; });
  const engine::DocumentSlot& slot = *f.session.current_document();

  EXPECT_FALSE(active_viewport_with_clip(slot, false));
  EXPECT_FALSE(f.frame());
  EXPECT_EQ(f.renders, 0);

  const std::optional<ActiveViewport> vp = active_viewport_with_clip(slot, true);
  ASSERT_TRUE(vp && vp->clip);
  EXPECT_EQ(vp->clip->polygon.size(), 3u);
  f.clip_supported = true;
  const std::optional<ViewportPaintPlan> plan = f.frame();
  ASSERT_TRUE(plan && plan->clip);
  EXPECT_EQ(*plan->clip, vp->clip->polygon);
  // What is shown and cached follows the outline's box, not the viewport's rectangle.
  EXPECT_FLOAT_EQ(plan->screen.min_x, 400 + (2 - 5) * 50);
  EXPECT_FLOAT_EQ(plan->screen.max_y, 300 - (2 - 4) * 50);
  EXPECT_DOUBLE_EQ(f.last_window.min_x, 2 - 3);
  EXPECT_DOUBLE_EQ(f.last_window.max_y, 6 + 3);

  // A boundary that is gone leaves the viewport's rectangle.
  (void)doc::remove_entity_by_handle(doc::drawing_make_mut(f.session.current_document()->drawing), boundary);
  const std::optional<ViewportPaintPlan> unclipped = f.frame();
  ASSERT_TRUE(unclipped);
  EXPECT_FALSE(unclipped->clip);
  EXPECT_FLOAT_EQ(unclipped->screen.min_x, 400 + (1 - 5) * 50);
}

TEST(ViewportCache, TheMaskIsAFanOfTheOutline) {
  // A concave outline: the stencil inverts each triangle, so the fan covers it exactly.
  const std::vector<geom::Vec2> outline{{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}};
  const render::DisplayList mask = viewport_mask_list(outline);
  ASSERT_EQ(mask.primitives.size(), 1u);
  EXPECT_EQ(mask.primitives[0].kind, render::PrimitiveKind::Fill);
  ASSERT_EQ(mask.fill_vertices.size(), 9u);
  EXPECT_EQ(mask.fill_vertices[3], (geom::Vec2{0, 0}));
  EXPECT_EQ(mask.fill_vertices[4], (geom::Vec2{4, 4}));
  EXPECT_EQ(mask.fill_vertices[5], (geom::Vec2{2, 1}));
  EXPECT_TRUE(viewport_mask_list(std::vector<geom::Vec2>{{0, 0}, {1, 1}}).primitives.empty());
}

}  // namespace
}  // namespace quodra::ui
