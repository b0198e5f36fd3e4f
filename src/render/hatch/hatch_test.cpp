// Hatches: boundary cleaning and island styles, pattern lines and dashes, and drawing
// with the fill choice, the density test, the view window and the block-content cache.
#include <gtest/gtest.h>

#include <cmath>

#include "doc/block_definition.h"
#include "doc/drawing_lookup.h"
#include "doc/hatch_pattern.h"
#include "doc/header_vars.h"
#include "render/entity_style.h"
#include "render/hatch/hatch_draw.h"
#include "render/hatch/hatch_pattern_lines.h"
#include "render/hatch/hatch_prepare.h"
#include "render/render_context_for_tests.h"
#include "render/render_entity.h"

namespace quodra::render {
namespace {

using geom::Vec2;

Polygon square(double x0, double y0, double side) { return {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}}; }

doc::HatchLoop loop_of(const Polygon& p) {
  doc::HatchLoop l;
  for (Vec2 q : p) l.vertices.push_back({q});
  return l;
}

doc::Hatch patterned(const Polygon& boundary, std::vector<doc::PatternLine> lines = {}) {
  doc::Hatch h;
  h.solid = false;
  h.pattern = "ANSI31";
  h.loops = {loop_of(boundary)};
  h.pattern_lines = std::move(lines);
  return h;
}

TEST(HatchLoops, DuplicatesAndIslandStyles) {
  Polygon a = square(0, 0, 10);
  Polygon twin{a[2], a[1], a[0], a[3]};  // another start, the other direction
  EXPECT_EQ(clean_hatch_loops({a, twin}, 0).size(), 1u);
  EXPECT_EQ(clean_hatch_loops({a, square(2e-4, 0, 10)}, 0).size(), 2u);
  EXPECT_TRUE(clean_hatch_loops({{{0, 0}, {1, 1}}}, 0).empty());

  const std::vector<Polygon> nested{square(0, 0, 10), square(2, 2, 6), square(4, 4, 2)};
  struct Case { std::uint8_t style; std::size_t kept; };
  for (Case c : {Case{0, 3}, {1, 2}, {2, 1}, {7, 3}})
    EXPECT_EQ(clean_hatch_loops(nested, c.style).size(), c.kept) << int(c.style);

  // A polygon of edges shorter than 1e-12 has no test point and always stays.
  Polygon speck{{5, 5}, {5 + 1e-13, 5}, {5, 5 + 1e-13}};
  EXPECT_EQ(clean_hatch_loops({square(0, 0, 10), speck}, 2).size(), 2u);
}

// A solid fill is the scan-line filler's: even-odd over the cleaned loops, one
// trapezoid (two triangles) per pair of edges in each band, and its points charged to
// a cached record's budget. A triangle is one band, its second triangle flat at the apex.
TEST(HatchLoops, FillTrianglesAreTheBandsOfTheLoops) {
  struct Case {
    std::vector<Polygon> loops;
    std::size_t points;
    double area;
  };
  const Case cases[] = {
      {{{{0, 0}, {2, 0}, {1, 1}}}, 6, 1.0},
      {{square(0, 0, 10), square(3, 3, 4)}, 24, 84.0},   // a frame: 1 + 2 + 1 trapezoids
      {{square(0, 0, 10), square(5, 5, 10)}, 24, 150.0},  // overlapping squares: the overlap stays empty
  };
  for (const Case& c : cases) {
    doc::Hatch h;
    for (const Polygon& p : c.loops) h.loops.push_back(loop_of(p));
    PreparedHatch r = prepare_hatch(h, flatten_hatch_loops(h.loops, 0.01));
    r.budget = std::make_shared<std::uint64_t>(5);
    const std::vector<Vec2>& tris = hatch_fill_triangles(r);
    EXPECT_EQ(tris.size(), c.points) << c.area;
    double area = 0;
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3)
      area += std::abs(geom::cross(tris[i + 1] - tris[i], tris[i + 2] - tris[i])) / 2;
    EXPECT_NEAR(area, c.area, 1e-9);
    EXPECT_EQ(*r.budget, 5 + 2 * c.points) << c.area;
  }
}

TEST(HatchLoops, IslandWorkLimit) {
  // Concentric squares: with 2,000 of them (16,000,000 work) the outer style applies,
  // with 3,000 (36,000,000) it is skipped and every loop stays.
  auto rings = [](int n) {
    std::vector<Polygon> out;
    for (int i = 0; i < n; ++i) out.push_back(square(i, i, 2.0 * (n - i)));
    return out;
  };
  EXPECT_EQ(clean_hatch_loops(rings(2000), 1).size(), 2u);
  EXPECT_EQ(clean_hatch_loops(rings(3000), 1).size(), 3000u);
}

TEST(HatchPatternLines, WhichLinesApply) {
  doc::Drawing d = doc::new_drawing();
  doc::Hatch unknown = patterned(square(0, 0, 1));
  unknown.pattern = "NO-SUCH";
  PreparedHatch r = prepare_hatch(unknown, {square(0, 0, 1)});
  const auto ansi31 = resolve_hatch_pattern_lines(d, r);
  ASSERT_FALSE(ansi31.empty());
  EXPECT_EQ(ansi31, doc::standard_hatch_pattern("ansi31")->lines);

  doc::set_header_var(d.header, "MEASUREMENT", doc::HeaderValue{std::int64_t{1}});
  const auto metric = resolve_hatch_pattern_lines(d, r);
  EXPECT_NEAR(metric[0].delta.y, ansi31[0].delta.y * 25.4, 1e-12);

  std::vector<doc::PatternLine> many(1500, doc::PatternLine{0, {0, 0}, {0, 1}, {}});
  PreparedHatch own = prepare_hatch(patterned(square(0, 0, 1), many), {square(0, 0, 1)});
  EXPECT_EQ(resolve_hatch_pattern_lines(d, own).size(), 1024u);

  const doc::PatternLine gaps{0, {0, 0}, {0, 1}, {-1, -2}}, flat{0, {0, 0}, {0, 0}, {}};
  EXPECT_FALSE(hatch_pattern_family(r, gaps, 1));
  EXPECT_FALSE(hatch_pattern_family(r, flat, 1));
  EXPECT_FALSE(hatch_pattern_family(r, doc::PatternLine{0, {0, 0}, {0, 1}, {}}, 1e-10));
}

TEST(HatchPatternLines, CrossingsDashesAndLimits) {
  // An edge along the line v = 0 gives no crossing; an edge with one end on it crosses
  // only when its other end lies above.
  EXPECT_TRUE(scanline_crossings({{{0, 0}, {4, 0}, {4, -1}, {0, -1}}}, 0).empty());
  EXPECT_EQ(scanline_crossings({square(0, 0, 4)}, 0), (std::vector<double>{0, 4}));

  PreparedHatch r = prepare_hatch(patterned(square(0, 0, 10)), {square(0, 0, 10)});
  std::uint64_t budget = kHatchDashBudget;
  std::vector<HatchPiece> out;
  auto dotted = hatch_pattern_family(r, {0, {0, 0}, {0, 20}, {1, 0, -1}}, 1);
  family_segments(*dotted, r.fill_polygons, 0, std::nullopt, nullptr, out, budget);
  std::size_t dashes = 0, dots = 0;
  for (const auto& p : out) {
    if (p.size() == 2) {
      ++dashes;
      EXPECT_NEAR(geom::length(p[1] - p[0]), 1, 1e-9);
    } else {
      ++dots;
    }
  }
  EXPECT_EQ(dashes, 5u);
  EXPECT_EQ(dots, 5u);

  // A period of 0.8 under half a pixel of 0.5 draws continuous lines.
  auto fine = hatch_pattern_family(r, {0, {0, 0}, {0, 20}, {0.4, -0.4}}, 1);
  out.clear();
  family_segments(*fine, r.fill_polygons, 0.5, std::nullopt, nullptr, out, budget);
  EXPECT_EQ(out.size(), 1u);
  out.clear();
  family_segments(*fine, r.fill_polygons, 0, std::nullopt, nullptr, out, budget);
  EXPECT_GT(out.size(), 10u);

  // 100,000 visits per stretch: (0.001, -0.001) over 1,000 units gives 50,000 dashes.
  PatternFamily tiny{{0.001, -0.001}, {0, 0}, 0, {0, 1}, 1, 0};
  out.clear();
  budget = kHatchDashBudget;
  dash_interval(tiny, 0, 1000, 0, 0, 0.002, out, budget);
  ASSERT_EQ(out.size(), 50000u);
  EXPECT_NEAR(out.back()[1].x, 99.999, 1e-6);  // the last gap closes the 100th unit

  // 30,000 spacings tall: nothing without a window, the visible tenth with one.
  const Polygon tall = square(0, 0, 30000);
  PreparedHatch big = prepare_hatch(patterned(tall), {tall});
  auto unit = hatch_pattern_family(big, {0, {0, 0}, {0, 1}, {}}, 1);
  out.clear();
  family_segments(*unit, big.fill_polygons, 0, std::nullopt, nullptr, out, budget);
  EXPECT_TRUE(out.empty());
  family_segments(*unit, big.fill_polygons, 0, Rect{0, 0, 30000, 3000}, nullptr, out, budget);
  EXPECT_EQ(out.size(), 3001u);
}

TEST(HatchPatternLines, ScansGiveTheSamePieces) {
  Polygon ring = square(0, 0, 10);
  doc::Hatch h = patterned(ring, {{30, {0.3, 0}, {0.2, 0.7}, {1.5, -0.5, 0, -0.5}}, {120, {0, 0}, {0, 1.3}, {}}});
  h.loops.push_back(loop_of(square(3, 3, 4)));
  PreparedHatch r = prepare_hatch(h, flatten_hatch_loops(h.loops, 0.01));
  r.budget = std::make_shared<std::uint64_t>(0);
  const auto scans = build_family_scans(r, h.pattern_lines, 1, nullptr);
  ASSERT_EQ(scans.size(), 2u);
  EXPECT_GT(*r.budget, 0u);
  for (std::size_t i = 0; i < 2; ++i) {
    ASSERT_TRUE(scans[i]);
    auto f = hatch_pattern_family(r, h.pattern_lines[i], 1);
    std::vector<HatchPiece> direct, cached;
    std::uint64_t b1 = kHatchDashBudget, b2 = kHatchDashBudget;
    family_segments(*f, r.fill_polygons, 0, std::nullopt, nullptr, direct, b1);
    family_segments(*f, r.fill_polygons, 0, std::nullopt, nullptr, cached, b2, &*scans[i]);
    EXPECT_FALSE(direct.empty());
    EXPECT_EQ(direct, cached);
  }
}

TEST(HatchDraw, FillPatternAndDensity) {
  doc::Drawing d = doc::new_drawing();
  const Polygon box = square(0, 0, 10);
  struct Case {
    const char* name;
    doc::Hatch hatch;
    bool fills;
    double pixel;
    std::size_t fills_out, strokes_min, strokes_max;
  };
  doc::Hatch lower = patterned(box);
  lower.pattern = "solid";
  doc::Hatch with_bg = patterned(box);
  with_bg.background = doc::Color::index(2);
  doc::Hatch solid = patterned(box);
  solid.solid = true;
  const Case cases[] = {
      {"a lower-case SOLID name fills", lower, true, 0, 1, 0, 0},
      {"a solid hatch with fills off draws nothing", solid, false, 0, 0, 0, 0},
      {"pattern lines over the background", with_bg, true, 0, 1, 5, 1000},
      {"fills off: pattern lines without background", with_bg, false, 0, 0, 5, 1000},
      {"ANSI31 closer than half a pixel fills", patterned(box), true, 10, 1, 0, 0},
      {"the same with fills off stays lines", patterned(box), false, 10, 0, 5, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenderOptions o;
    o.fills = c.fills;
    o.pixel_size = c.pixel;
    RenderContext ctx = fresh(o);
    doc::Entity e{doc::Handle{5}, doc::Common{}, c.hatch};
    draw_hatch(ctx, top_level_draw_state(d, 5), e, c.hatch, {}, 0, 0.01);
    EXPECT_EQ(count(ctx, PrimitiveKind::Fill), c.fills_out);
    EXPECT_GE(count(ctx, PrimitiveKind::Stroke), c.strokes_min);
    EXPECT_LE(count(ctx, PrimitiveKind::Stroke), c.strokes_max);
  }

  // Two dashed families half ink, lines 3 pixels apart: coverage 2 × 0.5 / 3 < 2.
  const std::vector<doc::PatternLine> sparse{{0, {0, 0}, {0, 3}, {1, -1}}, {90, {0, 0}, {0, 3}, {1, -1}}};
  EXPECT_FALSE(hatch_is_dense(sparse, 1, 0.5));
  EXPECT_TRUE(hatch_is_dense({{0, {0, 0}, {0, 0.5}, {}}}, 1, 0.6));
}

TEST(HatchDraw, WindowAndInheritedLayer) {
  doc::Drawing d = doc::new_drawing();
  d.layers.push_back(doc::new_layer("Walls"));
  d.layers.back().color = doc::Color::index(3);
  doc::Hatch h = patterned(square(0, 0, 10));
  h.background = doc::Color::by_layer();
  RenderOptions o;
  o.window = Rect{100, 100, 200, 200};  // far from the hatch
  RenderContext ctx = fresh(o);
  DrawState ds = top_level_draw_state(d, 1);
  ds.depth = 1;
  ds.inherited_layer = "Walls";
  doc::Entity e{doc::Handle{1}, doc::Common{}, h};  // on layer "0"
  draw_hatch(ctx, ds, e, h, {}, 0, 0.01);
  ASSERT_EQ(ctx.list.primitives.size(), 1u);
  EXPECT_EQ(ctx.list.primitives[0].kind, PrimitiveKind::Fill);
  EXPECT_EQ(ctx.list.primitives[0].green, pack_color(doc::Color::index(3)).green);
}

TEST(HatchDraw, BlockContentIsPreparedOnce) {
  doc::Drawing d = doc::new_drawing();
  auto blk = std::make_shared<doc::BlockDefinition>(doc::new_block_definition("H"));
  doc::Hatch h = patterned(square(0, 0, 10));
  h.loops[0].vertices[0].bulge = 0.4;  // an arc: each tolerance flattens differently
  blk->entities.upsert({doc::Handle{0x100}, doc::Common{}, h});
  d.blocks["H"] = blk;
  RenderContext ctx = fresh();
  for (int i = 0; i < 100; ++i) {
    doc::Insert ins;
    ins.block = "H";
    ins.insert = {20.0 * i, 0, 0};
    render_entity(ctx, top_level_draw_state(d, 1), {doc::Handle{1}, doc::Common{}, ins});
  }
  ASSERT_EQ(ctx.hatch_cache.size(), 1u);
  const auto& records = ctx.hatch_cache.begin()->second;
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]->uses, 100u);
  EXPECT_TRUE(records[0]->family_scans);

  // Five scales give five tolerances: four variants are cached, the fifth is not.
  RenderContext scaled = fresh();
  for (double s : {1.0, 2.0, 4.0, 8.0, 16.0}) {
    doc::Insert ins;
    ins.block = "H";
    ins.scale = {s, s, 1};
    render_entity(scaled, top_level_draw_state(d, 1), {doc::Handle{1}, doc::Common{}, ins});
  }
  EXPECT_EQ(scaled.hatch_cache.begin()->second.size(), kMaxHatchVariants);
}

}  // namespace
}  // namespace quodra::render
