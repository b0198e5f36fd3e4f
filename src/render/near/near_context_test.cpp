// Near contexts: the marker size rule, what makes a snapshot stale, and the cache of two.
#include "render/near/near_context.h"

#include <gtest/gtest.h>

#include <cmath>

#include "doc/block_definition.h"
#include "doc/header_vars.h"

namespace quodra::render {
namespace {

// Checks the marker size rule and the fallback for reals on fresh drawings, then follows one
// drawing through edits to see which of them lead to another context. Contexts are told apart by
// pointer, so earlier ones are held in variables: a freed context's address could otherwise be
// reused and look like a hit. The cache is process-wide, so the last part asks for three new
// states in a row, which pushes out whatever was there before.
TEST(NearContext, PointMarkerSize) {
  struct Case { std::optional<doc::HeaderValue> mode, size; double expected; };
  // Modes 35 and 34 reduce to shapes 3 and 2, while 64 is shape 0 and counts as fixed by its flag
  // alone.
  const Case cases[] = {
      {std::int64_t{3}, 0.5, 0.5},          {std::int64_t{35}, 2.0, 2.0},
      {std::int64_t{34}, 2.0, 2.0},         {std::int64_t{64}, 2.0, 2.0},
      {std::int64_t{98}, 2.0, 2.0},         {std::int64_t{0}, 2.0, 0.0},
      {std::int64_t{1}, 2.0, 0.0},          {std::nullopt, 2.0, 0.0},
      {std::int64_t{3}, -5.0, 0.0},         {std::int64_t{3}, 0.0, 0.0},
      {std::int64_t{3}, INFINITY, 0.0},     {std::int64_t{3}, std::string("x"), 0.0},
      {std::int64_t{3}, doc::Vec3{1, 1, 0}, 0.0}, {std::int64_t{3}, std::string(" 0.25 "), 0.25},
      {std::int64_t{3}, std::int64_t{2}, 2.0},
  };
  for (const Case& c : cases) {
    doc::Drawing d = doc::new_drawing();
    if (c.mode) doc::set_header_var(d.header, "PDMODE", *c.mode);
    if (c.size) doc::set_header_var(d.header, "PDSIZE", *c.size);
    EXPECT_EQ(point_marker_size(d), c.expected) << c.expected;
  }
  doc::Drawing d = doc::new_drawing();
  for (doc::HeaderValue v : {doc::HeaderValue{NAN}, doc::HeaderValue{doc::Vec3{}}}) {
    doc::set_header_var(d.header, "DIMSCALE", v);
    EXPECT_EQ(header_real(d.header, "DIMSCALE", 1.0), 1.0);
  }
}

TEST(NearContext, SnapshotsAndTheCacheOfTwo) {
  doc::Drawing d = doc::new_drawing();
  d.layers.push_back(doc::new_layer("A"));
  auto first = near_context_cached(d);
  EXPECT_EQ(near_context_cached(d), first);

  d.layers.back().color = doc::Color::index(5);  // colours do not matter
  EXPECT_EQ(near_context_cached(d), first);
  d.layers.back().on = false;
  auto off = near_context_cached(d);
  EXPECT_NE(off, first);
  EXPECT_EQ(off->hidden_layers, std::vector<std::string>{"A"});

  d.blocks["B"] = std::make_shared<doc::BlockDefinition>(doc::new_block_definition("B"));
  auto with_block = near_context_cached(d);
  EXPECT_NE(with_block, off);
  EXPECT_TRUE(with_block->known_blocks.contains(d.blocks["B"].get()));
  // The contents are equal and only the address differs, which is enough to make the snapshot
  // stale.
  d.blocks["B"] = std::make_shared<doc::BlockDefinition>(*d.blocks["B"]);  // an edit replaces the object
  EXPECT_NE(near_context_cached(d), with_block);

  // Three drawings in turn: every call builds; two in turn are served from the cache.
  doc::Drawing a = doc::new_drawing(), b = doc::new_drawing(), c = doc::new_drawing();
  doc::set_header_var(a.header, "DIMSCALE", 2.0);
  doc::set_header_var(b.header, "DIMSCALE", 3.0);
  doc::set_header_var(c.header, "DIMSCALE", 4.0);
  auto held = near_context_cached(a);
  auto cb = near_context_cached(b);
  auto cc = near_context_cached(c);
  // The cache holds b and c here, so a is rebuilt and b drops out, leaving c and a for the two
  // hits below.
  auto again = near_context_cached(a);
  EXPECT_NE(again, held);  // evicted and built afresh
  EXPECT_EQ(held->dimscale, 2.0);  // a held context stays usable
  EXPECT_EQ(near_context_cached(c), cc);
  EXPECT_EQ(near_context_cached(a), again);
}

}  // namespace
}  // namespace quodra::render
