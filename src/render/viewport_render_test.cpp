// Floating viewports: clip outlines and regions, the clipped merge, paper linetype
// scaling, what is and is not drawn, and the parallel road.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "doc/linetype.h"
#include "doc/plot_style_lookup.h"
#include "render/clip.h"
#include "render/clip_region.h"
#include "render/glyph_geometry.h"
#include "render/render_view.h"
#include "render/test_drawing.h"
#include "render/viewport_render.h"
#include "text/font_catalog.h"

namespace quodra::render {
namespace {

double ring_area(const std::vector<Vec2>& ring) {
  double twice = 0;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const Vec2 a = ring[i], b = ring[(i + 1) % ring.size()];
    twice += a.x * b.y - b.x * a.y;
  }
  return std::fabs(twice) / 2;
}

double triangles_area(const std::vector<Vec2>& t) {
  double a = 0;
  for (std::size_t i = 0; i + 2 < t.size(); i += 3) a += ring_area({t[i], t[i + 1], t[i + 2]});
  return a;
}

doc::LwPolyline closed_polyline(std::initializer_list<Vec2> points) {
  doc::LwPolyline p;
  p.closed = true;
  for (Vec2 q : points) p.vertices.push_back(geom::PolyVertex{q});
  return p;
}

// An L-shape: the unit square [0, 20]² without its upper right quarter.
ClipRegion l_shape() {
  return *new_clip_region({{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}});
}

TEST(ClipPath, OutlinesOfBoundaryObjects) {
  doc::Circle circle{{0, 0, 0}, 10};
  const auto ring = curve_to_clip_path(circle);
  ASSERT_TRUE(ring);
  for (std::size_t i = 0; i < ring->size(); ++i) {
    const Vec2 a = (*ring)[i], b = (*ring)[(i + 1) % ring->size()];
    EXPECT_NEAR(geom::length(a), 10, 1e-9);
    EXPECT_LE(10 - geom::length((a + b) * 0.5), 0.02);
  }
  EXPECT_FALSE(curve_to_clip_path(doc::Circle{{0, 0, 0}, 0}));

  doc::Ellipse half{{0, 0, 0}, {10, 0, 0}, 0.5, 0, geom::kPi};
  EXPECT_FALSE(curve_to_clip_path(half));
  half.end = geom::kTau;
  EXPECT_TRUE(curve_to_clip_path(half));

  // Open polylines count as closed only when their ends meet.
  doc::LwPolyline open = closed_polyline({{0, 0}, {10, 0}, {10, 10}, {1e-10, 0}});
  open.closed = false;
  EXPECT_TRUE(curve_to_clip_path(open));
  open.vertices.back().p = {0, 5};
  EXPECT_FALSE(curve_to_clip_path(open));
  EXPECT_FALSE(curve_to_clip_path(closed_polyline({{0, 0}, {5, 5}, {10, 10}})));  // no area
  const auto cleaned = curve_to_clip_path(closed_polyline({{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 0}}));
  ASSERT_TRUE(cleaned);
  EXPECT_EQ(cleaned->size(), 3u);

  doc::Spline s;
  s.degree = 65;
  s.closed = true;
  s.control = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  EXPECT_FALSE(curve_to_clip_path(s));
  EXPECT_FALSE(curve_to_clip_path(doc::Line{}));
}

TEST(ClipRegion, InsideTestsCrossingsAndCuts) {
  const ClipRegion r = l_shape();
  EXPECT_TRUE(clip_region_contains(r, {5, 15}));
  EXPECT_FALSE(clip_region_contains(r, {15, 15}));  // the missing quarter
  EXPECT_FALSE(clip_region_contains(r, {25, 5}));
  EXPECT_FALSE(clip_region_contains(r, {std::nan(""), 5}));

  // A line across the notch leaves the region and comes back: two pieces.
  const auto pieces = clip_polyline_to_region(r, {{-5, 15}, {15, 15}, {15, 5}, {25, 5}});
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0], (std::vector<Vec2>{{0, 15}, {10, 15}}));
  ASSERT_EQ(pieces[1].size(), 3u);  // down into the region and on along its foot
  EXPECT_NEAR(pieces[1][0].y, 10, 1e-12);
  EXPECT_EQ(pieces[1][1], (Vec2{15, 5}));
  EXPECT_NEAR(pieces[1][2].x, 20, 1e-12);
  // One wholly inside stays one piece with all its points.
  EXPECT_EQ(clip_polyline_to_region(r, {{1, 1}, {5, 1}, {5, 5}}).size(), 1u);
  EXPECT_EQ(clip_polyline_to_region(r, {{1, 1}, {5, 1}, {5, 5}})[0].size(), 3u);
  EXPECT_TRUE(clip_polyline_to_region(r, {{30, 30}, {40, 40}}).empty());

  // A square over everything keeps exactly the region's area; one inside is kept as is.
  const std::vector<Vec2> big{{-5, -5}, {25, -5}, {25, 25}, {-5, -5}, {25, 25}, {-5, 25}};
  EXPECT_NEAR(triangles_area(clip_triangles_to_region(r, big)), 300, 1e-9);
  const std::vector<Vec2> small{{1, 1}, {2, 1}, {2, 2}};
  EXPECT_EQ(clip_triangles_to_region(r, small), small);
  EXPECT_TRUE(clip_triangles_to_region(r, {{30, 30}, {31, 30}, {31, 31}}).empty());
}

TEST(ClipInfiniteLine, SegmentsAcrossTheBox) {
  Extents box;
  box.add({0, 0});
  box.add({10, 10});
  const auto across = clip_infinite_line({-50, 5}, {1, 0}, PrimitiveKind::Xline, box);
  ASSERT_TRUE(across);
  EXPECT_NEAR(across->first.x, 0, 1e-9);
  EXPECT_NEAR(across->second.x, 10, 1e-9);
  EXPECT_FALSE(clip_infinite_line({-50, 5}, {-1, 0}, PrimitiveKind::Ray, box));
  const auto ray = clip_infinite_line({5, 5}, {0, 1}, PrimitiveKind::Ray, box);
  ASSERT_TRUE(ray);
  EXPECT_EQ(ray->first, (Vec2{5, 5}));
  EXPECT_NEAR(ray->second.y, 10, 1e-9);
  EXPECT_FALSE(clip_infinite_line({5, 5}, {0, 0}, PrimitiveKind::Xline, box));
}

TEST(ClipPolyline, PiecesInsideTheBox) {
  Extents box;
  box.add({0, 0});
  box.add({10, 10});
  struct Case {
    std::vector<Vec2> points;
    std::vector<std::size_t> piece_sizes;
  };
  const Case cases[] = {
      {{{-5, 5}, {5, 5}, {5, 15}, {8, 15}, {8, 5}}, {3, 2}},  // leaves and comes back
      {{{0, 0}, {10, 0}, {10, 10}}, {3}},                     // along the edges
      {{{1, 1}, {1, 1}, {2, 2}, {3, 1}}, {4}},                // wholly inside, every point
      {{{5, 5}, {15, 5}, {5, 5}}, {2, 2}},                    // out and back through one point
      {{{1, 1}, {std::nan(""), 2}, {3, 3}, {4, 4}}, {2}},
      {{{20, 20}, {30, 30}}, {}},
  };
  for (const Case& c : cases) {
    const auto pieces = clip_polyline_to_rect(c.points, box);
    std::vector<std::size_t> sizes;
    for (const auto& p : pieces) sizes.push_back(p.size());
    EXPECT_EQ(sizes, c.piece_sizes) << c.points.size() << " points from " << c.points[0].x;
  }
  Extents invalid;
  invalid.min = {1, 1};
  invalid.max = {0, 5};
  EXPECT_TRUE(clip_polyline_to_rect({{0.5, 2}, {0.5, 3}}, invalid).empty());
  // Only whole triangles count.
  const std::vector<Vec2> seven{{1, 1}, {2, 1}, {2, 2}, {3, 3}, {4, 3}, {4, 4}, {5, 5}};
  EXPECT_EQ(clip_triangles_to_rect(seven, box).size(), 6u);
}

// A sheet with one viewport at paper (50, 50), 40 × 40, showing model space around
// the origin at the given scale (paper units per model unit).
struct Sheet {
  doc::Drawing d = doc::new_drawing();
  doc::Handle viewport;
  explicit Sheet(double scale = 1.0, Vec2 paper_center = {50, 50}) {
    doc::DrawingLayout lay;
    lay.name = "Sheet";
    d.layouts.push_back(std::move(lay));
    viewport = add_viewport(scale, paper_center, 2);
  }
  doc::Handle add_viewport(double scale, Vec2 paper_center, std::uint32_t id) {
    doc::Viewport vp;
    vp.center = {paper_center.x, paper_center.y, 0};
    vp.width = vp.height = 40;
    vp.view_center = {0, 0};
    vp.view_height = 40 / scale;
    vp.id = id;
    return *doc::add_entity(d, doc::Space::paper("Sheet"), doc::Common{}, vp);
  }
  doc::Entity& frame() { return *doc::space_entities_mut(d, doc::Space::paper("Sheet"))->edit(viewport); }
  // The viewport on a new layer "Frames", named in other letter case.
  void frame_on_new_layer(bool on, bool frozen) {
    doc::Layer layer;
    layer.name = "Frames";
    layer.on = on;
    layer.frozen = frozen;
    d.layers.push_back(layer);
    frame().common.layer = "frames";
  }
  doc::Viewport& record(doc::Handle h) {
    doc::EntityStore* store = doc::space_entities_mut(d, doc::Space::paper("Sheet"));
    return *store->edit(h)->kind.get_if<doc::Viewport>();
  }
  doc::Handle model(doc::EntityKind kind, doc::Common common = {}) {
    return *doc::add_entity(d, doc::Space::model(), std::move(common), std::move(kind));
  }
  DisplayList render(RenderOptions o = {}) const { return render_view(d, "Sheet", o, false); }
};

std::vector<std::vector<Vec2>> owned(const DisplayList& l, doc::Handle h, PrimitiveKind kind) {
  std::vector<std::vector<Vec2>> out;
  for (const DisplayPrimitive& p : l.primitives)
    if (p.entity == h.value && p.kind == kind) {
      const auto& src = uses_fill_vertices(kind) ? l.fill_vertices : l.vertices;
      out.emplace_back(src.begin() + p.first, src.begin() + p.first + p.count);
    }
  return out;
}

// A viewport clipped by a triangle shows model space only inside the triangle and
// draws no rectangle of its own; the triangle draws itself.
TEST(ViewportRender, ClippedViewportStopsAtItsBoundary) {
  Sheet s;
  const doc::Handle boundary = *doc::add_entity(s.d, doc::Space::paper("Sheet"), doc::Common{},
                                                closed_polyline({{35, 35}, {65, 35}, {50, 65}}));
  s.record(s.viewport).clip = boundary;
  const doc::Handle line = s.model(doc::Line{{-100, 0, 0}, {100, 0, 0}});
  const doc::Handle outside = s.model(doc::Point{{-12, 12, 0}});  // in the rectangle, not the triangle
  const doc::Handle inside = s.model(doc::Point{{0, -10, 0}});
  doc::Solid square;
  square.corners = {doc::Vec3{-20, -20, 0}, {20, -20, 0}, {-20, 20, 0}, {20, 20, 0}};
  const doc::Handle fill = s.model(square);
  const doc::Handle ray = s.model(doc::Ray{{{0, 0, 0}, {0, 1, 0}}});

  const DisplayList l = s.render();
  EXPECT_TRUE(owned(l, s.viewport, PrimitiveKind::Stroke).empty());
  EXPECT_FALSE(owned(l, boundary, PrimitiveKind::Stroke).empty());
  const auto pieces = owned(l, line, PrimitiveKind::Stroke);
  ASSERT_EQ(pieces.size(), 1u);
  ASSERT_EQ(pieces[0].size(), 2u);
  EXPECT_NEAR(pieces[0][0].x, 42.5, 1e-9);
  EXPECT_NEAR(pieces[0][1].x, 57.5, 1e-9);
  EXPECT_TRUE(owned(l, outside, PrimitiveKind::Point).empty());
  EXPECT_EQ(owned(l, inside, PrimitiveKind::Point).size(), 1u);
  double area = 0;
  for (const auto& t : owned(l, fill, PrimitiveKind::Fill)) area += triangles_area(t);
  EXPECT_NEAR(area, 450, 1e-6);
  // The ray runs from its base up to the triangle's apex.
  const auto up = owned(l, ray, PrimitiveKind::Stroke);
  ASSERT_EQ(up.size(), 1u);
  EXPECT_NEAR(up[0].front().y, 50, 1e-9);
  EXPECT_NEAR(up[0].back().y, 65, 1e-9);

  // A boundary that does not close leaves the rectangle: border and rectangular clip.
  s.record(s.viewport).clip = s.model(doc::Line{{0, 0, 0}, {1, 1, 0}});
  const DisplayList r = s.render();
  EXPECT_EQ(owned(r, s.viewport, PrimitiveKind::Stroke).size(), 1u);
  EXPECT_NEAR(owned(r, line, PrimitiveKind::Stroke).at(0).front().x, 30, 1e-9);
}

TEST(ViewportRender, WhatDrawsNothing) {
  struct Case {
    const char* what;
    void (*change)(Sheet&);
    bool border, contents;
  };
  const Case cases[] = {
      {"shown", [](Sheet&) {}, true, true},
      {"the sheet's own viewport", [](Sheet& s) { s.record(s.viewport).id = 1; }, false, false},
      {"invisible", [](Sheet& s) { s.frame().common.visible = false; }, false, false},
      {"on a frozen layer", [](Sheet& s) { s.frame_on_new_layer(true, true); }, false, false},
      {"on a layer that is off: the frame hides, model space shows",
       [](Sheet& s) { s.frame_on_new_layer(false, false); }, false, true},
      {"hidden", [](Sheet& s) { s.d.hidden_handles.insert(s.viewport.value); }, false, false},
      {"switched off", [](Sheet& s) { s.record(s.viewport).on = false; }, true, false},
  };
  for (const Case& c : cases) {
    Sheet s;
    const doc::Handle line = s.model(doc::Line{{-5, 0, 0}, {5, 0, 0}});
    c.change(s);
    const DisplayList l = s.render();
    EXPECT_EQ(!owned(l, s.viewport, PrimitiveKind::Stroke).empty(), c.border) << c.what;
    EXPECT_EQ(!owned(l, line, PrimitiveKind::Stroke).empty(), c.contents) << c.what;
  }
  // Leaving the viewport out of a request keeps its border.
  Sheet s;
  const doc::Handle line = s.model(doc::Line{{-5, 0, 0}, {5, 0, 0}});
  RenderOptions o;
  o.skip_viewport = s.viewport;
  const DisplayList l = s.render(o);
  EXPECT_EQ(owned(l, s.viewport, PrimitiveKind::Stroke).size(), 1u);
  EXPECT_TRUE(owned(l, line, PrimitiveKind::Stroke).empty());
}

// With PSLTSCALE 1 a dashed line has the same dashes on paper in viewports of
// different scales; with 0 its dashes shrink with the viewport.
TEST(ViewportRender, PaperLinetypeScaling) {
  Sheet s(0.1);
  s.add_viewport(0.05, {150, 50}, 3);
  s.d.linetypes.push_back(doc::simple_linetype("DASHED", "", {0.5, -0.25}));
  doc::Common dashed;
  dashed.linetype = "DASHED";
  const doc::Handle line = s.model(doc::Line{{-100, 0, 0}, {100, 0, 0}}, dashed);
  auto longest_dash = [&](double left) {
    double longest = 0;
    for (const auto& piece : owned(s.render(), line, PrimitiveKind::Stroke))
      if ((piece.front().x < 100) == (left < 100))
        longest = std::max(longest, geom::length(piece.back() - piece.front()));
    return longest;
  };
  const double near = longest_dash(50), far = longest_dash(150);
  EXPECT_GT(near, 0);
  EXPECT_NEAR(near, far, 1e-9);
  doc::set_header_var(s.d.header, "PSLTSCALE", doc::HeaderValue{std::int64_t{0}});
  EXPECT_NEAR(longest_dash(50), near * 0.1, 1e-9);
  EXPECT_NEAR(longest_dash(150), near * 0.05, 1e-9);
}

// A large model space is drawn in chunks on the worker pool; the merged list is the
// one the sequential road gives, a point budget and shown plot styles included.
TEST(ViewportRender, ParallelChunksEqualTheSequentialRoad) {
  for (std::size_t n : {511u, 512u, 3000u}) {
    doc::Drawing d = mixed_drawing(n);
    doc::DrawingLayout lay;
    lay.name = "Sheet";
    d.layouts.push_back(std::move(lay));
    doc::Viewport vp;
    vp.center = {50, 50, 0};
    vp.width = vp.height = 40;
    const Extents all = render_view(d, std::nullopt, RenderOptions{}, false).extents;
    vp.view_center = (all.min + all.max) * 0.5;
    vp.view_height = (all.max.y - all.min.y) / 2;
    vp.id = 2;
    (void)doc::add_entity(d, doc::Space::paper("Sheet"), doc::Common{}, vp);
    const std::shared_ptr<const doc::PlotStyleTable> grey =
        std::make_shared<const doc::PlotStyleTable>(*doc::builtin_plot_style_table("grayscale.ctb"));
    using Case = std::pair<std::uint64_t, std::shared_ptr<const doc::PlotStyleTable>>;
    for (const auto& [budget, table] : {Case{100000000, nullptr}, Case{100000000, grey}, Case{5000, nullptr}}) {
      RenderOptions o;
      o.point_budget = budget;
      o.plot_style_table = table;
      const DisplayList p = render_view(d, "Sheet", o, false);
      const DisplayList q = render_view_serial(d, "Sheet", o, false);
      EXPECT_GT(p.primitives.size(), 1u) << n;
      if (budget == 100000000) {
        EXPECT_TRUE(p.primitives == q.primitives) << n;
        EXPECT_TRUE(p.vertices == q.vertices) << n;
        EXPECT_TRUE(p.fill_vertices == q.fill_vertices) << n;
        EXPECT_EQ(p.block_instances, q.block_instances) << n;
      } else {
        // The workers stop together near the budget, as one would.
        EXPECT_LT(p.vertices.size() + p.fill_vertices.size(), 3 * budget) << n;
      }
    }
  }
}

// Plot output keeps one layer index per primitive through the viewport (its border
// included), so that later paper objects keep their own layers.
TEST(ViewportRender, PlotOutputLayersStayInStep) {
  Sheet s;
  doc::Layer notes;
  notes.name = "Notes";
  s.d.layers.push_back(notes);
  doc::Common on_notes;
  on_notes.layer = "Notes";
  (void)s.model(doc::Line{{-5, 0, 0}, {5, 0, 0}}, on_notes);
  (void)doc::add_entity(s.d, doc::Space::paper("Sheet"), on_notes, doc::Line{{0, 0, 0}, {1, 1, 0}});
  const DisplayList l = render_view(s.d, "Sheet", RenderOptions{}, true);
  ASSERT_EQ(l.primitive_layers.size(), l.primitives.size());
  std::uint32_t notes_index = 0;
  while (s.d.layers[notes_index].name != "Notes") ++notes_index;
  EXPECT_EQ(l.primitive_layers.front(), 0u);  // the border, on layer 0
  EXPECT_EQ(l.primitive_layers.back(), notes_index);
}

// A text in a style "TrueType" of an outline face, in model space.
void add_outline_text(Sheet& s, Vec2 at, double height, const char* value) {
  doc::TextStyle tt = doc::standard_text_style();
  tt.name = "TrueType";
  tt.font = "DejaVuSans.ttf";
  s.d.text_styles.push_back(tt);
  doc::Text t;
  t.insert = {at.x, at.y, 0};
  t.height = height;
  t.value = value;
  t.style = "TrueType";
  (void)s.model(t);
}

// A text in an outline font keeps its glyph records through a viewport in plot output,
// each linked to the fill it came with, so that vector output can write real text.
TEST(ViewportRender, PlotOutputGlyphsFollowTheirFills) {
  if (!text::find_font("DejaVu Sans")) GTEST_SKIP() << "DejaVu Sans is not installed";
  Sheet s;
  add_outline_text(s, {0, 0}, 2, "Ab");
  const DisplayList l = render_view(s.d, "Sheet", RenderOptions{}, true);
  ASSERT_EQ(l.glyphs.size(), 2u);
  for (const GlyphRecord& g : l.glyphs) {
    ASSERT_LT(g.primitive, l.primitives.size());
    EXPECT_EQ(l.primitives[g.primitive].kind, PrimitiveKind::Fill);
  }
}

// Asked for glyph outlines, a glyph the viewport leaves whole keeps its stand-in and its
// record; one the viewport cuts is cut from its own triangles, as without stand-ins.
TEST(ViewportRender, GlyphStandInsCutByTheViewportAreCutFromTheGlyph) {
  if (!text::find_font("DejaVu Sans")) GTEST_SKIP() << "DejaVu Sans is not installed";
  Sheet s;
  add_outline_text(s, {16.5, 0}, 3, "OO");
  RenderOptions outlines;
  outlines.glyph_outlines = true;
  const DisplayList with = render_view(s.d, "Sheet", outlines, true);
  const DisplayList without = render_view(s.d, "Sheet", RenderOptions{}, true);
  ASSERT_EQ(with.glyphs.size(), 2u);
  EXPECT_TRUE(with.glyphs[0].stand_in);
  ASSERT_LT(with.glyphs[0].primitive, with.primitives.size());
  EXPECT_EQ(with.glyphs[1].primitive, 0xFFFFFFFEu);
  auto fills = [](const DisplayList& l) {
    std::vector<std::vector<Vec2>> out;
    for (const DisplayPrimitive& p : l.primitives)
      if (p.kind == PrimitiveKind::Fill)
        out.emplace_back(l.fill_vertices.begin() + p.first, l.fill_vertices.begin() + p.first + p.count);
    return out;
  };
  const auto a = fills(with), b = fills(without);
  ASSERT_EQ(a.size(), 2u);
  ASSERT_EQ(b.size(), 2u);
  // The whole glyph's stand-in keeps its box's points, the ones its record gives.
  // The paper list keeps the faces of the records it copied from the viewport's own.
  ASSERT_NE(held_face(with, with.glyphs[0].font_data), nullptr);
  const std::array<Vec2, 6> box = stand_in_triangles({&with, 1}, with.glyphs[0]);
  EXPECT_EQ(a[0], std::vector<Vec2>(box.begin(), box.end()));
  EXPECT_EQ(a[1], b[1]);
  EXPECT_NEAR(with.extents.min.x, without.extents.min.x, 1e-9);
  EXPECT_NEAR(with.extents.max.y, without.extents.max.y, 1e-9);
}

TEST(ViewportRender, ContentsByHandle) {
  Sheet s;
  const doc::Handle line = s.model(doc::Line{{-100, 0, 0}, {100, 0, 0}});
  Extents window;
  window.add({40, 40});
  window.add({60, 60});
  const DisplayList l = render_viewport_by_handle(s.d, "Sheet", s.viewport, window, RenderOptions{});
  const auto pieces = owned(l, line, PrimitiveKind::Stroke);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_NEAR(pieces[0].front().x, 40, 1e-9);
  EXPECT_NEAR(pieces[0].back().x, 60, 1e-9);
  EXPECT_TRUE(owned(l, s.viewport, PrimitiveKind::Stroke).empty());
  EXPECT_TRUE(render_viewport_by_handle(s.d, std::nullopt, s.viewport, window, RenderOptions{}).primitives.empty());
  EXPECT_TRUE(render_viewport_by_handle(s.d, "Sheet", s.viewport, Extents{}, RenderOptions{}).primitives.empty());
}

}  // namespace
}  // namespace quodra::render
