// Sampled curves as cutting edges: one short piece at each true crossing with the
// picked object, none where the curve only runs along it.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/edges/edge_pieces.h"
#include "geom/spline_construction.h"

namespace quodra::engine {
namespace {

using geom::LineGeom;
using geom::Vec2;

std::vector<EdgePiece> pieces_of(const geom::Spline& spline, const std::vector<geom::Segment>& picked) {
  std::vector<EdgePiece> out;
  flatten_curves({geom::Curve{spline}}, ElevationFlat{0}, &picked, out);
  return out;
}

TEST(EdgePieces, SampledCurvesGiveOnePiecePerCrossing) {
  // A wave crossing y = 0 three times, far from the origin so that a tolerance taken
  // from the coordinates rather than the curve's size would blur its crossings.
  const Vec2 o{1e7, 0};
  const geom::Spline wave = geom::spline_from_control_points(
      {o + Vec2{0, -1}, o + Vec2{1, 3}, o + Vec2{2, -3}, o + Vec2{3, 3}, o + Vec2{4, -1}}, 3);
  const std::vector<geom::Segment> across{LineGeom{o + Vec2{-1, 0}, o + Vec2{5, 0}}};
  const auto crossings = pieces_of(wave, across);
  ASSERT_EQ(crossings.size(), 3u);
  for (const EdgePiece& p : crossings) {
    const auto& l = std::get<LineGeom>(p.segment);
    const Vec2 mid = (l.start + l.end) * 0.5;
    EXPECT_NEAR(mid.y, 0, 1e-9);
    EXPECT_LT(l.start.y * l.end.y, 0);  // it crosses the line
  }
  // The same line picked twice, as two pieces of one polyline meeting on the curve,
  // still gives each crossing once.
  const auto& middle = std::get<LineGeom>(crossings[1].segment);
  const Vec2 joint = (middle.start + middle.end) * 0.5;
  const std::vector<geom::Segment> split{LineGeom{o + Vec2{-1, 0}, joint}, LineGeom{joint, o + Vec2{5, 0}}};
  EXPECT_EQ(pieces_of(wave, split).size(), 3u);
  // A curve that runs along the picked line within rounding only touches it.
  const geom::Spline along = geom::spline_from_control_points({{0, 1e-12}, {5, -1e-12}, {10, 1e-12}}, 2);
  EXPECT_TRUE(pieces_of(along, {LineGeom{{0, 0}, {10, 0}}}).empty());
}

TEST(EdgePieces, TrimEdgesAlongSegments) {
  const std::vector<geom::LineGeom> segments{{{0, 0}, {1, 0}}, {{1, 0}, {1, 1}}};
  const auto edges = trim_edges(segments, ElevationFlat{2.5});
  ASSERT_EQ(edges.size(), 2u);
  EXPECT_EQ(std::get<geom::LineGeom>(edges[1].segment).end, (Vec2{1, 1}));
  EXPECT_EQ(std::get<ElevationFlat>(edges[1].elevation).z, 2.5);
  EXPECT_EQ(edges[1].direction, (Vec2{0, 1}));
  // A piece no longer than 1e-9 has no direction to follow.
  const std::vector<geom::LineGeom> tiny{{{5, 5}, {5 + 5e-10, 5}}, {{0, 0}, {3, 4}}};
  const auto short_edges = trim_edges(tiny, ElevationAny{});
  EXPECT_EQ(short_edges[0].direction, (Vec2{0, 0}));
  EXPECT_EQ(short_edges[1].direction, (Vec2{0.6, 0.8}));
}

}  // namespace
}  // namespace quodra::engine
