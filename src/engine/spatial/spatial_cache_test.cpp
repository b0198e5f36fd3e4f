// Tests of the shared index cache: size thresholds, exact hits, patching one changed
// chunk against a fresh build, staleness, eviction and the query box rules.
#include "engine/spatial/spatial_cache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/testing/test_entities.h"
#include "render/entity_extents.h"
#include "text/font_settings.h"

namespace quodra::engine {
namespace {

using doc::Entity;
using doc::Handle;
using testing::line_entity;

// Checks the index cache through its public functions, mostly on rows of short lines whose boxes
// are easy to predict: line i runs from x = dx + i to dx + i + 0.5 and from y = 0 to 1. Tests
// compare the returned pointers to tell reuse from rebuilding, and compare query answers with
// known positions or with a plain scan. The cache and the font settings are process-wide, so
// indexes left by earlier tests may still be present and changed settings have to be put back.
doc::Drawing line_drawing(int n, std::uint64_t first = 0x100, double dx = 0) {
  doc::Drawing d = doc::new_drawing();
  for (int i = 0; i < n; ++i) d.model.upsert(line_entity(first + i, dx + i, 0, dx + i + 0.5, 1));
  return d;
}

// The reference answer: measures each entity anew and tests it against the box without an index.
// Positions advance for entities with empty extents too, as they do in the index. No padding is
// applied, so it agrees with index_query_box only while no box edge falls inside the padding.
std::vector<std::uint32_t> brute(const doc::Drawing& d, const geom::Extents& q) {
  std::vector<std::uint32_t> out;
  std::uint32_t pos = 0;
  d.model.for_each([&](const Entity& e) {
    geom::Extents b = render::entity_extents(d, e);
    if (!b.is_empty() && b.min.x <= q.max.x && q.min.x <= b.max.x && b.min.y <= q.max.y && q.min.y <= b.max.y)
      out.push_back(pos);
    ++pos;
  });
  return out;
}

// The 255 lines are one short of kIndexThreshold. Ten lines and a block reference are indexed only
// by the lookup that has the block-reference rule.
TEST(SpatialCache, IndexesLargeSpacesAndSmallOnesWithBlockReferences) {
  doc::Drawing d = line_drawing(255);
  EXPECT_EQ(spatial_index_for_space(d, std::nullopt), nullptr);
  EXPECT_EQ(spatial_index_if_large(d, std::nullopt), nullptr);
  // The reference names no block; its kind alone is what counts.
  Entity ins;
  ins.handle = Handle{0x5000};
  ins.kind = doc::Insert{};
  d.model.upsert(ins);  // 256 entities now: both entries index
  EXPECT_NE(spatial_index_if_large(d, std::nullopt), nullptr);
  doc::Drawing small = line_drawing(10);
  small.model.upsert(ins);
  EXPECT_NE(spatial_index_for_space(small, std::nullopt), nullptr);
  EXPECT_EQ(spatial_index_if_large(small, std::nullopt), nullptr);
  EXPECT_EQ(spatial_index_for_space(small, std::string_view("no such layout")), nullptr);
}

TEST(SpatialCache, SameStateGivesTheSameSharedIndex) {
  doc::Drawing d = line_drawing(300);
  SharedSpatialIndex a = spatial_index_if_large(d, std::nullopt);
  SharedSpatialIndex b = spatial_index_if_large(d, std::nullopt);
  EXPECT_EQ(a, b);
  EXPECT_EQ(cached_index_if_current(d, std::nullopt), a);
  // Only an upper bound can be checked, since the number depends on which tests ran before.
  EXPECT_LE(spatial_cache_size(), 4u);
}

// The fixed seed makes each run place the same 5000 lines. The test covers both how much is reused
// and whether the patched tree still answers correctly.
TEST(SpatialCache, OneEditPatchesAndAnswersLikeAFreshBuild) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> pos(-1000, 1000), len(0, 40);
  doc::Drawing d = doc::new_drawing();
  for (int i = 0; i < 5000; ++i) {
    const double x = pos(rng), y = pos(rng);
    // The lines run downward, so their start and end are not the corners of their boxes.
    d.model.upsert(line_entity(0x100 + i, x, y, x + len(rng), y - len(rng)));
  }
  SharedSpatialIndex first = cached_spatial_index(d, d.model);
  // An index left by an earlier test may serve as base, but it shares no chunk with this drawing
  // and so cannot be patched.
  EXPECT_FALSE(first->patched);
  d.model.replace(line_entity(0x100 + 2500, 5000, 5000, 5001, 5001));  // one chunk changes
  SharedSpatialIndex second = cached_spatial_index(d, d.model);
  EXPECT_TRUE(second->patched);
  ASSERT_EQ(first->index.caches().size(), second->index.caches().size());
  std::size_t shared = 0;
  // Equal pointers mean that the box cache of a chunk was taken over, not measured again; just the
  // edited chunk may differ.
  for (std::size_t i = 0; i < first->index.caches().size(); ++i)
    shared += first->index.caches()[i] == second->index.caches()[i];
  EXPECT_EQ(shared, first->index.caches().size() - 1);
  for (int q = 0; q < 60; ++q) {
    const double x = pos(rng), y = pos(rng);
    const geom::Extents box{{x, y}, {x + len(rng) * 5, y + len(rng) * 5}};
    auto got = index_query_box(*second, box, false);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, brute(d, box)) << q;
  }
  // Nothing else lies near (5000, 5000), so the single hit shows that the moved line was filed at
  // its new place.
  auto far = index_query_box(*second, {{4999, 4999}, {5002, 5002}}, false);
  ASSERT_TRUE(far);
  EXPECT_EQ(far->size(), 1u);
}

// The lines do not use DIMSCALE, yet the index goes stale: the context is compared as a whole,
// without asking which entities depend on it.
TEST(SpatialCache, ContextChangesMakeTheIndexStale) {
  doc::Drawing d = line_drawing(400);
  SharedSpatialIndex a = cached_spatial_index(d, d.model);
  doc::set_header_var(d.header, "DIMSCALE", doc::HeaderValue{std::string(" 2.5 ")});
  EXPECT_DOUBLE_EQ(effective_dimscale(d), 2.5);
  // Has to come before the next build, which would put a current index into the cache.
  EXPECT_EQ(cached_index_if_current(d, std::nullopt), nullptr);
  SharedSpatialIndex b = cached_spatial_index(d, d.model);
  EXPECT_NE(a, b);
  // The chunks are all unchanged, so only the differing context rules out patching.
  EXPECT_FALSE(b->patched);
  EXPECT_NE(a->index.caches()[0], b->index.caches()[0]);  // nothing reused across contexts
  // A point is not a scale, so the value falls back to 1.
  doc::set_header_var(d.header, "DIMSCALE", doc::HeaderValue{geom::Vec3{1, 2, 3}});
  EXPECT_DOUBLE_EQ(effective_dimscale(d), 1);
}

// ATTMODE decides which attributes a block reference shows, so its reach; it is read as
// the renderer reads it, whether the file held it as an integer, a real or a text.
TEST(SpatialCache, AttmodeInAnyFormMakesTheIndexStale) {
  struct Case {
    doc::HeaderValue value;
    bool stale;
  };
  // The forms that read as 1 equal the starting value and must still hit the cache; those that
  // read as 0 or 2 must miss.
  const Case cases[] = {
      {doc::HeaderValue{std::int64_t{1}}, false}, {doc::HeaderValue{1.0}, false},
      {doc::HeaderValue{std::string(" 1 ")}, false}, {doc::HeaderValue{std::int64_t{0}}, true},
      {doc::HeaderValue{0.0}, true},  {doc::HeaderValue{std::string("0")}, true},
      {doc::HeaderValue{std::string(" 2 ")}, true}, {doc::HeaderValue{2.0}, true},
  };
  for (const Case& c : cases) {
    doc::Drawing d = line_drawing(300);
    doc::set_header_var(d.header, "ATTMODE", doc::HeaderValue{std::int64_t{1}});
    SharedSpatialIndex a = cached_spatial_index(d, d.model);
    // The model is left alone, so its chunks match and the context alone decides.
    doc::set_header_var(d.header, "ATTMODE", c.value);
    EXPECT_EQ(cached_index_if_current(d, std::nullopt) == nullptr, c.stale) << doc::header_int_or(d.header, "ATTMODE", 1);
    EXPECT_EQ(cached_spatial_index(d, d.model) != a, c.stale);
  }
}

// Texts are laid out in the faces the process-wide font settings choose, so changing
// them (SETVAR FONTALT, FONTFALLBACK) must not leave text boxes of the old faces filed.
TEST(SpatialCache, FontSettingsMakeTheIndexStale) {
  // Kept so that the settings can be restored for the tests that follow.
  const std::string alt = text::font_alt_setting(), fallback = text::font_fallback_setting();
  doc::Drawing d = line_drawing(300);
  SharedSpatialIndex a = cached_spatial_index(d, d.model);
  // Picks a name other than the current one, since setting the same value again would leave the
  // index valid.
  text::set_font_alt(alt == "simplex" ? "txt" : "simplex");
  EXPECT_EQ(cached_index_if_current(d, std::nullopt), nullptr);
  SharedSpatialIndex b = cached_spatial_index(d, d.model);
  EXPECT_NE(a, b);
  // The index `b` was built after the first change and is current until this line, so the miss
  // below is due to the fallback alone.
  text::set_font_fallback(fallback == "Noto Sans" ? "DejaVu Sans" : "Noto Sans");
  EXPECT_EQ(cached_index_if_current(d, std::nullopt), nullptr);
  // Failed EXPECT checks do not leave the test, so the settings are restored even after one.
  text::set_font_alt(alt);
  text::set_font_fallback(fallback);
}

// Five separate drawings need five indexes. Adding the fifth drops the first, and anything earlier
// tests left behind has gone before it.
TEST(SpatialCache, KeepsTheFourMostRecentlyUsed) {
  std::vector<doc::Drawing> spaces;
  for (int i = 0; i < 5; ++i) spaces.push_back(line_drawing(300, 0x100, i * 1000.0));
  std::vector<SharedSpatialIndex> made;
  for (const doc::Drawing& d : spaces) made.push_back(cached_spatial_index(d, d.model));
  EXPECT_EQ(spatial_cache_size(), 4u);
  EXPECT_EQ(cached_index_if_current(spaces[0], std::nullopt), nullptr);
  // These lookups do not reorder the cache, so checking one index cannot affect the next.
  for (int i = 1; i < 5; ++i) EXPECT_EQ(cached_index_if_current(spaces[i], std::nullopt), made[i]);
}

// Sixteen levels of blocks that each place the next one four times: measured once per
// block, not 4^16 times; a block that holds itself adds nothing more.
TEST(SpatialCache, NestedBlockReferencesAreMeasuredOncePerBlock) {
  doc::Drawing d = doc::new_drawing();
  for (int level = 0; level < 16; ++level) {
    auto block = std::make_shared<doc::BlockDefinition>();
    block->name = "L" + std::to_string(level);
    block->entities.upsert(line_entity(0x10, 0, 0, 1, 1));
    for (int k = 0; k < 4; ++k) {
      Entity ins;
      // The four references need handles that differ from each other and from the line's 0x10, or
      // upsert would replace one with another. Blocks can repeat the handles because each has its
      // own store.
      ins.handle = Handle{0x20u + k};
      ins.kind = doc::Insert{.block = "L" + std::to_string(level + 1), .insert = {double(k), 0, 0}};
      block->entities.upsert(ins);
    }
    d.blocks[block->name] = block;
  }
  auto self = std::make_shared<doc::BlockDefinition>();
  self->name = "L16";
  self->entities.upsert(line_entity(0x10, 0, 0, 1, 1));
  Entity back;
  back.handle = Handle{0x30};
  // The last block places itself, so measuring that followed each reference without a stop would
  // not end.
  back.kind = doc::Insert{.block = "L16", .insert = {100, 100, 0}};
  self->entities.upsert(back);
  d.blocks["L16"] = self;
  Entity top;
  top.handle = Handle{0x40};
  top.kind = doc::Insert{.block = "L0"};
  // Returning at all is part of the test, because following each reference separately would mean
  // 4^16, over four billion, visits to L16.
  const geom::Extents box = render::entity_extents(d, top);
  EXPECT_DOUBLE_EQ(box.min.x, 0);
  // The line of L1 placed at x = 3 already reaches 4; deeper levels can only add to that.
  EXPECT_GE(box.max.x, 4);
}

TEST(SpatialCache, QueryBoxRules) {
  doc::Drawing d = line_drawing(300);
  Entity ray;
  ray.handle = Handle{0x9000};
  ray.kind = doc::Ray{};
  d.model.upsert(ray);  // position 300
  d.model.upsert(line_entity(0x9001, 10 + 1e-8, 0, 11, 1));  // just beyond x = 10: found by the padding
  SharedSpatialIndex index = cached_spatial_index(d, d.model);
  auto near = index_query_box(*index, {{0, 0}, {10, 10}}, false);
  ASSERT_TRUE(near);
  // The query's padding is about 2e-8, so it covers the gap of 1e-8. The line found this way was
  // added last and has the highest position.
  EXPECT_EQ(near->back(), 301u);
  EXPECT_TRUE(std::is_sorted(near->begin(), near->end()));
  auto with_rays = index_query_box(*index, {{0, 0}, {10, 10}}, true);
  EXPECT_NE(std::find(with_rays->begin(), with_rays->end(), 300u), with_rays->end());
  const double inf = std::numeric_limits<double>::infinity();
  // An infinite bound and one beyond 1e150 give no value, which differs from an empty answer.
  EXPECT_FALSE(index_query_box(*index, {{0, 0}, {inf, 1}}, true));
  EXPECT_FALSE(index_query_box(*index, {{0, 0}, {1e151, 1}}, true));
  // The smallest x, 5, exceeds the largest, 1, so the tree is not searched and just the ray is
  // returned.
  auto inverted = index_query_box(*index, {{5, 0}, {1, 1}}, true);
  ASSERT_TRUE(inverted);
  EXPECT_EQ(*inverted, std::vector<std::uint32_t>{300});
  EXPECT_TRUE(index_query_box(*index, {{5, 0}, {1, 1}}, false)->empty());
  const geom::Extents all = indexed_extents(*index);
  EXPECT_DOUBLE_EQ(all.min.x, 0);
  // The last line of the row starts at 299 and is half a unit wide.
  EXPECT_DOUBLE_EQ(all.max.x, 299.5);  // the ray (at x 0, unbounded) adds nothing
}

// Each case adds one entity to 300 ordinary lines, so its position is 300 and the expected counts
// are 301 or 300. The point at 1e200 has finite coordinates and is still filed as unbounded.
TEST(SpatialCache, FarEntitiesAreUnboundedAndBoxlessOnesFoundNowhere) {
  Entity empty_text;
  empty_text.kind = doc::Text{};  // no characters: empty extents
  Entity far_point;
  far_point.kind = doc::Point{{1e200, 0, 0}};
  struct Case {
    const char* what;
    Entity entity;
    bool unbounded;  // else it has no box: no query finds it and a partial view leaves it out
  };
  const Case cases[] = {{"ray", Entity{.kind = doc::Ray{}}, true},
                        {"xline", Entity{.kind = doc::XLine{}}, true},
                        {"point at 1e200", far_point, true},
                        {"empty text", empty_text, false},
                        {"hatch without loops", Entity{.kind = doc::Hatch{}}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc::Drawing d = line_drawing(300);
    Entity e = c.entity;
    e.handle = Handle{0x9000};
    d.model.upsert(e);  // position 300
    SharedSpatialIndex index = cached_spatial_index(d, d.model);
    EXPECT_EQ(index->unbounded, c.unbounded ? std::vector<std::uint32_t>{300} : std::vector<std::uint32_t>{});
    const geom::Extents big{{-1e6, -1e6}, {1e6, 1e6}};
    auto with = index_query_box(*index, big, true);
    ASSERT_TRUE(with);
    // A boxless entity is missing even from a box that holds all the lines, and asking for the
    // unbounded ones does not bring it back.
    EXPECT_EQ(with->size(), c.unbounded ? 301u : 300u);
    EXPECT_EQ(with->back(), c.unbounded ? 300u : 299u);
    // Drawing a part of the view lists an unbounded one once.
    auto drawn = entities_meeting_box(d, std::nullopt, {{0, 0}, {10, 10}});
    // A value is expected because 301 entities pass the size threshold and the box covers only the
    // start of the row; a box around the whole tree would give none.
    ASSERT_TRUE(drawn);
    EXPECT_EQ(std::count_if(drawn->begin(), drawn->end(), [](const doc::Entity* p) { return p->handle.value == 0x9000; }),
              c.unbounded ? 1 : 0);
  }
}

}  // namespace
}  // namespace quodra::engine
