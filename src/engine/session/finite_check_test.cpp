// Tests of the after-command coordinate check: only changed records are judged, by
// their numbers and by their extents, in spaces and in blocks.
#include "engine/session/finite_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "doc/block_definition.h"
#include "doc/drawing.h"
#include "doc/extents/extents.h"
#include "doc/layout.h"

namespace quodra::engine {
namespace {

using doc::Entity;
using doc::Handle;

Entity circle_entity(std::uint64_t h, double x, double r) {
  Entity e;
  e.handle = Handle{h};
  e.kind = doc::Circle{{x, 0, 0}, r};
  return e;
}

doc::Drawing base() {
  doc::Drawing d = doc::new_drawing();
  d.model.upsert(circle_entity(0x20, 0, 1));
  d.model.upsert(circle_entity(0x21, 5, 1));
  return d;
}

TEST(FiniteCheck, ChangedRecordsOnly) {
  const doc::Drawing before = base();
  EXPECT_EQ(find_non_finite_change(before, before), std::nullopt);  // nothing changed

  // Finite numbers whose extents overflow: centre and radius near the largest real.
  doc::Drawing after = before;
  after.model.edit(Handle{0x21})->kind = doc::Circle{{1.7e308, 0, 0}, 1.7e308};
  EXPECT_EQ(find_non_finite_change(before, after), Handle{0x21});

  doc::Drawing nan_radius = before;
  nan_radius.model.upsert(circle_entity(0x22, 0, std::nan("")));
  EXPECT_EQ(find_non_finite_change(before, nan_radius), Handle{0x22});

  // A bad record the command did not touch is not this command's fault.
  doc::Drawing bad_before = before;
  bad_before.model.edit(Handle{0x20})->kind = doc::Circle{{0, 0, 0}, std::numeric_limits<double>::infinity()};
  doc::Drawing moved = bad_before;
  moved.model.edit(Handle{0x21})->kind = doc::Circle{{9, 0, 0}, 1};
  EXPECT_EQ(find_non_finite_change(bad_before, moved), std::nullopt);
}

// One record judged: the very record the old store holds is never looked at, however
// bad; the same numbers in a new record are reported; a finite new line is not.
TEST(FiniteCheck, OneChangedEntity) {
  doc::Drawing d = base();
  d.model.upsert(circle_entity(0x22, 0, std::nan("")));
  const doc::SharedEntity& bad = *d.model.find(Handle{0x22});
  doc::BlockExtentsCache pass;
  EXPECT_FALSE(changed_entity_not_finite(&d.model, d, bad, pass));
  EXPECT_TRUE(changed_entity_not_finite(nullptr, d, bad, pass));
  const doc::SharedEntity copy = std::make_shared<const Entity>(*bad);
  EXPECT_TRUE(changed_entity_not_finite(&d.model, d, copy, pass));
  Entity line;
  line.handle = Handle{0x30};
  line.kind = doc::Line{{0, 0, 0}, {1e300, 1e300, 0}};
  EXPECT_FALSE(changed_entity_not_finite(&d.model, d, std::make_shared<const Entity>(line), pass));
}

TEST(FiniteCheck, NumbersCountWhenThereIsNothingToMeasure) {
  const doc::Drawing before = base();
  // No vertices, so no extents: the undefined elevation alone makes it offending.
  doc::Drawing empty_polyline = before;
  doc::LwPolyline p;
  p.elevation = std::nan("");
  Entity e;
  e.handle = Handle{0x30};
  e.kind = p;
  empty_polyline.model.upsert(e);
  EXPECT_EQ(find_non_finite_change(before, empty_polyline), Handle{0x30});

  // A common property is checked like the geometry.
  doc::Drawing scaled = before;
  scaled.model.edit(Handle{0x20})->common.set_ltscale(std::numeric_limits<double>::infinity());
  EXPECT_EQ(find_non_finite_change(before, scaled), Handle{0x20});
}

TEST(FiniteCheck, NewLayoutAgainstNoStore) {
  const doc::Drawing before = base();
  doc::Drawing after = before;
  doc::DrawingLayout sheet;
  sheet.name = "Sheet 9";
  sheet.entities.upsert(circle_entity(0x50, 1, 1));
  sheet.entities.upsert(circle_entity(0x51, std::numeric_limits<double>::infinity(), 1));
  after.layouts.push_back(std::move(sheet));
  EXPECT_EQ(find_non_finite_change(before, after), Handle{0x51});
  EXPECT_EQ(store_non_finite_change(nullptr, after.layouts.back().entities, after), Handle{0x51});
  EXPECT_EQ(store_non_finite_change(&after.layouts.back().entities, after.layouts.back().entities, after),
            std::nullopt);
}

TEST(FiniteCheck, Blocks) {
  const doc::Drawing before = base();
  auto make_block = [](const char* name, double radius) {
    auto b = std::make_shared<doc::BlockDefinition>();
    b->name = name;
    b->entities.upsert(circle_entity(0x40, 0, radius));
    return b;
  };
  doc::Drawing good = before;
  good.blocks["A"] = make_block("A", 2);
  EXPECT_EQ(find_non_finite_change(before, good), std::nullopt);
  EXPECT_EQ(first_bad_changed_block(good.blocks, before, good), std::nullopt);

  doc::Drawing bad = good;
  bad.blocks["B"] = make_block("B", std::nan(""));
  EXPECT_EQ(find_non_finite_change(good, bad), Handle{0x40});
  EXPECT_EQ(find_non_finite_change(bad, bad), std::nullopt);  // the same shared definitions
}

}  // namespace
}  // namespace quodra::engine
