// Hatch boundaries: the graph build, end snapping, face tracing and the region at a
// pick, over chains flattened from lines, arcs, circles and polylines.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "geom/arc.h"
#include "geom/bulge.h"
#include "geom/hatch/boundary_graph.h"
#include "geom/hatch/face_tracing.h"
#include "geom/hatch/hatch_region.h"
#include "geom/hatch/snap_chain_ends.h"
#include "geom/test_util.h"

namespace quodra::geom {
namespace {

using Chains = std::vector<std::vector<Vec2>>;
constexpr double kEps = 1e-9;

std::vector<Vec2> rect(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}
std::vector<Vec2> circle(Vec2 c, double r) {
  std::vector<Vec2> pts;
  arc_points({c, r, 0, 0}, r * 1e-3, pts);
  pts.back() = pts.front();
  return pts;
}
std::vector<Vec2> line(Vec2 a, Vec2 b) { return {a, b}; }

TEST(BoundaryGraphBuild, CrossingsMergingAndSources) {
  auto g = build_boundary_graph({line({0, 0}, {2, 2}), line({0, 2}, {2, 0})}, kEps, 0);
  ASSERT_TRUE(g);
  ASSERT_EQ(g->vertices.size(), 5u);
  auto centre = std::find(g->vertices.begin(), g->vertices.end(), Vec2{1, 1});
  ASSERT_NE(centre, g->vertices.end());
  EXPECT_EQ(g->adjacency[std::size_t(centre - g->vertices.begin())].size(), 4u);

  // An end within the parameter window splits the other segment; collinear overlaps do not.
  auto t = build_boundary_graph({line({0, 0}, {4, 0}), line({2, 3}, {2, 1e-10})}, kEps, 0);
  ASSERT_TRUE(t);
  ASSERT_EQ(t->vertices.size(), 4u);
  EXPECT_EQ(t->vertices[1], (Vec2{2, 0}));
  EXPECT_EQ(t->adjacency[1].size(), 3u);
  auto overlap = build_boundary_graph({line({0, 0}, {4, 0}), line({2, 0}, {6, 0})}, kEps, 0);
  ASSERT_TRUE(overlap);
  EXPECT_EQ(overlap->edge_sources.size(), 2u);

  // The same edge from two chains belongs to the first.
  auto twice = build_boundary_graph({line({0, 0}, {1, 0}), line({1, 0}, {0, 0})}, kEps, 0);
  ASSERT_TRUE(twice);
  ASSERT_EQ(twice->edge_sources.size(), 1u);
  EXPECT_EQ(twice->edge_sources.begin()->second, 0u);
  EXPECT_EQ(twice->vertex_sources.size(), 2u);

  EXPECT_FALSE(build_boundary_graph({{{1, 1}}, {{0, 0}, {1e-13, 0}}}, kEps, 0));
}

TEST(BoundaryGraphBuild, VerticesMergeByRoundedKey) {
  // 0.4e and 0.6e from the origin round to keys 0 and 1: kept apart though nearer than
  // e; 0.2e rounds to the same key as the origin and merges into it.
  const double e = 1e-6;
  auto apart = build_boundary_graph({line({0, 0.4 * e}, {1, 0}), line({0, 0.6 * e}, {0, 1})}, e, 0);
  ASSERT_TRUE(apart);
  EXPECT_EQ(apart->vertices.size(), 4u);
  auto merged = build_boundary_graph({line({0, 0}, {1, 0}), line({0, 0.2 * e}, {0, 1})}, e, 0);
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->vertices.size(), 3u);
  EXPECT_EQ(merged->vertices[0], (Vec2{0, 0}));  // the first point fixes the position
  EXPECT_EQ(merged->adjacency[0].size(), 2u);
}

TEST(BoundaryGraphBuild, GapClosing) {
  Chains gap = {line({0, 0}, {1, 0}), line({1.5, 0}, {3, 0})};
  auto joined = build_boundary_graph(gap, kEps, 0.5);
  ASSERT_TRUE(joined);
  std::size_t edges = 0;
  for (const auto& a : joined->adjacency) edges += a.size();
  EXPECT_EQ(edges / 2, 3u);
  for (double tol : {0.49, kEps, std::numeric_limits<double>::infinity()}) {
    auto open = build_boundary_graph(gap, kEps, tol);
    std::size_t e = 0;
    for (const auto& a : open->adjacency) e += a.size();
    EXPECT_EQ(e / 2, 2u) << tol;
  }
  // The two ends of one isolated segment are never joined to each other.
  auto single = build_boundary_graph({line({0, 0}, {0.1, 0})}, kEps, 1);
  EXPECT_EQ(single->adjacency[0].size(), 1u);
}

TEST(SnapChainEnds, MovesEndsAndInsertsPoints) {
  // A line stopping short of a rectangle side and one overshooting it.
  Chains chains = {rect(0, 0, 10, 10), line({5, 5}, {9.999, 5}), line({5, 7}, {10.001, 7})};
  Chains snapped = snap_chain_ends(chains, 0.01, kEps);
  EXPECT_EQ(snapped[1].back(), (Vec2{10, 5}));
  EXPECT_EQ(snapped[2].back(), (Vec2{10, 7}));
  ASSERT_EQ(snapped[0].size(), 7u);  // two points inserted along the right side, in order
  EXPECT_EQ(snapped[0][2], (Vec2{10, 5}));
  EXPECT_EQ(snapped[0][3], (Vec2{10, 7}));
  EXPECT_EQ(snapped[0].front(), (Vec2{0, 0}));  // a closed chain never moves

  // An end already on linework stays, even with another segment within reach; a snap
  // next to a vertex of the target moves the end but inserts nothing.
  Chains touching = {line({0, 0}, {10, 0}), line({5, 0}, {5, 5}), line({10.003, 3}, {10.003, 0.004}),
                     line({5.005, -1}, {5.005, -3})};
  Chains t = snap_chain_ends(touching, 0.01, 1e-3);
  EXPECT_EQ(t[1], touching[1]);
  EXPECT_EQ(t[2].back(), (Vec2{10, 0}));
  EXPECT_EQ(t[0].size(), 2u);
  // A chain never snaps onto itself.
  Chains hook = {{{0, 0}, {10, 0}, {10, 5}, {0.005, 0.004}}};
  EXPECT_EQ(snap_chain_ends(hook, 0.01, 1e-9), hook);
  EXPECT_EQ(snap_chain_ends(chains, kEps, kEps), chains);
}

// The visit budget pays for a scan of every other chain's segments per end, however few of
// them sit near it: n short strokes stopping short of one long line cost 2n visits for
// each of their ends, so past about 5,000,000 visits the rest keep their ends.
TEST(SnapChainEnds, TheBudgetStopsALargeRunWhereAFullScanWould) {
  const struct {
    std::size_t strokes, moved;
  } cases[] = {{1000, 1000}, {3000, 832}};
  for (const auto& c : cases) {
    Chains chains = {line({0, 0}, {3000, 0})};
    for (std::size_t i = 1; i <= c.strokes; ++i) chains.push_back(line({i + 0.5, 0.0004}, {i + 0.5, 0.9}));
    Chains snapped = snap_chain_ends(chains, 0.001, 1e-6);
    std::size_t moved = 0;
    for (std::size_t i = 1; i <= c.strokes; ++i) {
      const Vec2 start = snapped[i].front();
      const bool snapped_on = start.y == 0 && std::abs(start.x - (i + 0.5)) < 1e-9;
      EXPECT_TRUE(snapped_on ? i <= c.moved : snapped[i] == chains[i]) << c.strokes << " strokes, stroke " << i;
      moved += snapped_on;
    }
    EXPECT_EQ(moved, c.moved) << c.strokes;
    ASSERT_EQ(snapped[0].size(), 2 + c.moved) << c.strokes;
    EXPECT_TRUE(std::is_sorted(snapped[0].begin(), snapped[0].end(), [](Vec2 a, Vec2 b) { return a.x < b.x; }));
  }
}

TEST(FaceTracing, SquaresDiagonalsAndIslands) {
  auto g = build_boundary_graph({rect(0, 0, 4, 4)}, kEps, 0);
  ASSERT_TRUE(g);
  auto face = face_at_point(*g, {2, 2});
  ASSERT_TRUE(face);
  EXPECT_EQ(face->size(), 4u);
  std::vector<Vec2> pts;
  for (auto v : *face) pts.push_back(g->vertices[v]);
  EXPECT_DOUBLE_EQ(polygon_signed_area(pts), 16);
  EXPECT_FALSE(face_at_point(*g, {5, 2}));

  auto diag = build_boundary_graph({rect(0, 0, 4, 4), line({0, 0}, {4, 4})}, kEps, 0);
  auto tri = face_at_point(*diag, {3, 1});
  ASSERT_TRUE(tri);
  EXPECT_EQ(tri->size(), 3u);

  auto nested = build_boundary_graph({rect(0, 0, 10, 10), rect(4, 4, 6, 6)}, kEps, 0);
  auto ring = face_at_point(*nested, {2, 5});
  ASSERT_TRUE(ring);
  EXPECT_EQ(ring->size(), 4u);
  EXPECT_DOUBLE_EQ(nested->vertices[(*ring)[0]].x == 0 || nested->vertices[(*ring)[0]].x == 10 ? 1 : 0, 1);

  // A dangling line into the square is walked both ways.
  auto tail = build_boundary_graph({rect(0, 0, 4, 4), line({0, 0}, {1, 1})}, kEps, 0);
  auto with_tail = face_at_point(*tail, {3, 1});
  ASSERT_TRUE(with_tail);
  EXPECT_EQ(with_tail->size(), 6u);
}

// Picks level with a vertex: the ray touches the tip of a notch (two edges met at one x,
// the first of them bordering the notch) or passes through a corner.
TEST(FaceTracing, PickLevelWithAVertex) {
  struct Case {
    std::vector<Vec2> outline;
    Vec2 pick;
  };
  const Case cases[] = {
      {{{-3, -3}, {3, -3}, {3, 0}, {2, 3}, {1, 0}, {0, 3}, {-3, 3}}, {-1, 0}},
      {{{-10, -10}, {10, -10}, {10, 10}, {6, 10}, {5, 0}, {4, 10}, {-10, 10}}, {0, 0}},
      {{{0, -2}, {2, 0}, {0, 2}, {-2, 0}}, {0, 0}},
  };
  for (const Case& c : cases) {
    std::vector<Vec2> chain = c.outline;
    chain.push_back(chain.front());
    auto g = build_boundary_graph({chain}, kEps, 0);
    ASSERT_TRUE(g);
    auto face = face_at_point(*g, c.pick);
    ASSERT_TRUE(face) << c.pick.x << "," << c.pick.y;
    std::vector<Vec2> pts;
    for (auto v : *face) pts.push_back(g->vertices[v]);
    EXPECT_EQ(pts.size(), c.outline.size());
    EXPECT_DOUBLE_EQ(polygon_signed_area(pts), polygon_signed_area(c.outline));
  }
}

TEST(FaceTracing, PruneComponentsAndPolygonHelpers) {
  auto tree = build_boundary_graph({line({0, 0}, {1, 0}), line({1, 0}, {2, 1}), line({1, 0}, {2, -1})}, kEps, 0);
  BoundaryGraph pruned = prune_dangling_edges(*tree);
  for (const auto& a : pruned.adjacency) EXPECT_TRUE(a.empty());
  auto cycle = build_boundary_graph({rect(0, 0, 1, 1), line({1, 1}, {3, 3})}, kEps, 0);
  BoundaryGraph pc = prune_dangling_edges(*cycle);
  std::size_t edges = 0;
  for (const auto& a : pc.adjacency) edges += a.size();
  EXPECT_EQ(edges / 2, 4u);

  auto two = build_boundary_graph({line({0, 0}, {1, 0}), line({5, 5}, {6, 5})}, kEps, 0);
  EXPECT_EQ(graph_components(*two), (std::vector<std::size_t>{0, 0, 1, 1}));

  // A pick level with a vertex: a pass-through vertex counts once, a touching one twice.
  std::vector<Vec2> diamond = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  EXPECT_TRUE(point_in_polygon(diamond, {0, 0}));
  EXPECT_FALSE(point_in_polygon(diamond, {-2, 0}));
  EXPECT_FALSE(point_in_polygon(diamond, {0, 1}));
  EXPECT_DOUBLE_EQ(polygon_signed_area(diamond), 2);
  EXPECT_DOUBLE_EQ(polygon_signed_area({{0, 0}, {1, 1}}), 0);
}

// Regions over mixed linework; chains are flattened the way the hatch command does it.
TEST(HatchRegionAtPoint, OuterBoundaryAndIslands) {
  BulgePolyline slot{{{{30, 30}, 0}, {{36, 30}, 1}, {{36, 32}, 0}, {{30, 32}, 1}}, true};
  Chains chains = {
      rect(0, 0, 100, 60),                       // 0: outer rectangle (a polyline)
      circle({20, 20}, 8),                       // 1: circle
      circle({20, 20}, 4),                       // 2: circle nested in 1
      polyline_to_points(slot, 0.01),            // 3: arc-bulged slot
      line({60, 10}, {80, 10}),                  // 4..6: a triangle of lines
      line({80, 10}, {70, 25}),
      line({70, 25}, {60, 10}),
      line({50, 50}, {55, 55}),                  // 7: a free line, no loop
      line({100, 30}, {90, 30}),                 // 8: dangles inside the D, off the face
  };
  std::vector<Vec2> arc_pts;
  arc_points({{90, 30}, 5, kPi / 2, 3 * kPi / 2}, 0.01, arc_pts);  // 9: arc closing 8 into a D
  chains.push_back(arc_pts);
  chains.push_back(line({90, 35}, {100, 35}));  // 10
  chains.push_back(line({90, 25}, {100, 25}));  // 11

  auto region = hatch_region_at_point(chains, {50, 20}, kEps, 0);
  ASSERT_TRUE(region);
  EXPECT_EQ(region->outer_sources, (std::vector<std::size_t>{0, 9, 10, 11}));
  EXPECT_GT(polygon_signed_area(region->outer), 0);
  ASSERT_EQ(region->islands.size(), 4u);  // both circles, the slot, the triangle
  std::vector<std::vector<std::size_t>> sources;
  for (const auto& isl : region->islands) {
    EXPECT_GT(polygon_signed_area(isl.points), 0);
    sources.push_back(isl.sources);
  }
  std::sort(sources.begin(), sources.end());
  EXPECT_EQ(sources, (std::vector<std::vector<std::size_t>>{{1}, {2}, {3}, {4, 5, 6}}));

  // Between the two circles: the ring is the outer face, the inner circle its island.
  auto ring = hatch_region_at_point(chains, {26, 20}, kEps, 0);
  ASSERT_TRUE(ring);
  EXPECT_EQ(ring->outer_sources, (std::vector<std::size_t>{1}));
  ASSERT_EQ(ring->islands.size(), 1u);
  EXPECT_EQ(ring->islands[0].sources, (std::vector<std::size_t>{2}));

  auto inner = hatch_region_at_point(chains, {20, 20}, kEps, 0);
  ASSERT_TRUE(inner);
  EXPECT_EQ(inner->outer_sources, (std::vector<std::size_t>{2}));
  EXPECT_TRUE(inner->islands.empty());

  EXPECT_FALSE(hatch_region_at_point(chains, {150, 20}, kEps, 0));
  EXPECT_FALSE(boundary_at_point(chains, {-5, -5}, kEps, 0));
  auto outer = boundary_at_point(chains, {50, 20}, kEps, 0);
  ASSERT_TRUE(outer);
  EXPECT_EQ(*outer, region->outer);
}

TEST(HatchRegionAtPoint, LineAcrossSplitsTheRectangle) {
  Chains chains = {rect(0, 0, 10, 10), line({5, -1}, {5, 11})};
  auto left = hatch_region_at_point(chains, {2, 5}, kEps, 0);
  ASSERT_TRUE(left);
  EXPECT_EQ(left->outer_sources, (std::vector<std::size_t>{0, 1}));
  EXPECT_NEAR(polygon_signed_area(left->outer), 50, 1e-9);
  EXPECT_TRUE(left->islands.empty());
}

TEST(HatchRegionAtPoint, TouchingShapesAndClusters) {
  // A square touching the rectangle's side belongs to the face boundary; a cluster of
  // touching strokes with a tail is one island whose sources name all its strokes.
  Chains chains = {rect(0, 0, 20, 10), rect(15, 4, 20, 6),  // 0, 1
                   line({2, 2}, {6, 2}), line({6, 2}, {4, 5}), line({4, 5}, {2, 2}), line({4, 5}, {4, 7})};
  auto region = hatch_region_at_point(chains, {10, 8}, kEps, 0);
  ASSERT_TRUE(region);
  EXPECT_EQ(region->outer_sources, (std::vector<std::size_t>{0, 1}));
  ASSERT_EQ(region->islands.size(), 1u);
  EXPECT_EQ(region->islands[0].sources, (std::vector<std::size_t>{2, 3, 4, 5}));
  EXPECT_EQ(region->islands[0].points.size(), 3u);
  EXPECT_NEAR(polygon_signed_area(region->islands[0].points), 6, 1e-12);
}

TEST(HatchRegionAtPoint, IslandCountIsCapped) {
  Chains chains = {rect(0, 0, 1000, 1000)};
  for (int i = 0; i < 4100; ++i) {
    double x = 10 + 15 * (i % 65), y = 10 + 15 * (i / 65);
    chains.push_back(rect(x, y, x + 5, y + 5));
  }
  auto region = hatch_region_at_point(chains, {2, 2}, kEps, 0);
  ASSERT_TRUE(region);
  ASSERT_EQ(region->islands.size(), 4096u);
  EXPECT_EQ(region->islands.back().sources, (std::vector<std::size_t>{4096}));
}

TEST(HatchRegionAtPoint, GapToleranceClosesAnOpenCorner) {
  Chains chains = {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0.05}}};
  EXPECT_FALSE(hatch_region_at_point(chains, {5, 5}, kEps, 0));
  auto closed = hatch_region_at_point(chains, {5, 5}, kEps, 0.1);
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->outer.size(), 5u);
}

}  // namespace
}  // namespace quodra::geom

namespace quodra::geom {
namespace {

TEST(HatchRegionAtPoint, RowOfIslandsRightOfThePick) {
  // Forty holes and forty strokes on the pick's horizontal line: each is passed over
  // after one trace, and the plate's outline is still found.
  Chains chains = {rect(0, 0, 1000, 20)};
  for (int i = 0; i < 40; ++i) {
    double x = 20 + 24 * i;
    chains.push_back(rect(x, 8, x + 4, 12));
    chains.push_back(line({x + 10, 7}, {x + 10, 13}));
  }
  auto region = hatch_region_at_point(chains, {5, 10}, 1e-9, 0);
  ASSERT_TRUE(region);
  EXPECT_EQ(region->outer_sources, (std::vector<std::size_t>{0}));
  EXPECT_EQ(region->islands.size(), 40u);
}

}  // namespace
}  // namespace quodra::geom

namespace quodra::geom {
namespace {

// The plain scan of every end against every other chain's segments, as a reference
// for the grid look-up that snap_chain_ends uses.
Chains snap_by_full_scan(const Chains& chains, double tol, double eps) {
  Chains out = chains;
  struct Split {
    std::size_t chain, seg;
    double t;
    Vec2 c;
  };
  std::vector<Split> splits;
  for (std::size_t ci = 0; ci < chains.size(); ++ci) {
    const auto& ch = chains[ci];
    if (ch.size() < 2 || !(length(ch.front() - ch.back()) > eps)) continue;
    for (std::size_t end : {std::size_t{0}, ch.size() - 1}) {
      Vec2 e = ch[end];
      bool attached = false;
      std::optional<Split> best;
      double best_d = 0;
      for (std::size_t cj = 0; cj < chains.size(); ++cj) {
        if (cj == ci) continue;
        for (std::size_t s = 0; s + 1 < chains[cj].size(); ++s) {
          Vec2 p = chains[cj][s], q = chains[cj][s + 1];
          if (e.x < std::min(p.x, q.x) - tol || e.x > std::max(p.x, q.x) + tol || e.y < std::min(p.y, q.y) - tol ||
              e.y > std::max(p.y, q.y) + tol)
            continue;
          Vec2 d = q - p;
          double t = dot(d, d) <= 1e-18 ? 0.0 : std::clamp(dot(e - p, d) / dot(d, d), 0.0, 1.0);
          Vec2 c = p + d * t;
          double dist = length(c - e);
          if (dist <= eps) attached = true;
          else if (dist <= tol && (!best || dist < best_d)) best = Split{cj, s, t, c}, best_d = dist;
        }
      }
      if (!best || attached) continue;
      out[ci][end] = best->c;
      Vec2 p = chains[best->chain][best->seg], q = chains[best->chain][best->seg + 1];
      if (length(best->c - p) <= eps || length(best->c - q) <= eps) continue;
      splits.push_back(*best);
    }
  }
  std::sort(splits.begin(), splits.end(), [](const Split& a, const Split& b) {
    return std::tie(a.chain, a.seg, a.t) > std::tie(b.chain, b.seg, b.t);
  });
  for (const Split& s : splits) out[s.chain].insert(out[s.chain].begin() + std::ptrdiff_t(s.seg + 1), s.c);
  return out;
}

TEST(SnapChainEnds, GridLookUpMatchesTheFullScan) {
  std::uint64_t state = 12345;
  auto next = [&] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return double(state >> 11) / double(1ull << 53);
  };
  for (int trial = 0; trial < 40; ++trial) {
    Chains chains;
    int count = 5 + int(next() * 60);
    for (int c = 0; c < count; ++c) {
      std::vector<Vec2> ch;
      int pts = 2 + int(next() * 4);
      Vec2 p{next() * 50, next() * 50};
      for (int k = 0; k < pts; ++k) {
        ch.push_back(p);
        p = p + Vec2{(next() - 0.5) * (trial % 3 == 0 ? 60 : 6), (next() - 0.5) * 6};
      }
      chains.push_back(ch);
    }
    // Snap tolerance large enough that many ends find several candidates.
    EXPECT_EQ(snap_chain_ends(chains, 0.8, 1e-6), snap_by_full_scan(chains, 0.8, 1e-6)) << trial;
  }
}

}  // namespace
}  // namespace quodra::geom
