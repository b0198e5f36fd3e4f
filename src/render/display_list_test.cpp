// Emitters, list merging, the entity door and view rendering.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include <set>

#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "doc/plot_style_lookup.h"
#include "render/draw_entity.h"
#include "render/render_context.h"
#include "render/render_context_for_tests.h"
#include "render/render_entity.h"
#include "render/render_view.h"
#include "render/tessellate.h"
#include "render/test_drawing.h"
#include "text/font_catalog.h"
#include "text/text_shown.h"

namespace quodra::render {
namespace {

TEST(Emitters, MinimumCountsAndExtents) {
  doc::Drawing d = doc::new_drawing();
  DrawState ds = top_level_draw_state(d, 7);
  RenderContext ctx = fresh();
  const Vec2 one[1] = {{1, 1}};
  emit_polyline(ctx, ds, {}, 0, one);
  ASSERT_EQ(ctx.list.primitives.size(), 1u);
  EXPECT_EQ(ctx.list.primitives[0].count, 1u);
  EXPECT_EQ(ctx.list.primitives[0].entity, 7u);
  emit_styled_polyline(ctx, ds, {}, 0, one);
  emit_hairline(ctx, ds, {}, one);
  const Vec2 two[2] = {{0, 0}, {1, 0}};
  emit_styled_polygon(ctx, 7, {}, two, Affine2::identity());
  EXPECT_EQ(ctx.list.primitives.size(), 1u);

  const double inf = std::numeric_limits<double>::infinity();
  const Vec2 far[2] = {{2, 2}, {inf, 0}};
  emit_hairline(ctx, ds, {}, far);
  EXPECT_EQ(ctx.list.vertices.size(), 3u);
  EXPECT_EQ(ctx.list.extents.max.x, 2);

  emit_infinite_line(ctx, ds, {}, {50, 50}, {0, 0}, PrimitiveKind::Xline);
  EXPECT_EQ(ctx.list.vertices.back(), (Vec2{0, 0}));
  EXPECT_EQ(ctx.list.extents.max.x, 2);
}

TEST(Emitters, TextBoxesHonourTheBudget) {
  doc::Drawing d = doc::new_drawing();
  DrawState ds = top_level_draw_state(d, 1);
  RenderOptions o;
  o.text = false;
  o.text_boxes = true;
  o.point_budget = 10;
  RenderContext ctx = fresh(o);
  std::array<Vec2, 4> c{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
  ctx.units_base = 7;  // budget - 3
  emit_text_box(ctx, ds, c);
  EXPECT_TRUE(ctx.list.text_boxes.empty());
  ctx.units_base = 6;
  emit_text_box(ctx, ds, c);
  EXPECT_EQ(ctx.list.text_boxes.size(), 1u);
}

TEST(FlattenPolylineCached, EndsSkipsAndCache) {
  RenderContext ctx = fresh();
  // Closed, with a half-circle piece: a ring back to the first vertex.
  const geom::PolyVertex ring[3] = {{{0, 0}, 0}, {{10, 0}, 1}, {{10, 10}, 0}};
  auto closed = flatten_polyline_cached(ctx, ring, true, 0.01, false);
  ASSERT_GT(closed->size(), 5u);
  EXPECT_EQ(closed->front(), (Vec2{0, 0}));
  EXPECT_EQ(closed->back(), (Vec2{0, 0}));
  // Open, ending exactly on its last vertex: no duplicate end.
  const geom::PolyVertex open[3] = {{{0, 0}, 0}, {{5, 0}, 0}, {{5, 5}, 0}};
  EXPECT_EQ(*flatten_polyline_cached(ctx, open, false, 0.01, false), (std::vector<Vec2>{{0, 0}, {5, 0}, {5, 5}}));
  // Pieces within the tolerance of the last point are left out; a list that kept only
  // its start takes the middle vertex, then the end.
  const geom::PolyVertex tiny[5] = {{{0, 0}, 0}, {{0.1, 0}, 0}, {{0.2, 0}, 0}, {{0.3, 0}, 0}, {{0.4, 0}, 0}};
  EXPECT_EQ(*flatten_polyline_cached(ctx, tiny, false, 0.5, false), (std::vector<Vec2>{{0, 0}, {0.2, 0}, {0.4, 0}}));
  // The cache answers the same vertices at a tolerance of the same power of two.
  auto first = flatten_polyline_cached(ctx, open, false, 0.3, true);
  EXPECT_EQ(flatten_polyline_cached(ctx, open, false, 0.26, true), first);
  EXPECT_NE(flatten_polyline_cached(ctx, open, false, 0.6, true), first);
  EXPECT_EQ(ctx.flatten_cache.size(), 2u);
}

TEST(AppendDisplayList, RebasesIndicesAndMergesExtents) {
  doc::Drawing d = doc::new_drawing();
  DrawState ds = top_level_draw_state(d, 1);
  RenderContext a = fresh(), b = fresh();
  const Vec2 seg[2] = {{0, 0}, {1, 1}};
  const Vec2 tri[3] = {{5, 5}, {6, 5}, {5, 6}};
  emit_hairline(a, ds, {}, seg);
  emit_hairline(b, ds, {}, seg);
  emit_styled_polygon(b, 1, {}, tri, Affine2::identity());
  DisplayList la = take_display_list(a), lb = take_display_list(b);
  DisplayList empty;
  append_display_list(la, std::move(empty));
  EXPECT_EQ(la.extents.max.x, 1);
  append_display_list(la, std::move(lb));
  ASSERT_EQ(la.primitives.size(), 3u);
  EXPECT_EQ(la.primitives[1].first, 2u);
  EXPECT_EQ(la.primitives[2].first, 0u);
  EXPECT_EQ(la.extents.max.x, 6);
  DisplayList fromempty;
  append_display_list(fromempty, std::move(la));
  EXPECT_EQ(fromempty.extents.max.x, 6);
}

// The merge of many lists writes into storage sized without values, batch by batch on
// all threads: every element must come out as appending the lists one by one gives,
// and the merged list must keep the faces of the records it took, each once.
TEST(AppendDisplayList, ManyListsMergeAsAppendedOneByOne) {
  const std::shared_ptr<const void> faces[2] = {std::make_shared<int>(7), std::make_shared<int>(8)};
  auto source = [&](std::size_t i) {
    const std::shared_ptr<const void>& face = faces[i % 2];
    DisplayList l;
    const std::size_t n = (i * 7) % 23;  // some lists are empty
    for (std::size_t k = 0; k < n; ++k) {
      const double x = static_cast<double>(i * 100 + k);
      DisplayPrimitive stroke;
      stroke.entity = i;
      stroke.first = static_cast<std::uint32_t>(l.vertices.size());
      stroke.count = 2;
      l.vertices.push_back({x, 1});
      l.vertices.push_back({x, 2});
      l.primitives.push_back(stroke);
      DisplayPrimitive fill = stroke;
      fill.kind = PrimitiveKind::Fill;
      fill.first = static_cast<std::uint32_t>(l.fill_vertices.size());
      fill.count = 3;
      for (int v = 0; v < 3; ++v) l.fill_vertices.push_back({x, static_cast<double>(v)});
      l.primitives.push_back(fill);
      GlyphRecord g;
      keep_face(l, face);
      g.font_data = face.get();
      g.origin = {x, 0};
      g.character = static_cast<std::uint32_t>(k);
      g.primitive = k % 3 == 0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(l.primitives.size() - 1);
      l.glyphs.push_back(g);
      l.extents.add({x, 0});
    }
    return l;
  };
  constexpr std::size_t kLists = 150;  // several batches on any machine
  DisplayList one_by_one = source(3), merged = source(3);
  std::vector<DisplayList> parts;
  for (std::size_t i = 0; i < kLists; ++i) {
    append_display_list(one_by_one, source(i));
    parts.push_back(source(i));
  }
  append_display_lists(merged, std::move(parts));
  EXPECT_TRUE(std::equal(merged.primitives.begin(), merged.primitives.end(), one_by_one.primitives.begin(),
                         one_by_one.primitives.end()));
  EXPECT_TRUE(std::equal(merged.vertices.begin(), merged.vertices.end(), one_by_one.vertices.begin(),
                         one_by_one.vertices.end()));
  EXPECT_TRUE(std::equal(merged.fill_vertices.begin(), merged.fill_vertices.end(), one_by_one.fill_vertices.begin(),
                         one_by_one.fill_vertices.end()));
  ASSERT_EQ(merged.glyphs.size(), one_by_one.glyphs.size());
  for (std::size_t i = 0; i < merged.glyphs.size(); ++i) {
    const GlyphRecord &a = merged.glyphs[i], &b = one_by_one.glyphs[i];
    ASSERT_EQ(a.font_data, b.font_data) << i;
    EXPECT_EQ(a.origin, b.origin) << i;
    EXPECT_EQ(a.character, b.character) << i;
    EXPECT_EQ(a.primitive, b.primitive) << i;
  }
  EXPECT_EQ(merged.extents.max.x, one_by_one.extents.max.x);
  // Each merged list keeps each face once, for all its records; the parts let theirs go.
  EXPECT_EQ(faces[0].use_count(), 3);
  EXPECT_EQ(faces[1].use_count(), 3);
  const std::vector<std::shared_ptr<const void>> both{faces[1], faces[0]};
  EXPECT_EQ(merged.faces, both);
  EXPECT_EQ(one_by_one.faces, both);
}

doc::Entity line_entity(std::uint64_t h, std::string layer = "0") {
  doc::Entity e{doc::Handle{h}, doc::Common{}, doc::Line{{0, 0, 0}, {1, 0, 0}}};
  e.common.layer = std::move(layer);
  return e;
}

TEST(RenderEntity, HiddenStopAndBudget) {
  doc::Drawing d = doc::new_drawing();
  d.hidden_handles.insert(5);
  DrawState ds = top_level_draw_state(d, 5);
  RenderContext ctx = fresh();
  render_entity(ctx, ds, line_entity(5));
  EXPECT_TRUE(ctx.list.primitives.empty());

  RenderOptions stopped;
  stopped.stop = std::make_shared<std::atomic<bool>>(true);
  RenderContext s = fresh(stopped);
  render_entity(s, ds, line_entity(6));
  EXPECT_TRUE(s.list.primitives.empty());

  RenderOptions budget;
  budget.point_budget = 2;
  RenderContext b = fresh(budget);
  render_entity(b, ds, line_entity(6));  // measure 0 -> drawn, now 2
  render_entity(b, ds, line_entity(7));  // measure 2 == budget -> still drawn
  render_entity(b, ds, line_entity(8));  // measure 4 > budget -> refused
  EXPECT_EQ(b.list.primitives.size(), 2u);
}

TEST(RenderEntity, ReferenceEditFadeCapsAt90) {
  doc::Drawing d = doc::new_drawing();
  d.reference_edit = doc::ReferenceEdit{};
  d.reference_edit->working_set = {doc::Handle{2}};
  for (auto [fade, expect_out] : {std::pair<int, int>{50, 50}, {95, 90}}) {
    d.reference_edit->fade = static_cast<std::uint8_t>(fade);
    RenderContext ctx = fresh();
    render_entity(ctx, top_level_draw_state(d, 1), line_entity(1));
    render_entity(ctx, top_level_draw_state(d, 2), line_entity(2));
    ASSERT_EQ(ctx.list.primitives.size(), 2u);
    EXPECT_EQ(ctx.list.primitives[0].transparency, expect_out);
    EXPECT_EQ(ctx.list.primitives[1].transparency, 0);
  }
}

TEST(RenderEntity, PlotOutputRecordsLayerIndices) {
  doc::Drawing d = doc::new_drawing();
  d.layers.push_back(doc::new_layer("Walls"));
  RenderContext ctx = new_render_context(std::make_shared<const RenderOptions>(), true);
  DrawState inner = top_level_draw_state(d, 0);
  inner.inherited_layer = "WALLS";
  render_entity(ctx, inner, line_entity(1, "0"));
  render_entity(ctx, top_level_draw_state(d, 0), line_entity(2, "Missing"));
  doc::Entity nothing{doc::Handle{3}, doc::Common{}, doc::Unknown{}};
  render_entity(ctx, top_level_draw_state(d, 0), nothing);
  ASSERT_EQ(ctx.list.primitive_layers.size(), 2u);
  const auto walls = static_cast<std::uint32_t>(d.layers.size() - 1);
  EXPECT_EQ(ctx.list.primitive_layers[0], walls);
  EXPECT_EQ(ctx.list.primitive_layers[1], 0xFFFFFFFFu);
  EXPECT_EQ(ctx.list.primitives[0].entity, walls);
}

double triangle_area(const std::vector<Vec2>& t) {
  double a = 0;
  for (std::size_t i = 0; i + 2 < t.size(); i += 3) a += std::abs(geom::cross(t[i + 1] - t[i], t[i + 2] - t[i])) / 2;
  return a;
}

TEST(Tessellate, HolesAndRules) {
  std::vector<Vec2> outer{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, hole{{2, 2}, {8, 2}, {8, 8}, {2, 8}};
  EXPECT_NEAR(triangle_area(triangulate_polygon({outer, hole}, FillRule::EvenOdd)), 64, 1e-9);
  // Same-direction nested rings: the hole is filled under nonzero.
  EXPECT_NEAR(triangle_area(triangulate_polygon({outer, hole}, FillRule::NonZero)), 100, 1e-9);
  // A bow-tie crosses itself and still covers both lobes.
  EXPECT_NEAR(triangle_area(triangulate_polygon({{{0, 0}, {2, 2}, {2, 0}, {0, 2}}}, FillRule::NonZero)), 2, 1e-9);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(triangulate_polygon({{{0, 0}, {nan, 1}, {1, 1}}, {{0, 0}, {1, 1}}}, FillRule::NonZero).empty());
}

// Both fill methods on the shapes where their rules agree or differ: the tessellator
// (non-zero here) fills the overlap of two same-direction squares, the scan-line filler
// (even-odd) leaves it open.
TEST(Tessellate, TessellatorAndScanLineFiller) {
  using Rings = std::vector<std::vector<Vec2>>;
  const std::vector<Vec2> unit{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const Rings overlap{{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{2, 2}, {6, 2}, {6, 6}, {2, 6}}};
  const Rings framed{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{2, 2}, {2, 8}, {8, 8}, {8, 2}}};
  struct Case {
    const char* what;
    Rings rings;
    double tessellated, scanned;
  };
  for (const Case& c : {
           Case{"square", {unit}, 1, 1},
           {"two points", {{{0, 0}, {1, 1}}}, 0, 0},
           {"overlapping squares", overlap, 28, 24},
           {"square with a reversed hole", framed, 64, 64},
           {"bow-tie", {{{0, 0}, {2, 2}, {2, 0}, {0, 2}}}, 2, 2},
       }) {
    EXPECT_NEAR(triangle_area(triangulate_polygon(c.rings, FillRule::NonZero)), c.tessellated, 1e-9) << c.what;
    EXPECT_NEAR(triangle_area(triangulate_rings(c.rings)), c.scanned, 1e-9) << c.what;
  }
  EXPECT_EQ(triangulate_rings({unit}).size(), 6u);

  // Far from the origin a small L keeps its shape, and its triangles come back in place.
  const double x0 = 1e9, y0 = -2e9, d = 1e-3;
  const Rings far{{{x0, y0}, {x0 + 2 * d, y0}, {x0 + 2 * d, y0 + d}, {x0 + d, y0 + d}, {x0 + d, y0 + 2 * d}, {x0, y0 + 2 * d}}};
  const std::vector<Vec2> l = triangulate_polygon(far, FillRule::NonZero);
  EXPECT_NEAR(triangle_area(l), 3 * d * d, 1e-8);  // the area of a third of the L is 1e-6
  for (Vec2 p : l) {
    EXPECT_GE(p.x, x0);
    EXPECT_LE(p.x, x0 + 2 * d);
    EXPECT_GE(p.y, y0);
  }

  // Past the tessellator's limits the even-odd filler takes the whole fill: a ring far
  // from the first point, or more than 16,384 points in all.
  Rings reach = overlap;
  reach.push_back({{2e6, 0}, {2e6 + 1, 0}, {2e6 + 1, 1}, {2e6, 1}});
  EXPECT_NEAR(triangle_area(triangulate_polygon(reach, FillRule::NonZero)), 25, 1e-6);
  Rings many = overlap;
  std::vector<Vec2> circle;
  for (std::size_t i = 0; i + 8 <= kMaxTessellatedFillPoints; ++i) {
    const double a = 2 * std::numbers::pi * double(i) / double(kMaxTessellatedFillPoints - 7);
    circle.push_back({100 + std::cos(a), std::sin(a)});
  }
  many.push_back(circle);
  ASSERT_EQ(circle.size() + 8, kMaxTessellatedFillPoints + 1);
  EXPECT_NEAR(triangle_area(triangulate_polygon(many, FillRule::NonZero)), 24 + std::numbers::pi, 1e-3);
  many.back().pop_back();
  EXPECT_NEAR(triangle_area(triangulate_polygon(many, FillRule::NonZero)), 28 + std::numbers::pi, 1e-3);
}

TEST(Tessellate, ScanLineFillerRefusesTooManyEdges) {
  auto zigzag = [](std::size_t n) {
    std::vector<Vec2> ring;
    for (std::size_t i = 0; i < n; ++i) ring.push_back({double(i % 2), double(i)});
    return std::vector<std::vector<Vec2>>{ring};
  };
  EXPECT_FALSE(triangulate_rings(zigzag(kMaxScanFillEdges)).empty());
  EXPECT_FALSE(scan_fill_too_large(zigzag(kMaxScanFillEdges)));
  EXPECT_TRUE(triangulate_rings(zigzag(kMaxScanFillEdges + 1)).empty());
  EXPECT_TRUE(scan_fill_too_large(zigzag(kMaxScanFillEdges + 1)));
}

// What a limit kept out of a picture is counted in the list and reaches a watch: a chain
// of blocks one level past the deepest drawn, and a solid hatch past the fill's edges.
TEST(RenderView, WhatALimitLeavesOutIsCounted) {
  auto drawing = [](std::uint64_t levels, std::size_t hatch_edges) {
    doc::Drawing d = doc::new_drawing();
    for (std::uint64_t i = 0; i < levels; ++i) {
      auto blk = std::make_shared<doc::BlockDefinition>(doc::new_block_definition("B" + std::to_string(i)));
      doc::Entity line{doc::Handle{0x9000 + 2 * i}, doc::Common{}, doc::Line{{0, 0, 0}, {1, 1, 0}}};
      blk->entities.upsert(line);
      if (i > 0) {
        doc::Insert inner;
        inner.block = "B" + std::to_string(i - 1);
        blk->entities.upsert(doc::Entity{doc::Handle{0x9001 + 2 * i}, doc::Common{}, inner});
      }
      d.blocks[blk->name] = blk;
    }
    doc::Insert top;
    top.block = "B" + std::to_string(levels - 1);
    (void)doc::add_entity(d, doc::Space::model(), doc::Common{}, top);
    doc::Hatch h;
    doc::HatchLoop zigzag;
    for (std::size_t i = 0; i < hatch_edges; ++i) zigzag.vertices.push_back({{double(i % 2), double(i)}});
    h.loops = {zigzag};
    (void)doc::add_entity(d, doc::Space::model(), doc::Common{}, h);
    return d;
  };
  const struct {
    std::uint64_t levels;
    std::size_t edges;
    LeftOut left_out;
  } cases[] = {
      {kMaxBlockDepth, kMaxScanFillEdges, {0, 0}},
      {kMaxBlockDepth + 1, kMaxScanFillEdges + 1, {1, 1}},
  };
  for (const auto& c : cases) {
    LeftOutWatch watch;
    const DisplayList l = render_view(drawing(c.levels, c.edges), std::nullopt, RenderOptions{}, false);
    EXPECT_EQ(l.left_out, c.left_out) << c.levels;
    EXPECT_EQ(watch.total(), c.left_out) << c.levels;
    // The deepest block drawn draws its line: one line a level, and the hatch's fill.
    std::size_t strokes = 0;
    for (const DisplayPrimitive& p : l.primitives) strokes += p.kind != PrimitiveKind::Fill;
    EXPECT_EQ(strokes, kMaxBlockDepth) << c.levels;
  }
}

TEST(DrawEntity, EveryKindDrawsSomethingAndDenseHatchesFill) {
  doc::Drawing d = every_kind_drawing();
  RenderOptions o;
  DisplayList l = render_view(d, std::nullopt, o, false);
  EXPECT_GT(l.primitives.size(), 100u);
  std::set<std::uint64_t> drawn;
  for (const auto& p : l.primitives) drawn.insert(p.entity);
  std::size_t silent = 0;
  d.model.for_each([&](const doc::Entity& e) {
    if (!drawn.count(e.handle.value) && !e.kind.is<doc::Unknown>()) {
      ++silent;
      ADD_FAILURE() << doc::kind_type_name(e.kind.tag()) << " drew nothing";
    }
  });
  EXPECT_EQ(silent, 0u);

  // At canvas zoom the dense pattern becomes one fill; with no pixel size it is drawn
  // line by line.
  doc::Drawing h = dense_hatch_drawing(1);
  RenderOptions canvas;
  canvas.pixel_size = 0.5;
  DisplayList dense = render_view(h, std::nullopt, canvas, false);
  ASSERT_EQ(dense.primitives.size(), 1u);
  EXPECT_EQ(dense.primitives[0].kind, PrimitiveKind::Fill);
  DisplayList lines = render_view(h, std::nullopt, RenderOptions{}, false);
  EXPECT_GT(lines.primitives.size(), 100u);
}

TEST(DrawEntity, LinetypeDashesAndByBlockColour) {
  doc::Drawing d = every_kind_drawing();
  RenderContext ctx = fresh();
  doc::Entity dashed{doc::Handle{1}, doc::Common{}, doc::Line{{0, 0, 0}, {9, 0, 0}}};
  dashed.common.linetype = "DASHED";  // 2 on, 1 off: three dashes in 9 units
  render_entity(ctx, top_level_draw_state(d, 1), dashed);
  EXPECT_EQ(ctx.list.primitives.size(), 3u);

  RenderContext b = fresh();
  doc::Entity ins{doc::Handle{2}, doc::Common{}, doc::Insert{}};
  ins.kind.get_if<doc::Insert>()->block = "MARK";
  ins.common.color = doc::Color::index(1);
  render_entity(b, top_level_draw_state(d, 2), ins);
  ASSERT_EQ(b.list.primitives.size(), 2u);
  EXPECT_EQ(b.list.primitives[0].red, 255);  // the ByBlock circle takes red
  EXPECT_EQ(b.list.primitives[0].entity, 2u);
  EXPECT_EQ(b.list.primitives[1].color_flags, 1);  // the ByLayer line is on layer 0: colour 7
}

TEST(RenderView, ParallelEqualsSerial) {
  // Plot output is drawn in parallel too, and must be the very list one worker draws,
  // also where a point budget stops it, early or late, plot or not (what the workers
  // left out would otherwise change from run to run). Plot styles, by colour or by
  // name, are drawn in parallel too.
  struct Case {
    std::size_t n;
    bool plot;
    std::uint64_t budget;
    const char* table = "";
  };
  for (const Case c : {Case{511, false, 100000000}, Case{512, false, 100000000}, Case{20000, false, 100000000},
                       Case{20000, true, 100000000}, Case{20000, true, 3000}, Case{20000, false, 3000},
                       Case{20000, false, 150000}, Case{20000, false, 100000000, "grayscale.ctb"},
                       Case{20000, true, 100000000, "monochrome.stb"}}) {
    doc::Drawing d = mixed_drawing(c.n);
    RenderOptions o;
    o.point_budget = c.budget;
    if (*c.table) o.plot_style_table = std::make_shared<const doc::PlotStyleTable>(*doc::builtin_plot_style_table(c.table));
    DisplayList p = render_view(d, std::nullopt, o, c.plot);
    DisplayList s = render_view_serial(d, std::nullopt, o, c.plot);
    ASSERT_EQ(p.primitives.size(), s.primitives.size()) << c.n;
    EXPECT_TRUE(p.primitives == s.primitives) << c.n << c.table;
    EXPECT_TRUE(p.vertices == s.vertices) << c.n;
    EXPECT_TRUE(p.fill_vertices == s.fill_vertices) << c.n;
    EXPECT_TRUE(p.primitive_layers == s.primitive_layers) << c.n;
    EXPECT_TRUE(p.pending_styles == s.pending_styles) << c.n << c.table;
    ASSERT_EQ(p.glyphs.size(), s.glyphs.size()) << c.n;
    for (std::size_t i = 0; i < p.glyphs.size(); ++i) {
      EXPECT_EQ(p.glyphs[i].primitive, s.glyphs[i].primitive);
      EXPECT_EQ(p.glyphs[i].origin, s.glyphs[i].origin);
    }
    EXPECT_EQ(p.extents, s.extents);
    EXPECT_EQ(p.block_instances, s.block_instances);
    EXPECT_EQ(p.left_out, s.left_out);
  }
}

// Multiline texts in an outline face, written as glyphs (a stand-in box and a record
// each): the workers' lists, sized ahead for their texts, join to what one worker draws.
TEST(RenderView, ParallelGlyphsEqualSerial) {
  if (!text::find_font("DejaVu Sans")) GTEST_SKIP() << "DejaVu Sans is not installed";
  doc::Drawing d = doc::new_drawing();
  doc::TextStyle style;
  style.name = "Outline";
  style.font = "DejaVu Sans";
  d.text_styles.push_back(style);
  for (int i = 0; i < 1500; ++i) {
    doc::MText m;
    m.insert = {i % 40 * 70.0, i / 40 * 20.0, 0};
    m.height = 2.5;
    m.width = 60;
    m.rotation = i % 7 * 0.3;
    m.style = i % 3 == 0 ? "Standard" : "Outline";
    m.contents = "N" + std::to_string(i) + " %%c12 line\\PAVo {\\C1;red} words" + std::string(i % 5, 'x');
    (void)doc::add_entity(d, doc::Space::model(), {}, doc::EntityKind{m});
  }
  RenderOptions o;
  o.glyph_outlines = true;
  const DisplayList p = render_view(d, std::nullopt, o, true);
  const DisplayList s = render_view_serial(d, std::nullopt, o, true);
  ASSERT_GT(p.glyphs.size(), 20000u);
  EXPECT_TRUE(p.primitives == s.primitives);
  EXPECT_TRUE(p.vertices == s.vertices);
  EXPECT_TRUE(p.fill_vertices == s.fill_vertices);
  EXPECT_EQ(p.extents, s.extents);
  ASSERT_EQ(p.glyphs.size(), s.glyphs.size());
  for (std::size_t i = 0; i < p.glyphs.size(); ++i) {
    const GlyphRecord &a = p.glyphs[i], &b = s.glyphs[i];
    ASSERT_EQ(a.font_data, b.font_data) << i;
    // The merged list keeps the face of every record it took from the slices.
    ASSERT_NE(held_face(p, a.font_data), nullptr) << i;
    ASSERT_TRUE(a.origin == b.origin && a.primitive == b.primitive && a.glyph_id == b.glyph_id &&
                a.character == b.character && a.stand_in == b.stand_in && a.face_index == b.face_index)
        << i;
    for (int k = 0; k < 4; ++k) ASSERT_EQ(a.matrix[k], b.matrix[k]) << i;
  }
}

TEST(RenderView, StopFlagAndMissingLayout) {
  doc::Drawing d = mixed_drawing(2000);
  RenderOptions o;
  o.stop = std::make_shared<std::atomic<bool>>(true);
  EXPECT_TRUE(render_view(d, std::nullopt, o, false).primitives.empty());
  EXPECT_TRUE(render_view(d, "Nope", RenderOptions{}, false).primitives.empty());
}

TEST(RenderView, LayoutShowsViewportContentsClipped) {
  doc::Drawing d = every_kind_drawing();
  DisplayList l = render_view(d, "Sheet", RenderOptions{}, false);
  ASSERT_TRUE(l.sheet.has_value());
  EXPECT_GT(l.primitives.size(), 50u);
  for (Vec2 v : l.vertices) {
    EXPECT_GE(v.x, 1 - 1e-9);
    EXPECT_LE(v.x, 9 + 1e-9);
  }
}

// For vector files circles, arcs and ellipses keep their exact curve, mapped as their
// points are (here through a viewport), and every primitive its layer; a curve the
// viewport cuts is left to its points.
TEST(RenderOptions, PointSizeReference) {
  doc::Drawing d = mixed_drawing(100);
  doc::set_header_var(d.header, "PDMODE", doc::HeaderValue{std::int64_t{3}});
  doc::set_header_var(d.header, "PDSIZE", doc::HeaderValue{0.0});
  RenderOptions r = make_render_options(d, std::nullopt, {});
  EXPECT_GT(r.point_size_reference, 5);
  doc::set_header_var(d.header, "PDMODE", doc::HeaderValue{std::int64_t{1}});
  EXPECT_EQ(make_render_options(d, std::nullopt, {}).point_size_reference, 0);
  doc::set_header_var(d.header, "PDMODE", doc::HeaderValue{std::int64_t{3}});
  doc::set_header_var(d.header, "PDSIZE", doc::HeaderValue{5.0});
  EXPECT_EQ(make_render_options(d, std::nullopt, {}).point_size_reference, 0);
}

}  // namespace
}  // namespace quodra::render

#include "render/explode.h"

namespace quodra::render {
namespace {

TEST(Explode, PiecesByKind) {
  doc::Drawing d = every_kind_drawing();
  doc::Entity pl{doc::Handle{1}, doc::Common{}, doc::LwPolyline{}};
  auto& p = *pl.kind.get_if<doc::LwPolyline>();
  p.vertices = {{{0, 0}, 0.0}, {{4, 0}, 1.0}, {{4, 4}}, {{0, 4}}};
  p.closed = true;
  pl.common.xdata_mut().push_back({1000, "x"});
  auto pieces = explode_entity(d, pl);
  ASSERT_TRUE(pieces);
  ASSERT_EQ(pieces->size(), 4u);
  EXPECT_TRUE((*pieces)[1].kind.is<doc::Arc>());
  EXPECT_TRUE((*pieces)[0].common.xdata().empty());

  doc::Entity mt{doc::Handle{2}, doc::Common{}, doc::MText{}};
  mt.kind.get_if<doc::MText>()->contents = "a\\Pb\\Pc";
  mt.kind.get_if<doc::MText>()->height = 3;
  auto texts = explode_entity(d, mt);
  ASSERT_EQ(texts->size(), 3u);
  for (auto [i, below] : {std::pair<int, double>{0, 1}, {1, 8.0 / 3}, {2, 13.0 / 3}})
    EXPECT_NEAR((*texts)[i].kind.get_if<doc::Text>()->insert.y, -below * 3, 1e-9);

  doc::Entity dim;
  d.model.for_each([&](const doc::Entity& e) {
    if (e.kind.is<doc::Dimension>()) dim = e;
  });
  auto dparts = explode_entity(d, dim);
  ASSERT_TRUE(dparts);
  int lines = 0, solids = 0, mtexts = 0;
  for (const auto& e : *dparts) {
    lines += e.kind.is<doc::Line>();
    solids += e.kind.is<doc::Solid>();
    mtexts += e.kind.is<doc::MText>();
  }
  EXPECT_EQ(lines, 4);  // two extension lines, the dimension line on both sides of its text
  EXPECT_EQ(solids, 2);
  EXPECT_EQ(mtexts, 1);

  doc::Entity ins{doc::Handle{3}, doc::Common{}, doc::Insert{}};
  ins.kind.get_if<doc::Insert>()->block = "MARK";
  ins.kind.get_if<doc::Insert>()->insert = {10, 0, 0};
  auto content = explode_entity(d, ins);
  ASSERT_EQ(content->size(), 2u);
  EXPECT_EQ(content->at(0).kind.get_if<doc::Circle>()->center.x, 10);
  ins.kind.get_if<doc::Insert>()->block = "NOPE";
  EXPECT_FALSE(explode_entity(d, ins));
  EXPECT_FALSE(explode_entity(d, doc::Entity{doc::Handle{4}, doc::Common{}, doc::Circle{}}));
}

}  // namespace
}  // namespace quodra::render

#include "doc/block_definition.h"
#include "doc/extents/extents.h"

namespace quodra::render {
namespace {

// A block that holds references to itself stops at the nesting and instance limits.
TEST(DrawEntity, SelfReferencingBlockIsBounded) {
  doc::Drawing d = doc::new_drawing();
  auto blk = std::make_shared<doc::BlockDefinition>(doc::new_block_definition("SELF"));
  doc::Insert inner;
  inner.block = "SELF";
  inner.cols = 3;
  inner.col_spacing = 1;
  blk->entities.upsert({doc::Handle{0x9000}, doc::Common{}, doc::Line{{0, 0, 0}, {1, 0, 0}}});
  blk->entities.upsert({doc::Handle{0x9001}, doc::Common{}, inner});
  d.blocks["SELF"] = blk;
  (void)doc::add_entity(d, doc::Space::model(), doc::Common{}, inner);
  DisplayList l = render_view(d, std::nullopt, RenderOptions{}, false);
  EXPECT_GT(l.primitives.size(), 1000u);
  EXPECT_LE(l.block_instances, kMaxBlockInstances + 1);
}

// An array of references draws every cell of its grid, at most 10000 columns and rows
// (a count of 0 is one), however many copies that makes; its extents take in the last
// column and row it asks for. A direction without spacing draws its one place once.
TEST(DrawEntity, ArrayGridsAreDrawnWholeUpToTheirSide) {
  doc::Drawing d = doc::new_drawing();
  auto blk = std::make_shared<doc::BlockDefinition>(doc::new_block_definition("BAR"));
  blk->entities.upsert({doc::Handle{0x9000}, doc::Common{}, doc::Line{{0, 0, 0}, {1, 0, 0}}});
  d.blocks["BAR"] = blk;
  struct Case {
    std::uint32_t cols, rows;
    double col_spacing, row_spacing;
    std::uint64_t drawn, left_out;
    double max_x, max_y;
  };
  const Case cases[] = {
      {0, 4, 0, 3, 4, 0, 1, 9},
      {5, 3, 2, 0, 5, 0, 9, 0},
      {32'767, 32'767, 0, 0, 1, 0, 1, 0},
      {400, 400, 1, 1, 160'000, 0, 400, 399},
      {20'000, 1, 1, 0, 10'000, 10'000, 20'000, 0},
  };
  for (const Case& c : cases) {
    doc::Drawing one = d;
    doc::Insert ref;
    ref.block = "BAR";
    ref.cols = c.cols, ref.rows = c.rows;
    ref.col_spacing = c.col_spacing, ref.row_spacing = c.row_spacing;
    ASSERT_TRUE(doc::add_entity(one, doc::Space::model(), doc::Common{}, ref));
    const DisplayList l = render_view(one, std::nullopt, RenderOptions{}, false);
    EXPECT_EQ(l.primitives.size(), c.drawn) << c.cols << "x" << c.rows;
    EXPECT_EQ(l.left_out.cut_arrays, c.left_out != 0 ? 1u : 0u) << c.cols << "x" << c.rows;
    EXPECT_EQ(l.left_out.array_copies, c.left_out) << c.cols << "x" << c.rows;
    EXPECT_EQ(l.left_out.cut_instances, 0u) << c.cols << "x" << c.rows;
    geom::Extents e;
    one.model.for_each([&](const doc::Entity& x) { e = doc::entity_extents(one, x); });
    EXPECT_DOUBLE_EQ(e.max.x, c.max_x) << c.cols << "x" << c.rows;
    EXPECT_DOUBLE_EQ(e.max.y, c.max_y) << c.cols << "x" << c.rows;
  }
}

// An array inside an array draws its copies in every copy of the outer one; only the
// render's limit of instances and entities stops them.
TEST(DrawEntity, NestedArraysDrawEveryCopy) {
  doc::Drawing d = doc::new_drawing();
  auto dot = std::make_shared<doc::BlockDefinition>(doc::new_block_definition("DOT"));
  dot->entities.upsert({doc::Handle{0x9000}, doc::Common{}, doc::Circle{{0, 0, 0}, 1}});
  d.blocks["DOT"] = dot;
  doc::Insert inner;
  inner.block = "DOT";
  inner.cols = inner.rows = 100;
  inner.col_spacing = inner.row_spacing = 3;
  auto grid = std::make_shared<doc::BlockDefinition>(doc::new_block_definition("GRID"));
  grid->entities.upsert({doc::Handle{0x9001}, doc::Common{}, inner});
  d.blocks["GRID"] = grid;
  doc::Insert outer;
  outer.block = "GRID";
  outer.cols = outer.rows = 4;
  outer.col_spacing = outer.row_spacing = 300;
  ASSERT_TRUE(doc::add_entity(d, doc::Space::model(), doc::Common{}, outer));
  const DisplayList l = render_view(d, std::nullopt, RenderOptions{}, false);
  EXPECT_EQ(l.primitives.size(), 160'000u);
  EXPECT_EQ(l.left_out, LeftOut{});
}

// A text draws its first characters only, the box and the picture of those; the
// characters after them are counted. Characters, not bytes: "é" takes two.
TEST(DrawEntity, OneTextDrawsAtMostItsBudgetOfCharacters) {
  const std::size_t n = text::kMaxTextCharacters;
  auto repeat = [](std::string_view piece, std::size_t times) {
    std::string s;
    for (std::size_t i = 0; i < times; ++i) s += piece;
    return s;
  };
  struct Case {
    const char* what;
    std::string value, drawn;
    LeftOut left_out;
  };
  const Case cases[] = {
      {"text at the budget", repeat("ab", n / 2), repeat("ab", n / 2), {}},
      {"text past it", repeat("ab", n / 2) + "xyz", repeat("ab", n / 2), {.long_texts = 1, .text_characters = 3}},
      {"two-byte characters", repeat("\xC3\xA9", n + 7), repeat("\xC3\xA9", n), {.long_texts = 1, .text_characters = 7}},
  };
  auto render = [](const std::string& value, bool multiline) {
    doc::Drawing d = doc::new_drawing();
    if (multiline) {
      doc::MText m;
      m.contents = value;
      m.width = 1e9;
      (void)doc::add_entity(d, doc::Space::model(), doc::Common{}, m);
    } else {
      doc::Text t;
      t.value = value;
      (void)doc::add_entity(d, doc::Space::model(), doc::Common{}, t);
    }
    return render_view_serial(d, std::nullopt, RenderOptions{}, false);
  };
  for (const Case& c : cases)
    for (const bool multiline : {false, true}) {
      const DisplayList l = render(c.value, multiline), drawn = render(c.drawn, multiline);
      EXPECT_EQ(l.left_out, c.left_out) << c.what << (multiline ? " (MTEXT)" : "");
      EXPECT_EQ(l.primitives.size(), drawn.primitives.size()) << c.what << (multiline ? " (MTEXT)" : "");
      EXPECT_EQ(l.vertices, drawn.vertices) << c.what << (multiline ? " (MTEXT)" : "");
    }
}

// What a render left out is told in one sentence for each limit, in the singular where
// one thing was left out.
TEST(RenderView, LeftOutNotices) {
  EXPECT_TRUE(left_out_notices(LeftOut{}).empty());
  EXPECT_EQ(left_out_notices(LeftOut{.cut_arrays = 1, .array_copies = 1, .long_texts = 2, .text_characters = 30}),
            (std::vector<std::string>{"1 array reference has more than 10000 columns or rows; 1 copy is not drawn",
                                      "2 texts have more than 100000 characters; 30 characters are not drawn"}));
  EXPECT_EQ(left_out_notices(LeftOut{.heavy_texts = 1, .text_glyphs = 20, .cut_instances = 2, .instance_entities = 1}),
            (std::vector<std::string>{
                "1 text has more than 8000000 outline points; 20 glyphs are not drawn",
                "2 block instances go past the 2000000 block instances and entities one picture draws; 1 entity is "
                "not drawn"}));
  EXPECT_EQ(left_out_notices(LeftOut{.past_point_budget = 1, .point_budget = 100}),
            (std::vector<std::string>{"1 entity goes past the 100 points one picture draws; it is not drawn"}));
}

// The entities a spent point budget leaves out are told, drawn on the parallel road
// exports take or on one worker, and a line on a layer that does not plot is not among
// them.
TEST(RenderView, PointBudgetLeftOutIsTold) {
  doc::Drawing d = doc::new_drawing();
  doc::Layer off;
  off.name = "OFF";
  off.plot = false;
  d.layers.push_back(off);
  for (int i = 0; i < 600; ++i) {
    doc::Common c;
    if (i == 599) c.layer = "OFF";
    (void)doc::add_entity(d, doc::Space::model(), c, doc::Line{{0, double(i), 0}, {1, double(i), 0}});
  }
  RenderOptions o;
  o.point_budget = 100;
  o.unplotted_layers = false;
  for (const bool plot : {false, true}) {
    LeftOut total;
    std::size_t drawn = 0;
    {
      LeftOutWatch watch;
      for (const DisplayList& part : render_view_parts(d, std::nullopt, o, plot)) drawn += part.primitives.size();
      total = watch.total();
    }
    EXPECT_EQ(drawn, 51u) << plot;
    EXPECT_EQ(left_out_notices(total),
              (std::vector<std::string>{"548 entities go past the 100 points one picture draws; they are not drawn"}))
        << plot;
    EXPECT_EQ(render_view_serial(d, std::nullopt, o, plot).left_out, total) << plot;
  }
}

// The limit of instances and the entities inside them holds for the whole render: the
// parallel workers together draw what one worker would, not the limit each.
TEST(DrawEntity, InstanceLimitIsSharedByParallelWorkers) {
  doc::Drawing d = doc::new_drawing();
  auto blk = std::make_shared<doc::BlockDefinition>(doc::new_block_definition("ROW"));
  for (std::uint64_t i = 0; i < 1000; ++i)
    blk->entities.upsert({doc::Handle{0x10000 + i}, doc::Common{}, doc::Line{{double(i), 0, 0}, {double(i), 1, 0}}});
  d.blocks["ROW"] = blk;
  for (int i = 0; i < 3000; ++i) {
    doc::Insert ref;
    ref.block = "ROW";
    ref.insert = {0, 2.0 * i, 0};
    (void)doc::add_entity(d, doc::Space::model(), doc::Common{}, ref);
  }
  const DisplayList parallel = render_view(d, std::nullopt, RenderOptions{}, false);
  const DisplayList serial = render_view_serial(d, std::nullopt, RenderOptions{}, false);
  EXPECT_LT(serial.primitives.size(), kMaxBlockInstances);
  EXPECT_GT(serial.primitives.size(), kMaxBlockInstances - 2000);
  EXPECT_TRUE(parallel.primitives == serial.primitives);
  // What the limit left out is told alike: the instance it cut and the 1001 after it,
  // with every line they hold that was not drawn.
  EXPECT_EQ(serial.left_out.cut_instances, 1002u);
  EXPECT_EQ(serial.left_out.instance_entities, 3'000'000u - serial.primitives.size());
  EXPECT_EQ(parallel.left_out, serial.left_out);
  // Plot output stops at the limit exactly where one worker stops.
  EXPECT_TRUE(render_view(d, std::nullopt, RenderOptions{}, true).primitives ==
              render_view_serial(d, std::nullopt, RenderOptions{}, true).primitives);
}

}  // namespace
}  // namespace quodra::render

namespace quodra::render {
namespace {

TEST(DrawEntity, AnnotativeTextFollowsTheCurrentScale) {
  doc::Drawing d = doc::new_drawing();
  doc::Entity t{doc::Handle{1}, doc::Common{}, doc::Text{}};
  t.kind.get_if<doc::Text>()->value = "A";
  t.common.anno_scales_mut().push_back({"1:2", 1, 2});
  auto height_of = [&](const doc::Drawing& dr) {
    RenderContext ctx = fresh();
    render_entity(ctx, top_level_draw_state(dr, 1), t);
    return ctx.list.extents.is_empty() ? 0.0 : ctx.list.extents.max.y - ctx.list.extents.min.y;
  };
  doc::set_header_var(d.header, "CANNOSCALE", doc::HeaderValue{std::string("1:1")});
  const double other_scale = height_of(d);  // shown at its first scale (ANNOALLVISIBLE on)
  doc::set_header_var(d.header, "CANNOSCALE", doc::HeaderValue{std::string("1:2")});
  EXPECT_NEAR(height_of(d), other_scale, 1e-9);
  t.common.set_anno_scales({});
  const double plain = height_of(d);
  EXPECT_NEAR(other_scale, 2 * plain, 1e-9);
  t.common.anno_scales_mut().push_back({"1:2", 1, 2});
  doc::set_header_var(d.header, "CANNOSCALE", doc::HeaderValue{std::string("1:1")});
  doc::set_header_var(d.header, "ANNOALLVISIBLE", doc::HeaderValue{std::int64_t{0}});
  EXPECT_EQ(height_of(d), 0.0);
}

// A text marked to follow the paper's orientation draws unturned, where its box and its
// pick margins are measured; without the mark it turns.
TEST(DrawEntity, PaperOrientedTextDrawsUnturned) {
  doc::Drawing d = doc::new_drawing();
  RenderOptions o;
  o.text = false;
  o.text_boxes = true;
  doc::Text text;
  text.value = "ABC";
  text.height = 2;
  text.rotation = 1.0;
  doc::MText mtext;
  mtext.contents = "ABC";
  mtext.height = 2;
  mtext.rotation = 1.0;
  for (const doc::EntityKind& kind : {doc::EntityKind(text), doc::EntityKind(mtext)}) {
    doc::Entity e{doc::Handle{1}, doc::Common{}, kind};
    auto box_of = [&](const doc::Entity& x) {
      RenderContext ctx = fresh(o);
      render_entity(ctx, top_level_draw_state(d, 1), x);
      EXPECT_EQ(ctx.list.text_boxes.size(), 1u);
      return ctx.list.text_boxes.empty() ? TextBox{} : ctx.list.text_boxes[0];
    };
    const TextBox turned = box_of(e);
    doc::Entity flat = e;
    if (auto* t = flat.kind.get_if<doc::Text>()) t->rotation = 0;
    if (auto* m = flat.kind.get_if<doc::MText>()) m->rotation = 0;
    const TextBox unturned = box_of(flat);
    EXPECT_NE(turned, unturned);
    e.common.set_xdata({{1001, "AcadAnnoPO"}, {1070, "1"}});
    EXPECT_EQ(box_of(e), unturned);
  }
}

// Each floating viewport shows annotative objects at its own scale: a text carrying
// both viewports' scales has one paper height in both, whatever the model's CANNOSCALE,
// and one that lacks a viewport's scale is left out there under ANNOALLVISIBLE 0.
TEST(RenderView, ViewportsShowAnnotationAtTheirOwnScale) {
  doc::Drawing d = doc::new_drawing();
  doc::set_header_var(d.header, "CANNOSCALE", doc::HeaderValue{std::string("1:1")});
  d.layouts.push_back(doc::DrawingLayout{});
  d.layouts.back().name = "Sheet";
  for (const double k : {50.0, 100.0}) {
    doc::Viewport vp;
    vp.center = {k == 50.0 ? 50.0 : 150.0, 50, 0};
    vp.width = vp.height = 40;
    vp.view_center = {0, 0};
    vp.view_height = 40 * k;
    vp.id = k == 50.0 ? 2 : 3;
    ASSERT_TRUE(doc::add_entity(d, doc::Space::paper("Sheet"), doc::Common{}, vp));
  }
  doc::Text text;
  text.value = "H";
  text.height = 2.5;
  doc::Common both;
  both.set_anno_scales({{"1:50", 1, 50}, {"1:100", 1, 100}});
  const doc::Handle h = *doc::add_entity(d, doc::Space::model(), both, text);
  // The paper height of the entity's strokes in the left and the right viewport.
  auto heights = [&](doc::Handle owner) {
    const DisplayList l = render_view(d, "Sheet", RenderOptions{}, false);
    std::array<Extents, 2> box;
    for (const DisplayPrimitive& p : l.primitives)
      if (p.entity == owner.value && p.kind == PrimitiveKind::Stroke)
        for (std::uint32_t i = p.first; i < p.first + p.count; ++i) box[l.vertices[i].x < 100 ? 0 : 1].add(l.vertices[i]);
    return std::array<double, 2>{box[0].is_empty() ? 0.0 : box[0].max.y - box[0].min.y,
                                 box[1].is_empty() ? 0.0 : box[1].max.y - box[1].min.y};
  };
  const auto shown = heights(h);
  EXPECT_GT(shown[0], 1.0);
  EXPECT_LE(shown[0], 2.5 + 1e-6);
  EXPECT_NEAR(shown[0], shown[1], 1e-6);

  doc::Common only_fifty;
  only_fifty.set_anno_scales({{"1:50", 1, 50}});
  const doc::Handle fifty = *doc::add_entity(d, doc::Space::model(), only_fifty, text);
  doc::set_header_var(d.header, "ANNOALLVISIBLE", doc::HeaderValue{std::int64_t{0}});
  const auto hidden_right = heights(fifty);
  EXPECT_NEAR(hidden_right[0], shown[0], 1e-6);
  EXPECT_EQ(hidden_right[1], 0.0);
  // With every scale visible it shows on the right at its own scale: half the height.
  doc::set_header_var(d.header, "ANNOALLVISIBLE", doc::HeaderValue{std::int64_t{1}});
  EXPECT_NEAR(heights(fifty)[1], shown[0] / 2, 1e-6);
}

}  // namespace
}  // namespace quodra::render
