// Tests of the per-chunk spatial index: queries against a brute-force scan, patching
// after edits, and the entities no box can bound.
#include "engine/spatial/spatial_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "doc/drawing.h"
#include "engine/spatial/shown.h"
#include "engine/testing/test_entities.h"
#include "render/entity_extents.h"

namespace quodra::engine {
namespace {

using doc::Entity;
using doc::Handle;
using testing::line_entity;

// Every third entity, beginning with the first, is a circle, the others are lines running down to
// the right, so their end has the smaller y. Handles count up from 0x100, which puts handle 0x100
// + i at position i. All coordinates are small, so each entity gets a tree entry.
doc::Drawing random_drawing(std::mt19937_64& rng, int n) {
  doc::Drawing d = doc::new_drawing();
  std::uniform_real_distribution<double> pos(-1000, 1000), len(0, 30);
  for (int i = 0; i < n; ++i) {
    const double x = pos(rng), y = pos(rng);
    if (i % 3 == 0) {
      Entity e;
      e.handle = Handle{0x100u + static_cast<std::uint64_t>(i)};
      e.kind = doc::Circle{{x, y, 0}, len(rng)};
      d.model.upsert(std::move(e));
    } else {
      d.model.upsert(line_entity(0x100u + i, x, y, x + len(rng), y - len(rng)));
    }
  }
  return d;
}

// Tests the plain extents, which equal the index boxes for the lines and circles used here. It
// applies no tolerance, while the index widens its query slightly.
std::vector<std::uint32_t> brute_force(const doc::Drawing& d, const doc::EntityStore& space, const IndexBox& q) {
  std::vector<std::uint32_t> out;
  std::uint32_t pos = 0;
  space.for_each([&](const Entity& e) {
    geom::Extents b = render::entity_extents(d, e);
    if (!b.is_empty() && b.min.x <= q.max_x && q.min_x <= b.max.x && b.min.y <= q.max_y && q.min_y <= b.max.y)
      out.push_back(pos);
    // Counts entities without extents too, as the index does, so both sides mean the same
    // positions.
    ++pos;
  });
  return out;
}

void expect_queries_match(std::mt19937_64& rng, const doc::Drawing& d, const SpatialIndex& index) {
  // Reaches past the ±1000 of the data, so that some queries lie partly or wholly outside it.
  std::uniform_real_distribution<double> pos(-1100, 1100), size(0, 400);
  for (int q = 0; q < 50; ++q) {
    const double x = pos(rng), y = pos(rng);
    const IndexBox box{x, y, x + size(rng), y + size(rng)};
    auto got = spatial_query_positions(index, box, false);
    // Guards the dereference below. A failed ASSERT leaves only this helper, and the calling test
    // goes on.
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, brute_force(d, d.model, box)) << "query " << q;
  }
}

TEST(SpatialIndex, QueriesEqualBruteForceOnRandomDrawings) {
  std::mt19937_64 rng(7);
  // Covers an empty tree, a single entry, and 5000 entities, which fill several chunks.
  for (int n : {0, 1, 300, 5000}) {
    doc::Drawing d = random_drawing(rng, n);
    SpatialIndex index = SpatialIndex::build(d, d.model);
    EXPECT_EQ(index.tree_size(), static_cast<std::size_t>(n));
    expect_queries_match(rng, d, index);
  }
}

TEST(SpatialIndex, PatchAfterEditsMeasuresOnlyChangedChunks) {
  std::mt19937_64 rng(11);
  doc::Drawing d = random_drawing(rng, 5000);
  SpatialIndex index = SpatialIndex::build(d, d.model);
  // With a single chunk, measuring only what changed could not be told from measuring everything.
  ASSERT_GT(d.model.chunks().size(), 2u);

  EXPECT_EQ(index.update(d, d.model), 0u);  // nothing changed: no chunk measured

  // Move one entity far away, delete one, add one: the index follows each version.
  doc::Entity* moved = d.model.edit(Handle{0x101});
  ASSERT_NE(moved, nullptr);
  moved->kind = doc::Line{{5000, 5000, 0}, {5001, 5001, 0}};
  // One chunk measured shows that the edit replaced just the chunk that holds the moved line.
  EXPECT_EQ(index.update(d, d.model), 1u);
  auto far = spatial_query_positions(index, IndexBox{4999, 4999, 5002, 5002}, false);
  ASSERT_TRUE(far.has_value());
  // Moving changes the geometry but not the draw order, so handle 0x101 is still at position 1.
  EXPECT_EQ(*far, std::vector<std::uint32_t>{1});
  expect_queries_match(rng, d, index);

  // Removing position 5 moves all later entities down by one, including those in chunks whose tree
  // entries are kept, so this checks that first positions are recomputed.
  d.model.remove(Handle{0x105});
  d.model.upsert(line_entity(0x9000, -3, -3, 3, 3));
  index.update(d, d.model);
  expect_queries_match(rng, d, index);
  // One removed and one added leave 5000, which also shows that no stale entry remained in the
  // tree.
  EXPECT_EQ(index.tree_size(), d.model.count());

  // A patched index answers as a fresh build does.
  SpatialIndex fresh = SpatialIndex::build(d, d.model);
  // Wide enough for the random entities and the line moved to 5000..5001.
  const IndexBox all{-2000, -2000, 6000, 6000};
  // The two indexes have different cache ids, so positions are what can be compared.
  EXPECT_EQ(spatial_query_positions(index, all, true), spatial_query_positions(fresh, all, true));
}

TEST(SpatialIndex, UnboundedAndBoxlessEntities) {
  doc::Drawing d = doc::new_drawing();
  d.model.upsert(line_entity(0x10, 0, 0, 1, 1));
  Entity ray;
  ray.handle = Handle{0x11};
  doc::Ray r;
  r.base = {0, 0, 0};
  ray.kind = r;
  d.model.upsert(ray);
  d.model.upsert(line_entity(0x12, 0, 0, 2e150, 1));  // beyond the bound: unbounded
  Entity empty_poly;
  empty_poly.handle = Handle{0x13};
  empty_poly.kind = doc::LwPolyline{};  // no vertices: no box at all, so found nowhere
  d.model.upsert(empty_poly);

  SpatialIndex index = SpatialIndex::build(d, d.model);
  // The ray is at position 1 and the far line at 2. The polyline at 3 has no valid box and is not
  // listed.
  EXPECT_EQ(index.unbounded(), (std::vector<std::uint32_t>{1, 2}));
  // The ray's own box is bounded, so it is in the tree too; it is listed once.
  EXPECT_EQ(spatial_query_positions(index, IndexBox{-1, -1, 1, 1}, true), (std::vector<std::uint32_t>{0, 1, 2}));
  // Far from every bounded box, so only the list of unbounded entities can supply these two.
  EXPECT_EQ(spatial_query_positions(index, IndexBox{500, 500, 501, 501}, true), (std::vector<std::uint32_t>{1, 2}));
  // Compares equal only to an optional that holds an empty list, not to one without a value.
  EXPECT_EQ(spatial_query_positions(index, IndexBox{500, 500, 501, 501}, false), (std::vector<std::uint32_t>{}));
  // Touching counts.
  EXPECT_EQ(spatial_query_positions(index, IndexBox{1, 1, 3, 3}, false), (std::vector<std::uint32_t>{0}));
  // A query box that is not bounded is refused.
  EXPECT_FALSE(spatial_query_positions(index, IndexBox{0, 0, 1e151, 1}, true).has_value());
  // Here the corners are swapped, so the box fails as invalid although its numbers are small.
  EXPECT_FALSE(spatial_query_positions(index, IndexBox{1, 1, 0, 0}, true).has_value());
  EXPECT_TRUE(SpatialIndex().envelope_positions(IndexBox{0, 0, 1, 1}).empty());
}

TEST(SpatialIndex, TextsAreFiledUnderTheirFrameBelowTheBaseline) {
  doc::Drawing d = doc::new_drawing();
  Entity text;
  text.handle = Handle{0x10};
  doc::Text t;
  t.value = "HELLO";  // no descenders: the glyphs stay above the baseline, the frame does not
  t.height = 2;
  text.kind = t;
  d.model.upsert(text);
  Entity mtext;
  mtext.handle = Handle{0x11};
  doc::MText m;
  m.contents = "AB";
  // Set 20 units to the right, so each query below can hit only one of the two texts.
  m.insert = {20, 0, 0};
  m.height = 2;
  mtext.kind = m;
  d.model.upsert(mtext);
  SpatialIndex index = SpatialIndex::build(d, d.model);
  // Gives the lowest corner of the frame of entity i in the first chunk, which holds both texts.
  const auto frame_bottom = [&](std::size_t i) {
    const auto corners = text_box_corners_at_scale(d, *d.model.chunks()[0]->entities[i]);
    EXPECT_TRUE(corners);
    // An ASSERT cannot be used in a lambda that returns a value, so missing corners give 0.0, and
    // the check that `below` is negative then stops the test.
    return corners ? std::min({(*corners)[0].y, (*corners)[1].y, (*corners)[2].y, (*corners)[3].y}) : 0.0;
  };
  const double below = frame_bottom(0);
  ASSERT_LT(below, 0.0);
  // A box of zero height is still valid. With a frame bottom of -0.8 the query runs along y =
  // -0.4, under the glyphs but inside the frame.
  EXPECT_EQ(spatial_query_positions(index, IndexBox{3, below / 2, 3.01, below / 2}, false),
            (std::vector<std::uint32_t>{0}));
  const double m_bottom = frame_bottom(1);
  // Stays 1e-6 above the frame's bottom edge, so the hit does not depend on the query tolerance.
  EXPECT_EQ(spatial_query_positions(index, IndexBox{20.5, m_bottom + 1e-6, 20.51, m_bottom + 1e-6}, false),
            (std::vector<std::uint32_t>{1}));
}

}  // namespace
}  // namespace quodra::engine
