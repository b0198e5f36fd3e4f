// Tests of hit geometry, picking and area selection: distances by kind, the pick
// preferences, every area mode, shown layers, and indexed answers against brute force.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "doc/drawing.h"
#include "doc/extents/extents.h"
#include "doc/header_vars.h"
#include "engine/pick/area_select.h"
#include "engine/pick/candidates.h"
#include "engine/pick/hit_geometry.h"
#include "engine/pick/picking.h"
#include "engine/session/session.h"
#include "engine/session/session_picks.h"
#include "engine/spatial/shown.h"
#include "engine/testing/test_entities.h"
#include "geom/curve_geometry.h"
#include "render/explode.h"
#include "render/text_boxes.h"
#include "render/text_geometry.h"

namespace quodra::engine {
namespace {

using doc::Entity;
using doc::Handle;
using geom::Vec2;
using testing::line;
using testing::make;
using pick::FinitePointsIter;
using pick::finite_points_iter_next;
using pick::point_inside_fill;

doc::EntityKind circle(double x, double y, double r) { return doc::Circle{{x, y, 0}, r}; }
doc::EntityKind text(double x, double y, std::string s, double h = 1) {
  doc::Text t;
  t.insert = {x, y, 0};
  t.value = std::move(s);
  t.height = h;
  return t;
}

std::vector<std::uint64_t> values(const Selection& s) {
  std::vector<std::uint64_t> out;
  for (Handle h : s) out.push_back(h.value);
  return out;
}

TEST(HitGeometry, DistancesToCurves) {
  struct Case {
    Curve curve;
    Vec2 p;
    double want;
  } cases[] = {
      {geom::CircleGeom{{0, 0}, 10}, {0, 0}, 10},
      {geom::CircleGeom{{0, 0}, 10}, {13, 4}, std::sqrt(185.0) - 10},
      {InfiniteLine{{0, 0}, {1, 0}, true}, {-5, 3}, 3},  // a ray measures as its whole line
      {geom::Segment{geom::LineGeom{{2, 2}, {2, 2}}}, {5, 6}, 5},
      {PolygonCurve{{{0, 0}, {4, 0}, {4, 4}}}, {0, 4}, std::sqrt(8.0)},  // the closing edge counts
      {PointCurve{{1, 1}}, {4, 5}, 5},
  };
  for (const Case& c : cases) EXPECT_NEAR(pick::distance_to_geometry(c.curve, c.p.x, c.p.y), c.want, 1e-9);
}

TEST(HitGeometry, ChainsOfInfiniteLinesAndBulges) {
  doc::Drawing d = doc::new_drawing();
  doc::Ray ray;
  ray.base = {0, 0, 0};
  ray.dir = {1, 0, 0};
  doc::XLine xl;
  xl.base = {0, 0, 0};
  xl.dir = {1, 0, 0};
  EXPECT_EQ(pick::entity_to_polylines(d, make(1, ray), 0.1, false), (std::vector<Chain>{{{0, 0}, {1e9, 0}}}));
  EXPECT_EQ(pick::entity_to_polylines(d, make(2, xl), 0.1, false), (std::vector<Chain>{{{-1e9, 0}, {1e9, 0}}}));
  EXPECT_DOUBLE_EQ(pick::bulge_through_point({0, 0}, {1, 1}, {2, 0}), -1);
  EXPECT_DOUBLE_EQ(pick::bulge_through_point({2, 0}, {1, 1}, {0, 0}), 1);
  EXPECT_EQ(pick::bulge_through_point({0, 0}, {1, 1}, {2, 2}), 0);
}

// Pattern dashes and dots are copied from their own buffer; a range past the end of its
// buffer, or an empty one, gives an empty chain in its place.
TEST(HitGeometry, PointChainsSplitTwoBuffersByRange) {
  const std::vector<Vec2> outlines{{0, 0}, {1, 0}, {2, 0}}, patterns{{5, 5}, {6, 5}, {7, 7}};
  using pick::RangeKind;
  const std::vector<pick::PointRange> ranges{{0, 2, RangeKind::Curve},       {1, 2, RangeKind::PatternDash},
                                             {2, 1, RangeKind::PatternDot},  {2, 2, RangeKind::Outline},
                                             {3, 0, RangeKind::Marker},      {~std::size_t{0}, 2, RangeKind::Curve}};
  EXPECT_EQ(pick::point_chains(ranges, outlines, patterns),
            (std::vector<Chain>{{{0, 0}, {1, 0}}, {{6, 5}, {7, 7}}, {{7, 7}}, {}, {}, {}}));
}

// A text's chain is the rectangle of its extents, as for the other box kinds.
TEST(HitGeometry, ATextChainIsItsExtents) {
  doc::Drawing d = doc::new_drawing();
  doc::MText m;
  m.insert = {0, 0, 0};
  m.height = 1;
  m.contents = "HELLO";
  for (const Entity& e : {make(1, text(0, 0, "HELLO", 1)), make(2, m)}) {
    const geom::Extents x = render::entity_extents(d, e);
    ASSERT_FALSE(x.is_empty());
    const Chain box{{x.min.x, x.min.y}, {x.max.x, x.min.y}, {x.max.x, x.max.y}, {x.min.x, x.max.y}, {x.min.x, x.min.y}};
    EXPECT_EQ(pick::entity_to_polylines(d, e, 0.01, true), std::vector<Chain>{box});
  }
}

TEST(HitGeometry, InsideTextsMarkersAndSolidFills) {
  doc::Drawing d = doc::new_drawing();
  const Entity t = make(1, text(0, 0, "ABCDE", 2));  // inside its laid-out box, or beside it
  const double right = (*render::text_corners(d, *t.kind.get_if<doc::Text>()))[1].x;
  EXPECT_EQ(entity_pick_distance(d, t, right / 2, 1, 0.1), 0);
  EXPECT_NEAR(entity_pick_distance(d, t, right + 0.2, 1, 0.1), 0.2, 1e-9);
  doc::set_header_var(d.header, "PDSIZE", doc::HeaderValue{2.0});
  const Entity pt = make(2, doc::Point{{0, 0, 0}});
  // The default PDMODE shows a dot: the marker size does not widen it.
  EXPECT_NEAR(entity_pick_distance(d, pt, 0.9, -0.9, 0.1), std::hypot(0.9, 0.9), 1e-12);
  doc::set_header_var(d.header, "PDMODE", doc::HeaderValue{std::int64_t{3}});  // a cross of size 2
  EXPECT_EQ(entity_pick_distance(d, pt, 0.9, -0.9, 0.1), 0);
  EXPECT_NEAR(entity_pick_distance(d, pt, 1.1, 0, 0.1), 1.1, 1e-12);
  doc::Hatch h;
  h.pattern = "solid";
  h.solid = true;
  h.loops.push_back({{{{0, 0}}, {{10, 0}}, {{10, 10}}, {{0, 10}}}, true, {}});
  EXPECT_EQ(entity_pick_distance(d, make(3, h), 5, 5, 0.1), 0);
  h.solid = false;
  h.pattern = "ANSI31";
  h.pattern_lines.push_back({45, {0, 0}, {-0.5, 0.5}, {}});  // lines x − y = k, one unit apart
  EXPECT_NEAR(entity_pick_distance(d, make(3, h), 5.3, 5, 0.1), 0.3 / std::sqrt(2.0), 1e-9);
  h.pattern = "solid";  // the name alone makes it a fill: no pattern lines, only its boundary
  EXPECT_NEAR(entity_pick_distance(d, make(3, h), 5.3, 5, 0.1), 4.7, 1e-9);
  // Dashes are measured as drawn, with their gaps: a pick in a gap measures to a dash end.
  h.pattern = "DASH";
  h.pattern_lines = {{0, {0, 0.5}, {0, 1}, {1, -1}}};  // dashes x 0..1, 2..3 ... at y 0.5, 1.5 ...
  EXPECT_NEAR(entity_pick_distance(d, make(3, h), 1.5, 0.5, 0.01), 0.5, 1e-9);
  EXPECT_NEAR(entity_pick_distance(d, make(3, h), 2.5, 0.7, 0.01), 0.2, 1e-9);

  // A solid square in a block: the reference measures to the square's edges.
  auto block = std::make_shared<doc::BlockDefinition>();
  block->name = "SQ";
  block->entities.upsert(make(0x50, doc::Solid{{doc::Vec3{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}}}));
  d.blocks["SQ"] = block;
  doc::Insert ins;
  ins.block = "SQ";
  EXPECT_NEAR(entity_pick_distance(d, make(4, ins), 5, 5, 0.1), 5, 1e-9);
}

TEST(Picking, ApertureFromPickBoxAndView) {
  EXPECT_DOUBLE_EQ(pick_aperture(3, 200, 1000), 0.9);
  EXPECT_DOUBLE_EQ(pick_aperture(0, 200, 1000), 0.3);
  EXPECT_DOUBLE_EQ(pick_aperture(3, 60, 0), 3 * 60 * 1.5);
}

TEST(Picking, PreferencesAmongHits) {
  doc::Drawing d = doc::new_drawing();
  d.model.upsert(make(0x10, line(0, 0, 10, 0)));
  d.model.upsert(make(0x11, line(0, 0.1, 10, 0.1)));  // later: on top
  d.model.upsert(make(0x12, text(0, -1.2, "TEXT")));   // box y -1.2 .. -0.2
  doc::Hatch h;
  h.solid = true;
  h.loops.push_back({{{{20, -5}}, {{30, -5}}, {{30, 5}}, {{20, 5}}}, true, {}});
  d.model.upsert(make(0x13, doc::Point{{25, 0, 0}}));
  d.model.upsert(make(0x14, h));  // the fill lies above the point
  EXPECT_EQ(pick_at_point_prefer_outlines(d, std::nullopt, 5, 0.05, 0.3)->value, 0x11u);
  EXPECT_EQ(pick_at_point_prefer_outlines(d, std::nullopt, 1, -0.15, 0.3)->value, 0x11u);  // line beats text
  EXPECT_EQ(pick_at_point_prefer_outlines(d, std::nullopt, 1, -0.8, 0.3)->value, 0x12u);   // text alone
  EXPECT_EQ(pick_at_point_prefer_outlines(d, std::nullopt, 25, 0.1, 0.3)->value, 0x13u);   // marker wins
  EXPECT_EQ(pick_at_point_prefer_outlines(d, std::nullopt, 22, 0, 0.3)->value, 0x14u);
  EXPECT_FALSE(pick_at_point_prefer_outlines(d, std::nullopt, 15, 3, 0.3));
  EXPECT_FALSE(pick_at_point_prefer_outlines(d, std::string_view("nope"), 5, 0, 0.3));
}

TEST(Picking, EveryHitAtAPointWithThePreferredFirst) {
  doc::Drawing d = doc::new_drawing();
  d.model.upsert(make(0x12, text(0, -1.2, "TEXT")));  // merely near: last choice
  d.model.upsert(make(0x10, line(0, 0, 10, 0)));
  d.model.upsert(make(0x13, doc::Point{{1, 0, 0}}));
  d.model.upsert(make(0x11, line(0, 0.1, 10, 0.1)));
  EXPECT_EQ(values(entities_at_point(d, std::nullopt, {1, 0.12}, 0.3)), (std::vector<std::uint64_t>{0x13, 0x10, 0x11}));
  EXPECT_EQ(values(entities_at_point(d, std::nullopt, {2, -0.15}, 0.3)), (std::vector<std::uint64_t>{0x10, 0x12, 0x11}));
  EXPECT_TRUE(entities_at_point(d, std::nullopt, {5, 7}, 0.3).empty());

  // The hits themselves come one at a time in candidate order, each with its class.
  const std::vector<Candidate> all = space_candidates(d.model, nullptr, {{-100, -100}, {100, 100}}, true, false);
  PickCandidates walk{all};
  std::vector<std::pair<std::uint64_t, int>> hits;
  while (auto hit = pick_hits(walk, d, {2, -0.15}, 0.3)) hits.emplace_back(hit->handle.value, hit->pick_class);
  EXPECT_EQ(hits, (std::vector<std::pair<std::uint64_t, int>>{{0x12, 2}, {0x10, 1}, {0x11, 1}}));

  EXPECT_DOUBLE_EQ(entity_distance_to_point(d, make(1, circle(0, 0, 5)), {6, 0}), 1);
}

TEST(Picking, ABlockReferenceIsHitAtTheOutlineOfItsExtents) {
  doc::Drawing d = doc::new_drawing();
  auto block = std::make_shared<doc::BlockDefinition>();
  block->name = "DIAG";
  block->entities.upsert(make(0x50, line(0, 0, 100, 100)));
  d.blocks["DIAG"] = block;
  doc::Insert ins;
  ins.block = "DIAG";
  d.model.upsert(make(0x60, ins));
  EXPECT_EQ(hit_test_point(d, std::nullopt, 100, 20, 0.5)->value, 0x60u);  // nothing drawn there
  EXPECT_FALSE(hit_test_point(d, std::nullopt, 70, 20, 0.5));
}

// Inside a filled shape a block draws, the reference is hit however far the nearest
// stroke is; through nested, turned and scaled references alike.
TEST(Picking, ABlockReferenceIsHitInsideTheFillsItDraws) {
  doc::Drawing d = doc::new_drawing();
  auto tri = std::make_shared<doc::BlockDefinition>();
  tri->name = "TRI";
  tri->entities.upsert(make(0x50, doc::Solid{{doc::Vec3{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 10, 0}}}));
  d.blocks["TRI"] = tri;
  auto outer = std::make_shared<doc::BlockDefinition>();
  outer->name = "OUTER";
  doc::Insert inner;
  inner.block = "TRI";
  outer->entities.upsert(make(0x51, inner));
  d.blocks["OUTER"] = outer;
  doc::Insert ins;
  ins.block = "OUTER";
  ins.insert = {100, 0, 0};
  ins.rotation = geom::kPi / 2;
  ins.scale = {2, 2, 1};  // block (x, y) lands at (100 − 2y, 2x)
  d.model.upsert(make(0x60, ins));
  EXPECT_EQ(hit_test_point(d, std::nullopt, 96, 4, 0.5)->value, 0x60u);  // block (2, 2): inside the solid
  EXPECT_FALSE(hit_test_point(d, std::nullopt, 84, 16, 0.5));             // block (8, 8): beside it
}

TEST(Picking, HiddenLayersAreNotPickedButLockedOnesAre) {
  doc::Drawing d = doc::new_drawing();
  d.layers.push_back(doc::Layer{.name = "Off", .on = false});
  d.layers.push_back(doc::Layer{.name = "Locked", .locked = true});
  d.model.upsert(make(0x10, line(0, 0, 10, 0), "off"));
  d.model.upsert(make(0x11, line(0, 5, 10, 5), "LOCKED"));
  EXPECT_FALSE(hit_test_point(d, std::nullopt, 5, 0, 0.5));
  EXPECT_EQ(hit_test_point(d, std::nullopt, 5, 5, 0.5)->value, 0x11u);
  EXPECT_TRUE(select_entities_in_box(d, std::nullopt, {{-1, -1}, {11, 1}}, true).empty());
}

TEST(Picking, SessionPickHonoursTheHintAndTheView) {
  Session s;
  doc::Drawing d = doc::new_drawing();
  d.model.upsert(make(0x10, line(0, 0, 10, 0)));
  d.model.upsert(make(0x20, line(0, 3, 10, 3)));
  s.documents.push_back(new_document_slot(std::make_shared<doc::Drawing>(std::move(d)), "a", std::nullopt));
  s.current = 0;
  s.canvas_height = 100;
  s.settings.pickbox = 3;  // view height 10: aperture 0.45
  EXPECT_EQ(pick_entity_at_point(s, 5, 0.4).handle->value, 0x10u);
  EXPECT_FALSE(pick_entity_at_point(s, 5, 0.5).handle);
  const PickHint hint{Handle{0x20}, {5, 0.1}};
  EXPECT_EQ(pick_entity_at_point(s, 5, 0.1, hint).handle->value, 0x20u);  // no distance test
  EXPECT_EQ(pick_entity_at_point(s, 5, 0.2, hint).handle->value, 0x10u);  // another point: a real pick
  EXPECT_EQ(pick_object_at_point(s, 5, 2.8)->value, 0x20u);
  Session none;
  EXPECT_TRUE(pick_entity_at_point(none, 0, 0).no_document);
}

TEST(AreaSelection, WindowCrossingAndGestures) {
  doc::Drawing d = doc::new_drawing();
  d.model.upsert(make(1, circle(5, 5, 4)));
  d.model.upsert(make(2, circle(5, 5, 6)));
  d.model.upsert(make(3, circle(5, 5, 30)));  // encloses the window, touches nothing
  const geom::Extents box{{0, 0}, {10, 10}};
  EXPECT_EQ(values(select_entities_in_box(d, std::nullopt, box, false)), (std::vector<std::uint64_t>{1}));
  EXPECT_EQ(values(select_entities_in_box(d, std::nullopt, box, true)), (std::vector<std::uint64_t>{1, 2}));
  // Dragged right to left: crossing; left to right: window.
  EXPECT_EQ(values(*select_by_gesture({{{10, 10}, {0, 0}}, 5}, d, std::nullopt, 0)), (std::vector<std::uint64_t>{1, 2}));
  EXPECT_EQ(values(*select_by_gesture({{{0, 0}, {10, 10}}, 5}, d, std::nullopt, 0)), (std::vector<std::uint64_t>{1}));
  EXPECT_FALSE(select_by_gesture({{{0, 0}}, 0}, d, std::nullopt, 0));
  EXPECT_FALSE(select_by_gesture({{{0, 0}, {1, 1}}, 3}, d, std::nullopt, 0));
  EXPECT_FALSE(select_by_gesture({{{0, 0}, {1, 1}}, 6}, d, std::nullopt, 0));
}

// A crossing window drawn wholly inside a filled 2D solid meets none of its sides, yet
// selects it; the same window over a hatch, or over the solid's empty corner, does not.
TEST(AreaSelection, CrossingInsideAFilledSolidSelectsIt) {
  doc::Drawing d = doc::new_drawing();
  const doc::Entity tri = make(0x10, doc::Solid{{doc::Vec3{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 10, 0}}});
  d.model.upsert(tri);
  doc::Hatch h;
  h.solid = true;
  h.loops.push_back({{{{20, 0}}, {{30, 0}}, {{20, 10}}}, true, {}});
  d.model.upsert(make(0x11, h));
  EXPECT_EQ(values(select_entities_in_box(d, std::nullopt, {{1, 1}, {3, 3}}, true)), (std::vector<std::uint64_t>{0x10}));
  EXPECT_TRUE(select_entities_in_box(d, std::nullopt, {{6, 6}, {8, 8}}, true).empty());
  EXPECT_TRUE(select_entities_in_box(d, std::nullopt, {{21, 1}, {23, 3}}, true).empty());
  // A turned window counts by its own corners, not by its box.
  const geom::Extents box{{1, 1}, {8, 8}};
  EXPECT_TRUE(window_inside_filled_solid(tri, box, {Vec2{1, 1}, {8, 1}, {1, 8}, {1.5, 1.5}}, d));
  EXPECT_FALSE(window_inside_filled_solid(tri, box, {Vec2{1, 1}, {8, 1}, {8, 8}, {1, 8}}, d));
  d.layers.push_back(doc::Layer{.name = "Off", .on = false});
  EXPECT_FALSE(window_inside_filled_solid(make(0x12, tri.kind, "Off"), {{1, 1}, {3, 3}},
                                          {Vec2{1, 1}, {3, 1}, {3, 3}, {1, 3}}, d));
}

TEST(AreaSelection, CrossingInsideABlockReferenceSelectsIt) {
  doc::Drawing d = doc::new_drawing();
  auto block = std::make_shared<doc::BlockDefinition>();
  block->name = "SQ";
  block->entities.upsert(make(0x50, line(0, 0, 100, 0)));
  block->entities.upsert(make(0x51, line(100, 0, 100, 100)));
  block->entities.upsert(make(0x52, line(100, 100, 0, 100)));
  block->entities.upsert(make(0x53, line(0, 100, 0, 0)));
  d.blocks["SQ"] = block;
  doc::Insert ins;
  ins.block = "SQ";
  d.model.upsert(make(0x60, ins));
  doc::LwPolyline pl;
  pl.closed = true;
  pl.vertices = {{{0, 0}}, {{100, 0}}, {{100, 100}}, {{0, 100}}};
  d.model.upsert(make(0x61, pl));
  EXPECT_EQ(values(select_entities_in_box(d, std::nullopt, {{40, 40}, {60, 60}}, true)),
            (std::vector<std::uint64_t>{0x60}));
  EXPECT_EQ(hit_test_point(d, std::nullopt, 50, 0.1, 0.5)->value, 0x61u);
  EXPECT_FALSE(hit_test_point(d, std::nullopt, 50, 50, 0.5));
}

// Picks and crossings through block references pass over content by its pick boxes;
// they must answer exactly as a walk over everything the references draw.
TEST(Picking, ThroughBlockReferencesAsByTheirWholeContent) {
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> pos(0, 100), len(-8, 8);
  doc::Drawing d = doc::new_drawing();
  auto inner = std::make_shared<doc::BlockDefinition>();
  inner->name = "INNER";
  inner->entities.upsert(make(0x40, circle(5, 5, 3)));
  inner->entities.upsert(make(0x41, text(0, 10, "INNER LABEL", 2)));
  d.blocks["INNER"] = inner;
  auto block = std::make_shared<doc::BlockDefinition>();
  block->name = "PART";
  for (int i = 0; i < 200; ++i) {
    const double x = pos(rng), y = pos(rng);
    block->entities.upsert(make(0x100 + i, line(x, y, x + len(rng), y + len(rng))));
  }
  block->entities.upsert(make(0x300, doc::Solid{{doc::Vec3{50, 50, 0}, {60, 50, 0}, {50, 60, 0}, {50, 60, 0}}}));
  block->entities.upsert(make(0x301, text(20, 80, "A TEXT IN THE BLOCK", 3)));
  doc::Insert nested;
  nested.block = "INNER";
  nested.insert = {70, 20, 0};
  nested.scale = {2, 1.5, 1};
  nested.rotation = 0.4;
  block->entities.upsert(make(0x302, nested));
  d.blocks["PART"] = block;
  std::vector<Entity> refs;
  for (int i = 0; i < 4; ++i) {
    doc::Insert ins;
    ins.block = "PART";
    ins.insert = {i * 150.0, (i % 2) * 40.0, 0};
    ins.scale = {0.5 + i * 0.5, 1.0 + i * 0.25, 1};
    ins.rotation = i * 0.7;
    if (i == 3) ins.cols = 2, ins.col_spacing = 120;
    refs.push_back(make(0x500 + i, ins));
  }
  std::uniform_real_distribution<double> px(-150, 700), py(-150, 250);
  int hits = 0, crossings = 0;
  for (int q = 0; q < 400; ++q) {
    const Vec2 p{px(rng), py(rng)};
    const double ap = q % 2 ? 0.5 : 4;
    for (const Entity& r : refs) {
      bool whole = pick::point_inside_fill(d, r, p, ap / 4);
      for (const Chain& c : pick::entity_to_polylines(d, r, ap / 4, true))
        for (std::size_t i = 0; i + 1 < c.size() && !whole; ++i) whole = geom::segment_distance(c[i], c[i + 1], p) <= ap;
      EXPECT_EQ(pick_close_test(d, r, p, ap), whole) << q << " " << r.handle.value;
      hits += whole;
    }
  }
  for (const Entity& r : refs) d.model.upsert(r);
  for (int q = 0; q < 100; ++q) {
    const double x = px(rng), y = py(rng), w = std::fabs(len(rng)) + 0.5;
    const geom::Extents box{{x, y}, {x + w, y + w}};
    std::vector<std::uint64_t> want;
    for (const Entity& r : refs) {
      bool meets = false;
      const auto in = [&](Vec2 p) { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + w; };
      const Vec2 corners[4] = {{x, y}, {x + w, y}, {x + w, y + w}, {x, y + w}};
      for (const Chain& c : pick::entity_to_polylines(d, r, std::max(w, 1e-9) / 1000, true))
        for (std::size_t i = 0; i + 1 < c.size() && !meets; ++i) {
          meets = in(c[i]) || in(c[i + 1]);
          for (int k = 0; k < 4 && !meets; ++k) meets = geom::segments_cross(c[i], c[i + 1], corners[k], corners[(k + 1) % 4]);
        }
      // A box wholly inside the reference's extents selects it too.
      const geom::Extents e = doc::entity_extents(d, r);
      meets = meets || (x >= e.min.x && x + w <= e.max.x && y >= e.min.y && y + w <= e.max.y);
      if (meets) want.push_back(r.handle.value);
    }
    crossings += !want.empty();
    EXPECT_EQ(values(select_entities_in_box(d, std::nullopt, box, true)), want) << q;
  }
  EXPECT_GT(hits, 20);  // the cases reach content, not only empty space
  EXPECT_GT(crossings, 10);
}

// A block's text is drawn in its laid-out box, which hangs below the baseline where the
// reference's extents end: picks and crossings there find the reference, with the
// spatial index and without it.
TEST(Picking, BlockTextBeyondTheReferencesExtents) {
  doc::Drawing d = doc::new_drawing();
  auto block = std::make_shared<doc::BlockDefinition>();
  block->name = "LABEL";
  block->entities.upsert(make(0x50, text(0, 0, "gjpqy", 3)));
  d.blocks["LABEL"] = block;
  doc::Insert ins;
  ins.block = "LABEL";
  ins.insert = {100, 100, 0};
  d.model.upsert(make(0x60, ins));
  const doc::EntityKind placed = text(100, 100, "gjpqy", 3);
  const auto corners = render::text_corners(d, *placed.get_if<doc::Text>());
  ASSERT_TRUE(corners);
  const double bottom = std::min((*corners)[2].y, (*corners)[3].y);
  ASSERT_LT(bottom, 99.5);  // the laid-out box reaches below the extents
  EXPECT_GE(doc::entity_extents(d, make(0x60, ins)).min.y, 100);
  const double y = (bottom + 100) / 2;
  EXPECT_EQ(hit_test_point(d, std::nullopt, 101, y, 0.1)->value, 0x60u);
  EXPECT_EQ(pick_nearest_entity(d, std::nullopt, nullptr, 101, y, 0.1, nullptr, false)->value, 0x60u);
  EXPECT_EQ(values(select_entities_in_box(d, std::nullopt, {{100.5, bottom - 0.2}, {101.5, bottom + 0.2}}, true)),
            (std::vector<std::uint64_t>{0x60}));
}

// What a block draws on a layer that is off or frozen is not there to pick, even inside
// the reference's extents.
TEST(Picking, BlockContentOnHiddenLayersIsNotPicked) {
  doc::Drawing d = doc::new_drawing();
  d.layers.push_back(doc::Layer{.name = "Off", .on = false});
  d.layers.push_back(doc::Layer{.name = "Frozen", .frozen = true});
  auto inner = std::make_shared<doc::BlockDefinition>();
  inner->name = "INNER";
  inner->entities.upsert(make(0x40, line(0, 0, 10, 0)));
  inner->entities.upsert(make(0x41, line(0, 10, 10, 10)));
  inner->entities.upsert(make(0x42, line(0, 5, 10, 5), "OFF"));
  d.blocks["INNER"] = inner;
  auto block = std::make_shared<doc::BlockDefinition>();
  block->name = "OUTER";
  doc::Insert nested;
  nested.block = "INNER";
  block->entities.upsert(make(0x50, nested));
  block->entities.upsert(make(0x51, line(0, 7, 10, 7), "frozen"));
  d.blocks["OUTER"] = block;
  doc::Insert ins;
  ins.block = "OUTER";
  d.model.upsert(make(0x60, ins));
  EXPECT_EQ(hit_test_point(d, std::nullopt, 5, 0, 0.5)->value, 0x60u);
  EXPECT_FALSE(hit_test_point(d, std::nullopt, 5, 5, 0.5));
  EXPECT_FALSE(hit_test_point(d, std::nullopt, 5, 7, 0.5));
}

// A dimension not yet given its graphics block is picked by what it draws: a pick on the
// line it measures takes the line, a pick on its dimension line the dimension.
TEST(Picking, DimensionWithoutItsBlockLeavesTheMeasuredLineToBePicked) {
  doc::Drawing d = doc::new_drawing();
  d.model.upsert(make(0x70, line(0, 0, 100, 0)));
  doc::Dimension dim;
  dim.kind = doc::DimKind{doc::DimKind::Linear{}};
  dim.p13 = {0, 0, 0};
  dim.p14 = {100, 0, 0};
  dim.defpt = {100, -20, 0};
  d.model.upsert(make(0x71, dim));
  EXPECT_EQ(hit_test_point(d, std::nullopt, 50, 0, 0.2)->value, 0x70u);
  EXPECT_EQ(hit_test_point(d, std::nullopt, 30, -20, 0.2)->value, 0x71u);
}

// A click anywhere inside a dimension's text picks the dimension, not only on the
// glyphs' strokes: made in this session (no graphics block yet) and as read back from a
// file (the block the file holds, with its text as multiline text). A click clear of
// the text and of its lines does not.
TEST(Picking, InsideADimensionsTextPicksIt) {
  doc::Drawing d = doc::new_metric_drawing();
  doc::Dimension dim;
  dim.kind = doc::DimKind{doc::DimKind::Linear{}};
  dim.style = "ISO-25";
  dim.p13 = {0, 0, 0};
  dim.p14 = {120, 0, 0};
  dim.defpt = {120, -15, 0};
  const render::DimensionBlock drawn = render::dimension_block(d, dim, "0");
  const doc::Entity* shown = nullptr;
  for (const doc::Entity& e : drawn.entities)
    if (e.kind.is<doc::MText>()) shown = &e;
  ASSERT_TRUE(shown);
  const auto corners = text_box_corners_at_scale(d, *shown);
  ASSERT_TRUE(corners);
  geom::Extents box;
  for (Vec2 c : *corners) box.add(c);
  ASSERT_GT(box.max.x - box.min.x, 4);  // "120" at 2.5 high

  auto with_block = std::make_shared<doc::BlockDefinition>();
  with_block->name = "*D1";
  std::uint64_t h = 0x200;
  for (const doc::Entity& e : drawn.entities) with_block->entities.upsert(make(h++, e.kind));
  d.blocks["*D1"] = with_block;
  doc::Dimension read_back = dim;
  read_back.block = "*D1";

  for (const doc::Dimension& kind : {dim, read_back}) {
    doc::Drawing one = d;
    one.model.upsert(make(0x80, kind));
    const double w = box.max.x - box.min.x, ht = box.max.y - box.min.y;
    for (int i = 0; i < 7; ++i)
      for (int j = 0; j < 8; ++j) {
        const double x = box.min.x + w * (0.1 + 0.8 * i / 6), y = box.min.y + ht * (0.1 + 0.8 * j / 7);
        const auto hit = hit_test_point(one, std::nullopt, x, y, 0.05);
        EXPECT_TRUE(hit && hit->value == 0x80u) << (kind.block ? "read back" : "new") << " at " << x << ", " << y;
      }
    EXPECT_FALSE(hit_test_point(one, std::nullopt, (box.min.x + box.max.x) / 2, box.max.y + 3, 0.05));
  }
}

// The walk over text geometry: outer lists, then loops, every point with a coordinate
// that is not finite passed over, and nothing once all is walked.
TEST(HitGeometry, FinitePointsWalkOuterListsThenLoops) {
  const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
  render::TextGeometry g;
  g.outer = {{{0, 0}, {nan, 1}}, {}, {{1, inf}, {1, 1}}};
  g.loops = {{{{inf, 0}, {2, 2}}}, {}, {{}, {{3, 3}}}};
  FinitePointsIter it{&g};
  std::vector<Vec2> seen;
  while (auto p = finite_points_iter_next(it)) seen.push_back(*p);
  EXPECT_EQ(seen, (std::vector<Vec2>{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
  EXPECT_FALSE(finite_points_iter_next(it));
  render::TextGeometry none;
  FinitePointsIter empty{&none};
  EXPECT_FALSE(finite_points_iter_next(empty));
}

// Inside a dimension's block, a single-line text counts by its extents (a slanted text
// fills the whole upright box around it); a multiline text and a multileader's text by
// the box of their glyphs in their own direction, not by their laid-out frame.
TEST(Picking, InsideTheTextsOfDimensionBlocksAndMultileaders) {
  doc::Drawing d = doc::new_drawing();
  doc::Text slanted;
  slanted.insert = {100, 0, 0};
  slanted.value = "ABCDEFGHIJ";
  slanted.height = 5;
  slanted.rotation = geom::kPi / 4;
  auto block = std::make_shared<doc::BlockDefinition>();
  block->name = "*D1";
  block->entities.upsert(make(0x200, slanted));
  d.blocks["*D1"] = block;
  doc::Dimension dim;
  dim.kind = doc::DimKind{doc::DimKind::Aligned{}};
  dim.p13 = {0, 0, 0};
  dim.p14 = {100, 100, 0};
  dim.defpt = {90, 110, 0};
  dim.block = "*D1";
  const geom::Extents box = entity_pick_box(d, make(0x200, slanted));
  const Vec2 corner{box.max.x - 1, box.min.y + 1};  // clear of the slanted glyphs
  EXPECT_TRUE(point_inside_fill(d, make(0x80, dim), corner, 0.01));
  EXPECT_FALSE(point_inside_fill(d, make(0x80, dim), {box.max.x + 1, box.min.y + 1}, 0.01));

  doc::MText m;
  m.insert = {0, 0, 0};
  m.height = 10;
  m.attach = 7;  // bottom left: the frame reaches from below the glyphs to above them
  m.contents = "xxxx";
  geom::Extents glyphs;
  const render::TextGeometry g = render::mtext_geometry(d, m);
  FinitePointsIter it{&g};
  while (auto p = finite_points_iter_next(it)) glyphs.add(*p);
  geom::Extents frame;
  for (Vec2 c : *render::mtext_corners(d, m)) frame.add(c);
  ASSERT_GT(frame.max.y, glyphs.max.y + 1);  // a lower-case line stays below the cap height
  const Vec2 above{(glyphs.min.x + glyphs.max.x) / 2, (glyphs.max.y + frame.max.y) / 2};
  const Vec2 among{(glyphs.min.x + glyphs.max.x) / 2, (glyphs.min.y + glyphs.max.y) / 2};
  doc::MLeader ml;
  ml.leaders = {{{-20, -20, 0}, {-5, 0, 0}}};
  ml.landing = {-5, 0, 0};
  ml.text = m;
  EXPECT_TRUE(point_inside_fill(d, make(0x90, ml), among, 0.01));
  EXPECT_FALSE(point_inside_fill(d, make(0x90, ml), above, 0.01));
  // Turned with the text: the same two points a quarter turn round its insertion point.
  ml.text->rotation = geom::kPi / 2;
  const auto turn = [](Vec2 p) { return Vec2{-p.y, p.x}; };
  EXPECT_TRUE(point_inside_fill(d, make(0x90, ml), turn(among), 0.01));
  EXPECT_FALSE(point_inside_fill(d, make(0x90, ml), turn(above), 0.01));
}

// A dimension, like a block reference, is represented by what it draws and then the
// frame of its extents: an aligned one drawn aslant with large text is picked on that
// frame too, even where the frame runs through empty paper below and left of the line
// it measures, and wins there over a line drawn before it; inside the frame, clear of
// what it draws, it is not picked.
TEST(Picking, AslantDimensionIsPickedAtTheFrameOfItsExtents) {
  doc::Drawing d = doc::new_metric_drawing();
  for (doc::DimStyle& s : d.dim_styles) s.scale = 50;
  doc::Dimension dim;
  dim.kind = doc::DimKind{doc::DimKind::Aligned{}};
  dim.style = "ISO-25";
  dim.p13 = {1900, 200, 0};
  dim.p14 = {1000, 1100, 0};
  dim.defpt = {2050, 1250, 0};
  const doc::Entity e = make(0x80, dim);
  const geom::Extents box = doc::entity_extents(d, e);
  ASSERT_LT(box.min.y, 0);  // the frame does reach past the measured line's low end
  const std::vector<Chain> drawn = pick::entity_to_polylines(d, e, 0.01, false);
  const std::vector<Chain> framed = pick::entity_to_polylines(d, e, 0.01, true);
  ASSERT_EQ(framed.size(), drawn.size() + 1);
  EXPECT_EQ(framed.back(), (Chain{box.min, {box.max.x, box.min.y}, box.max, {box.min.x, box.max.y}, box.min}));

  d.model.upsert(make(0x70, line(box.min.x - 300, 600, box.min.x + 300, 600)));
  d.model.upsert(e);
  const double aperture = 20;
  EXPECT_EQ(hit_test_point(d, std::nullopt, 2050, 1250, aperture)->value, 0x80u);  // its dimension line
  EXPECT_EQ(hit_test_point(d, std::nullopt, 1000, box.min.y, aperture)->value, 0x80u);
  EXPECT_EQ(hit_test_point(d, std::nullopt, box.min.x, 600, aperture)->value, 0x80u);
  EXPECT_EQ(hit_test_point(d, std::nullopt, box.min.x + 200, 600, aperture)->value, 0x70u);
  EXPECT_FALSE(hit_test_point(d, std::nullopt, 1000, box.min.y + 200, aperture));
}

// Blocks that refer to themselves, through a dimension or a reference, and huge arrays
// stay bounded in depth and work.
TEST(AreaSelection, SelfReferencingBlocksAndHugeArraysStayBounded) {
  doc::Drawing d = doc::new_drawing();
  auto block = std::make_shared<doc::BlockDefinition>();
  block->name = "LOOP";
  doc::Dimension dim;
  dim.block = "LOOP";
  block->entities.upsert(make(0x50, dim));
  doc::Insert self;
  self.block = "LOOP";
  block->entities.upsert(make(0x51, self));
  block->entities.upsert(make(0x52, line(0, 0, 1, 1)));
  d.blocks["LOOP"] = block;
  d.model.upsert(make(0x60, dim));
  doc::Insert arr;
  arr.block = "LOOP";
  arr.rows = 50000;  // capped at 10000 × 10000 and by the drawing budget
  arr.cols = 50000;
  arr.row_spacing = arr.col_spacing = 2;
  d.model.upsert(make(0x61, arr));
  EXPECT_FALSE(pick::entity_to_polylines(d, *d.model.find(Handle{0x60})->get(), 0.01, true).empty());
  EXPECT_TRUE(hit_test_point(d, std::nullopt, 0.5, 0.5, 0.1).has_value());
  EXPECT_FALSE(select_entities_by_fence(d, std::nullopt, {{-1, 0.5}, {3, 0.5}}).empty());
}

TEST(AreaSelection, RotatedWindowSelectsTheScreenRectangle) {
  doc::Drawing d = doc::new_drawing();
  const double r = geom::kPi / 6, c = std::cos(r), s = std::sin(r);
  // Points of the view's frame: u along the screen's x axis, v along its y axis.
  const auto at = [&](double u, double v) { return Vec2{u * c + v * s, -u * s + v * c}; };
  const Vec2 p0 = at(0, 0), p1 = at(10, 10), in = at(5, 5), out = at(12, 5);
  d.model.upsert(make(1, doc::Point{{in.x, in.y, 0}}));
  d.model.upsert(make(2, doc::Point{{out.x, out.y, 0}}));
  d.model.upsert(make(3, doc::Point{{at(5, 11).x, at(5, 11).y, 0}}));
  EXPECT_EQ(values(select_by_window(d, std::nullopt, p0.x, p0.y, p1.x, p1.y, false, r)), (std::vector<std::uint64_t>{1}));
}

TEST(AreaSelection, PolygonsAndFences) {
  doc::Drawing d = doc::new_drawing();
  d.model.upsert(make(1, line(1, 1, 3, 3)));
  d.model.upsert(make(2, line(1, 1, 30, 3)));
  d.model.upsert(make(3, text(20, 20, "TEXT", 2)));  // box 20..24.8 × 20..22
  const std::vector<Vec2> poly{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  EXPECT_EQ(values(select_by_polygon(d, std::nullopt, poly, false)), (std::vector<std::uint64_t>{1}));
  EXPECT_EQ(values(select_by_polygon(d, std::nullopt, poly, true)), (std::vector<std::uint64_t>{1, 2}));
  EXPECT_TRUE(select_by_polygon(d, std::nullopt, {{0, 0}, {1, 1}}, true).empty());
  // A fence through the text's box between its glyph strokes still selects it.
  EXPECT_EQ(values(select_entities_by_fence(d, std::nullopt, {{22, 19}, {22.1, 23}})), (std::vector<std::uint64_t>{3}));
  EXPECT_EQ(values(select_entities_by_fence(d, std::nullopt, {{2, 0}, {2, 5}})), (std::vector<std::uint64_t>{1, 2}));
  EXPECT_TRUE(select_entities_by_fence(d, std::nullopt, {{2, 0}}).empty());
}

// Indexed answers (256 entities and more) against a plain rule over every entity.
TEST(AreaSelection, IndexedAnswersEqualBruteForce) {
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> pos(-500, 500), len(-20, 20);
  doc::Drawing d = doc::new_drawing();
  struct L { Vec2 a, b; };
  std::vector<L> ls;
  for (int i = 0; i < 3000; ++i) {
    const Vec2 a{pos(rng), pos(rng)}, b{a.x + len(rng), a.y + len(rng)};
    ls.push_back({a, b});
    d.model.upsert(make(0x100 + i, line(a.x, a.y, b.x, b.y)));
  }
  const auto clip_hits = [](const L& l, const geom::Extents& b) {
    // Liang-Barsky: does the segment meet the box?
    double t0 = 0, t1 = 1;
    const Vec2 dd = l.b - l.a;
    const double p[4] = {-dd.x, dd.x, -dd.y, dd.y};
    const double q[4] = {l.a.x - b.min.x, b.max.x - l.a.x, l.a.y - b.min.y, b.max.y - l.a.y};
    for (int k = 0; k < 4; ++k) {
      if (p[k] == 0) {
        if (q[k] < 0) return false;
        continue;
      }
      const double t = q[k] / p[k];
      if (p[k] < 0) t0 = std::max(t0, t); else t1 = std::min(t1, t);
    }
    return t0 <= t1;
  };
  for (int q = 0; q < 20; ++q) {
    const double x = pos(rng), y = pos(rng), w = std::fabs(len(rng)) * 5;
    const geom::Extents box{{x, y}, {x + w, y + w}};
    std::vector<std::uint64_t> window, crossing;
    for (std::size_t i = 0; i < ls.size(); ++i) {
      const L& l = ls[i];
      const auto in = [&](Vec2 p) { return p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y; };
      if (in(l.a) && in(l.b)) window.push_back(0x100 + i);
      if (clip_hits(l, box)) crossing.push_back(0x100 + i);
    }
    EXPECT_EQ(values(select_entities_in_box(d, std::nullopt, box, false)), window) << q;
    EXPECT_EQ(values(select_entities_in_box(d, std::nullopt, box, true)), crossing) << q;
    // The topmost line within the aperture of the box centre.
    const Vec2 c{x + w / 2, y + w / 2};
    std::optional<std::uint64_t> top;
    for (std::size_t i = 0; i < ls.size(); ++i)
      if (geom::segment_distance(ls[i].a, ls[i].b, c) <= w / 2) top = 0x100 + i;
    auto got = hit_test_point(d, std::nullopt, c.x, c.y, w / 2);
    EXPECT_EQ(got ? std::optional<std::uint64_t>(got->value) : std::nullopt, top) << q;
  }
}

// Picking walks the copies an array reference draws, no more: copies on one another count
// once and a reference of a billion copies stops at 10000 columns and rows.
TEST(HitGeometry, ArrayReferencesWalkTheCopiesDrawn) {
  doc::Drawing d = doc::new_drawing();
  doc::Insert ins;
  ins.block = "NONE";
  ins.cols = 32767, ins.rows = 32767;
  std::uint64_t n = 0;
  for_each_insert_transform(d, ins, [&](const geom::Affine2&) { return ++n, true; });
  EXPECT_EQ(n, 1u);
  ins.col_spacing = 2, ins.row_spacing = 3;
  n = 0;
  for_each_insert_transform(d, ins, [&](const geom::Affine2&) { return ++n, true; });
  EXPECT_EQ(n, 100'000'000u);
  ins.rows = 400;
  n = 0;
  for_each_insert_transform(d, ins, [&](const geom::Affine2&) { return ++n, true; });
  EXPECT_EQ(n, 10'000u * 400);
}

}  // namespace
}  // namespace quodra::engine
