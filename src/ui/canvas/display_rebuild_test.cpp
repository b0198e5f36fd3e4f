// When the canvas list is rebuilt, and where: edits on the UI thread in their frame,
// view moves in the background with the old list kept, stale and failed jobs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <stdexcept>

#include "doc/drawing.h"
#include "engine/session/operations.h"
#include "render/render_view.h"
#include "render/test_drawing.h"
#include "ui/canvas/display_rebuild.h"
#include "ui/canvas/entity_lists.h"

namespace quodra::ui {
namespace {

struct RebuildFixture {
  engine::Session session = engine::new_session();
  CanvasDisplayState state;
  std::vector<std::function<void()>> jobs;  // background work, run when the test says
  bool spawn_fails = false;
  bool render_throws = false;
  int renders = 0;

  RebuildFixture() {
    engine::new_drawing_document(session, false);
    add_line(0, 0, 10, 10);
    state.spawn = [this](std::function<void()> work, std::string& error) {
      if (spawn_fails) {
        error = "no threads";
        return false;
      }
      jobs.push_back(std::move(work));
      return true;
    };
    state.render = [this](const doc::Drawing& d, std::optional<std::string_view>, const render::RenderOptions&) {
      ++renders;
      if (render_throws) throw std::runtime_error("broken");
      render::DisplayList l;
      l.primitives.resize(d.model.count());
      return l;
    };
  }
  void add_line(double x0, double y0, double x1, double y1) {
    engine::DocumentSlot& slot = *session.current_document();
    (void)doc::add_entity(doc::drawing_make_mut(slot.drawing), doc::Space::model(), doc::default_common(),
                          doc::Line{{x0, y0, 0}, {x1, y1, 0}});
    ++slot.change_counter;
  }
  // A 100 × 100 point canvas showing a 10-unit square about the centre.
  RebuildWay frame(double cx, double cy, double scale = 10) {
    CanvasTransform t{0, 0, 100, 100, cx, cy, scale, 0};
    const render::Rect r = visible_world_rect(t);
    const ViewRegion region{r.min_x, r.min_y, r.max_x, r.max_y, 1 / scale};
    rebuild_canvas_display_list(state, session, t, std::span(&region, 1), {});
    return state.last_way;
  }
  void run_jobs() {
    for (auto& j : std::exchange(jobs, {})) j();
  }
};

TEST(CanvasRebuild, ViewMovesRebuildInTheBackground) {
  RebuildFixture f;
  EXPECT_EQ(f.frame(0, 0), RebuildWay::Synchronous);
  EXPECT_EQ(f.state.generation, 1u);
  const auto first = f.state.list;
  const std::uint64_t first_content = f.state.content;
  EXPECT_EQ(f.frame(0, 0), RebuildWay::UpToDate);
  // The list covers twice the view: a pan of half the view's side needs nothing.
  EXPECT_EQ(f.frame(5, 0), RebuildWay::UpToDate);
  EXPECT_EQ(f.frame(20, 0), RebuildWay::Background);
  EXPECT_EQ(f.state.list, first);  // still painted meanwhile
  EXPECT_EQ(f.frame(20, 0), RebuildWay::Waiting);
  f.run_jobs();
  EXPECT_EQ(f.frame(20, 0), RebuildWay::UpToDate);
  EXPECT_NE(f.state.list, first);
  EXPECT_NE(f.state.content, first_content) << "drawn for another window, its primitives may differ";
  EXPECT_EQ(f.state.generation, 2u);
  // Zooming in by two crosses a level: the same content, in the background.
  EXPECT_EQ(f.frame(20, 0, 20), RebuildWay::Background);
  EXPECT_EQ(f.frame(20, 0, 25), RebuildWay::Waiting);  // the same level, inside what the job covers
}

TEST(CanvasRebuild, ContentChangesRebuildInTheirFrame) {
  RebuildFixture f;
  f.frame(0, 0);
  EXPECT_EQ(f.frame(30, 0), RebuildWay::Background);
  f.add_line(1, 1, 2, 2);
  EXPECT_EQ(f.frame(30, 0), RebuildWay::Synchronous);
  EXPECT_EQ(f.state.list->primitives.size(), 2u);
  EXPECT_FALSE(f.state.job);
  // The cancelled job's late answer changes nothing.
  const auto shown = f.state.list;
  f.run_jobs();
  EXPECT_EQ(f.frame(30, 0), RebuildWay::UpToDate);
  EXPECT_EQ(f.state.list, shown);
  f.session.settings.lwdisplay = true;
  EXPECT_EQ(f.frame(30, 0), RebuildWay::Synchronous);
}

TEST(CanvasRebuild, FailuresFallBackToTheUiThread) {
  RebuildFixture f;
  f.frame(0, 0);
  f.spawn_fails = true;
  EXPECT_EQ(f.frame(50, 0), RebuildWay::Synchronous);
  f.spawn_fails = false;
  EXPECT_EQ(f.frame(100, 0), RebuildWay::Background);
  f.render_throws = true;
  f.run_jobs();
  f.render_throws = false;
  EXPECT_EQ(f.frame(100, 0), RebuildWay::Synchronous);
  EXPECT_TRUE(f.state.list);
}

TEST(CanvasRebuild, BackgroundRebuildsBringTheirGpuBatches) {
  RebuildFixture f;
  f.state.prepare = [](const render::DisplayList&, std::uint64_t serial) {
    gpu::PreparedDrawing p;
    p.key = serial;
    return p;
  };
  f.frame(0, 0);
  EXPECT_FALSE(f.state.batches);  // the renderer makes its own for a list built in its frame
  const std::uint64_t first = f.state.serial;
  f.frame(40, 0);
  f.run_jobs();
  f.frame(40, 0);
  EXPECT_NE(f.state.serial, first);
  ASSERT_TRUE(f.state.batches);
  EXPECT_EQ(f.state.batches->key, f.state.serial);
}

TEST(CanvasRebuild, NoDocumentDoesNothing) {
  RebuildFixture f;
  f.session.current = 3;
  f.frame(0, 0);
  EXPECT_FALSE(f.state.list);
  EXPECT_EQ(f.renders, 0);
}

TEST(CanvasRebuild, CoverageWindowAndLevels) {
  const ViewRegion regions[] = {{0, 0, 10, 4, 1}, {20, 0, 22, 2, 0.25}};
  const std::optional<render::Rect> w = coverage_window(regions);
  ASSERT_TRUE(w);
  EXPECT_DOUBLE_EQ(w->min_x, -5);
  EXPECT_DOUBLE_EQ(w->max_x, 23);
  EXPECT_DOUBLE_EQ(w->min_y, -5);
  EXPECT_DOUBLE_EQ(w->max_y, 9);
  const ViewRegion inverted[] = {{0, 0, 10, 4, 1}, {5, 5, 4, 6, 1}};
  EXPECT_FALSE(coverage_window(inverted));
  EXPECT_FALSE(coverage_window({}));
  struct Case {
    double units;
    std::int32_t level;
  };
  for (const Case& c : {Case{1, 0}, Case{0.5, -1}, Case{0.75, -1}, Case{3, 1}, Case{0, -997},
                        Case{std::nan(""), 0}, Case{1e308 * 10, std::numeric_limits<std::int32_t>::max()}})
    EXPECT_EQ(level_of_units(c.units), c.level) << c.units;
  EXPECT_EQ(zoom_level(0.0), std::numeric_limits<std::int32_t>::max());
}

TEST(SelectionList, RebuiltOnlyWhenItsInputsChange) {
  engine::Session s = engine::new_session();
  engine::new_drawing_document(s, false);
  engine::DocumentSlot& slot = *s.current_document();
  doc::Drawing& d = doc::drawing_make_mut(slot.drawing);
  const doc::Handle a = *doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Line{{0, 0, 0}, {1, 1, 0}});
  const doc::Handle b = *doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Circle{{0, 0, 0}, 1});
  SelectionListCache cache;
  struct Step {
    std::vector<doc::Handle> handles;
    double scale;
    std::uint64_t generation;
  };
  for (const Step& step : {Step{{}, 10, 1}, Step{{a}, 10, 2}, Step{{a}, 15, 2}, Step{{a}, 20, 3}, Step{{a, b}, 20, 4},
                           Step{{b, a}, 20, 5}, Step{{b, a, doc::Handle{0xdead}}, 20, 6}}) {
    rebuild_selection_display_list(cache, slot, step.handles, step.scale);
    EXPECT_EQ(cache.generation, step.generation) << step.handles.size() << " at " << step.scale;
  }
  EXPECT_EQ(cache.list.primitives.empty(), false);
}

}  // namespace
}  // namespace quodra::ui

namespace quodra::ui {
namespace {

// Without a render function of its own the canvas keeps model space layer by layer
// once layers alone change: a layer switched then draws only its own group again (and
// the group of block content), and the list is what a whole render gives. Other edits
// render the whole list.
TEST(CanvasRebuild, LayerSwitchesDrawOnlyTheirLayer) {
  engine::Session session = engine::new_session();
  engine::new_drawing_document(session, false);
  engine::DocumentSlot& slot = *session.current_document();
  {
    doc::Drawing& d = doc::drawing_make_mut(slot.drawing);
    for (const char* name : {"A", "B", "C"}) d.layers.push_back(doc::new_layer(name));
    for (int i = 0; i < 30; ++i) {
      doc::Common c = doc::default_common();
      c.layer = std::string(1, char('A' + i % 3));
      (void)doc::add_entity(d, doc::Space::model(), c, doc::Line{{double(i), 0, 0}, {double(i), 5, 0}});
    }
  }
  CanvasDisplayState state;
  state.spawn = [](std::function<void()>, std::string& error) {
    error = "none here";
    return false;
  };
  const CanvasTransform t{0, 0, 100, 100, 15, 2.5, 3, 0};
  const render::Rect r = visible_world_rect(t);
  const ViewRegion region{r.min_x, r.min_y, r.max_x, r.max_y, 1 / t.scale};
  auto frame = [&] {
    rebuild_canvas_display_list(state, session, t, std::span(&region, 1), {});
    EXPECT_EQ(state.last_way, RebuildWay::Synchronous);
    EXPECT_EQ(state.list->primitives.size(),
              render::render_view(*slot.drawing, std::nullopt, {}, false).primitives.size());
  };
  auto set_layer = [&](const char* name, auto change) {
    doc::Drawing& d = doc::drawing_make_mut(slot.drawing);
    for (doc::Layer& l : d.layers)
      if (l.name == name) change(l);
    ++slot.change_counter;
  };
  frame();
  EXPECT_FALSE(layer_groups_drawn(state));
  set_layer("B", [](doc::Layer& l) { l.frozen = true; });
  frame();
  EXPECT_EQ(layer_groups_drawn(state), 4u);  // made now: three layers and the block-content group
  EXPECT_EQ(state.list->primitives.size(), 20u);
  const auto layers = state.layers;
  set_layer("B", [](doc::Layer& l) { l.frozen = false; });
  set_layer("C", [](doc::Layer& l) { l.on = false; });
  frame();
  EXPECT_EQ(state.layers, layers);
  EXPECT_EQ(layer_groups_drawn(state), 3u);
  set_layer("A", [](doc::Layer& l) { l.frozen = true; });
  frame();
  EXPECT_EQ(layer_groups_drawn(state), 2u);
  EXPECT_EQ(state.list->primitives.size(), 10u);

  (void)doc::add_entity(doc::drawing_make_mut(slot.drawing), doc::Space::model(), doc::default_common(),
                        doc::Line{{0, 0, 0}, {1, 1, 0}});
  ++slot.change_counter;
  frame();
  EXPECT_FALSE(layer_groups_drawn(state));

  // A paper layout is drawn whole, without layer lists.
  set_layer("A", [](doc::Layer& l) { l.frozen = false; });
  slot.current_layout = "Layout1";
  ++slot.change_counter;
  rebuild_canvas_display_list(state, session, t, std::span(&region, 1), {});
  EXPECT_FALSE(layer_groups_drawn(state));
}

}  // namespace
}  // namespace quodra::ui


namespace quodra::ui {
namespace {

// Each entity's primitives with their points, in list order.
using EntityPicture = std::vector<std::pair<render::DisplayPrimitive, std::vector<geom::Vec2>>>;
std::map<std::uint64_t, EntityPicture> pictures_by_entity(const render::DisplayList& list,
                                                          std::vector<std::uint64_t>* order = nullptr) {
  std::map<std::uint64_t, EntityPicture> out;
  for (render::DisplayPrimitive p : list.primitives) {
    const auto& src = render::uses_fill_vertices(p.kind) ? list.fill_vertices : list.vertices;
    std::vector<geom::Vec2> pts(src.begin() + p.first, src.begin() + p.first + p.count);
    p.first = 0;
    if (order && (order->empty() || order->back() != p.entity)) order->push_back(p.entity);
    out[p.entity].emplace_back(p, std::move(pts));
  }
  return out;
}

// A close view of a large drawing draws only what meets the window its list covers,
// and every entity that shows in the view is drawn exactly as the whole drawing's list
// draws it, in the same order; a window over everything draws everything.
TEST(CanvasRebuild, CloseViewsDrawOnlyWhatMeetsTheirWindow) {
  doc::Drawing d = render::mixed_drawing(2500);  // every kind on a 50 × 50 grid
  // Filed far from the view but crossing it: no box bounds it, so it is kept.
  (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::XLine{{{1000, 1000, 0}, {std::sqrt(0.5), std::sqrt(0.5), 0}}});
  const render::Rect view{20.2, 20.3, 26.1, 24.6};
  render::RenderOptions o;
  o.window = coverage_window(std::array{ViewRegion{view.min_x, view.min_y, view.max_x, view.max_y, 0.01}});
  o.pixel_size = o.curve_tolerance = 0.005;
  const render::DisplayList full = render::render_view(d, std::nullopt, o, false);
  const render::DisplayList culled = render_canvas_view(d, std::nullopt, o);
  EXPECT_LT(culled.primitives.size() * 10, full.primitives.size());
  EXPECT_TRUE(std::ranges::any_of(culled.primitives, [](const auto& p) { return p.kind == render::PrimitiveKind::Xline; }));

  std::vector<std::uint64_t> full_order, culled_order;
  const auto all = pictures_by_entity(full, &full_order);
  const auto drawn = pictures_by_entity(culled, &culled_order);
  for (const auto& [entity, picture] : drawn) EXPECT_EQ(picture, all.at(entity)) << entity;
  std::erase_if(full_order, [&](std::uint64_t e) { return !drawn.count(e); });
  EXPECT_EQ(culled_order, full_order);
  std::size_t shown = 0;
  for (const auto& [entity, picture] : all)
    for (const auto& [p, pts] : picture) {
      geom::Extents box;
      for (geom::Vec2 q : pts) box.add(q);
      if (box.max.x < view.min_x || box.min.x > view.max_x || box.max.y < view.min_y || box.min.y > view.max_y)
        continue;
      ++shown;
      EXPECT_TRUE(drawn.count(entity)) << "entity " << entity << " shows in the view but was left out";
    }
  EXPECT_GT(shown, 30u);

  o.window = render::Rect{-10, -10, 60, 60};
  EXPECT_EQ(render_canvas_view(d, std::nullopt, o).primitives,
            render::render_view(d, std::nullopt, o, false).primitives);
}

// The canvas list flattens curves to half the main view's zoom step and takes as its
// pixel size twice the step of the finest view shown beside it.
TEST(CanvasRebuild, ListScalesFollowTheZoomSteps) {
  RebuildFixture f;
  render::RenderOptions seen;
  f.state.render = [&](const doc::Drawing&, std::optional<std::string_view>, const render::RenderOptions& o) {
    seen = o;
    return render::DisplayList{};
  };
  const CanvasTransform t{0, 0, 100, 100, 0, 0, 10, 0};  // 0.1 units a point: level -4
  const ViewRegion regions[] = {{-5, -5, 5, 5, 0.1}, {0, 0, 1, 1, 0.01}};  // finest level -7
  rebuild_canvas_display_list(f.state, f.session, t, regions, {});
  EXPECT_EQ(seen.curve_tolerance, std::ldexp(0.5, -4));
  EXPECT_EQ(seen.pixel_size, std::ldexp(2.0, -7));
  // Relative point sizes refer to the space's saved view height, 10 without one.
  EXPECT_EQ(seen.point_size_reference, 10.0);
  f.session.current_document()->views = {engine::SpaceView{std::nullopt, {0, 0}, 250}};
  f.add_line(0, 0, 1, 1);
  rebuild_canvas_display_list(f.state, f.session, t, regions, {});
  EXPECT_EQ(seen.point_size_reference, 250.0);
}

// The selection's highlight and a command's preview at a whole zoom step lie on the
// curve the canvas drew: all three flatten a circle to the same points.
TEST(CanvasRebuild, HighlightAndPreviewFlattenCurvesAsTheList) {
  engine::Session s = engine::new_session();
  engine::new_drawing_document(s, false);
  engine::DocumentSlot& slot = *s.current_document();
  const doc::Entity circle{doc::Handle{}, doc::default_common(), doc::Circle{{0, 0, 0}, 40}};
  const doc::Handle h = *doc::add_entity(doc::drawing_make_mut(slot.drawing), doc::Space::model(), circle.common,
                                         doc::Circle{{0, 0, 0}, 40});
  CanvasDisplayState state;
  const double scale = 4;  // a whole zoom step: level -2
  const CanvasTransform t{0, 0, 400, 400, 0, 0, scale, 0};
  const render::Rect r = visible_world_rect(t);
  const ViewRegion region{r.min_x, r.min_y, r.max_x, r.max_y, 1 / scale};
  rebuild_canvas_display_list(state, s, t, std::span(&region, 1), {});
  ASSERT_TRUE(state.list);
  SelectionListCache selection;
  rebuild_selection_display_list(selection, slot, std::span(&h, 1), scale);
  const render::DisplayList preview = render_entity_slice(*slot.drawing, std::span(&circle, 1), preview_render_options(scale));
  auto points = [](const render::DisplayList& list) {
    std::vector<geom::Vec2> out;
    for (const auto& [entity, picture] : pictures_by_entity(list))
      for (const auto& [p, pts] : picture) out.insert(out.end(), pts.begin(), pts.end());
    return out;
  };
  const std::vector<geom::Vec2> drawn = points(*state.list);
  ASSERT_GT(drawn.size(), 16u);
  EXPECT_EQ(points(selection.list), drawn);
  EXPECT_EQ(points(preview), drawn);
}

}  // namespace
}  // namespace quodra::ui
