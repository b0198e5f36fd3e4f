// Tests of the per-chunk cache of associative objects: what counts as one, the order
// over spaces, and that an edit after a look-up is never hidden by the cache.
#include "engine/session/associative_index.h"

#include <gtest/gtest.h>

#include "doc/drawing.h"
#include "doc/layout.h"

namespace quodra::engine {
namespace {

using doc::Handle;

doc::Entity bare_entity(std::uint64_t h, doc::EntityKind kind) {
  doc::Entity e;
  e.handle = Handle{h};
  e.kind = std::move(kind);
  return e;
}

doc::Hatch hatch(bool associative, std::vector<Handle> sources) {
  doc::Hatch h;
  h.associative = associative;
  h.loops.push_back(doc::HatchLoop{{}, true, std::move(sources), {}});
  return h;
}

doc::Dimension dimension(std::vector<doc::DimAssoc> assoc) {
  doc::Dimension d;
  d.assoc = std::move(assoc);
  return d;
}

TEST(AssociativeIndex, FindsAssociativeObjectsInDrawOrderOverSpaces) {
  doc::Drawing d = doc::new_drawing();
  d.model.upsert(bare_entity(0x30, doc::Line{}));
  d.model.upsert(bare_entity(0x31, hatch(true, {Handle{0x30}})));
  d.model.upsert(bare_entity(0x32, hatch(false, {Handle{0x30}})));  // not associative
  d.model.upsert(bare_entity(0x33, dimension({})));                 // nothing attached
  doc::DimAssoc crossing{"defpt", Handle{0x30}, {doc::DimSnap::Intersection{Handle{0x34}}}};
  d.model.upsert(bare_entity(0x35, dimension({crossing, {"p13", Handle{0x36}, {doc::DimSnap::End{}}}})));
  doc::DrawingLayout sheet;
  sheet.name = "Sheet";
  sheet.entities.upsert(bare_entity(0x40, hatch(true, {})));
  d.layouts.push_back(std::move(sheet));

  const std::vector<AssociativeObject> expected{
      {Handle{0x31}, true, {Handle{0x30}}},
      {Handle{0x35}, false, {Handle{0x30}, Handle{0x34}, Handle{0x36}}},
      {Handle{0x40}, true, {}},
  };
  EXPECT_EQ(associative_objects(d), expected);
  EXPECT_EQ(associative_objects(d), expected);  // from the cache
}

TEST(AssociativeIndex, EditsAfterALookUpAreSeen) {
  // A drawing held by one owner only: without the cache's own reference its chunk
  // would be written in place, under the entry that describes it.
  doc::Drawing d = doc::new_drawing();
  d.model.upsert(bare_entity(0x30, doc::Line{}));
  d.model.upsert(bare_entity(0x31, hatch(true, {Handle{0x30}})));
  ASSERT_EQ(associative_objects(d).size(), 1u);

  d.model.upsert(bare_entity(0x32, dimension({{"defpt", Handle{0x30}, {doc::DimSnap::Start{}}}})));
  d.model.edit(Handle{0x31})->kind.get_if<doc::Hatch>()->associative = false;
  const std::vector<AssociativeObject> now = associative_objects(d);
  ASSERT_EQ(now.size(), 1u);
  EXPECT_EQ(now[0].handle, Handle{0x32});

  // A chunk remembered as it was just written stands for that chunk only.
  remember_associative_objects(d.model.chunks().front(), chunk_associative_objects(*d.model.chunks().front()));
  d.model.edit(Handle{0x32})->kind = doc::Line{};
  EXPECT_TRUE(associative_objects(d).empty());
}

}  // namespace
}  // namespace quodra::engine
