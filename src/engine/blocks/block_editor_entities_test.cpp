// A block's entities back from its working drawing: untouched records stay bit for bit,
// edited and new ones come back by the base point, erased ones are gone.
#include "engine/blocks/block_editor_entities.h"

#include <gtest/gtest.h>

#include "doc/drawing.h"
#include "doc/entity/transform.h"

namespace quodra::engine {
namespace {

doc::Entity line_record(std::uint64_t handle, double x0, double y0, double x1, double y1) {
  return doc::Entity{doc::Handle{handle}, doc::Common{}, doc::Line{{x0, y0, 0}, {x1, y1, 0}}};
}

doc::Entity moved(doc::Entity e, double dx, double dy) {
  doc::transform_entity(e.kind, geom::Affine2::translation(dx, dy));
  return e;
}

std::vector<doc::Entity> entities(const doc::EntityStore& store) {
  std::vector<doc::Entity> out;
  store.for_each([&](const doc::Entity& e) { out.push_back(e); });
  return out;
}

TEST(BlockEntitiesFromEditor, UntouchedObjectsKeepTheirStoredValues) {
  // 0.1 moved by -10 and back is no longer 0.1, which is why unchanged records are kept.
  ASSERT_NE(0.1 - 10.0 + 10.0, 0.1);
  doc::EntityStore stored = doc::new_entity_store();
  const doc::Entity kept = line_record(1, 0.1, 0.7, 0.3, 0.9), edited = line_record(2, 0.2, 0.2, 1, 1),
                    erased = line_record(3, 5, 5, 6, 6);
  for (const doc::Entity& e : {kept, edited, erased}) doc::store_upsert_entity(stored, e);

  doc::Drawing working = doc::new_drawing();
  doc::store_upsert_entity(working.model, moved(kept, -10, -5));
  doc::store_upsert_entity(working.model, moved(moved(edited, -10, -5), 1, 0));
  doc::store_upsert_entity(working.model, line_record(9, 0, 0, 1, 0));  // drawn in the editor

  const std::vector<doc::Entity> out = entities(block_entities_from_editor(stored, {10, 5}, working));
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0], kept);
  EXPECT_EQ(out[1], moved(moved(moved(edited, -10, -5), 1, 0), 10, 5));
  EXPECT_NE(out[1], moved(edited, 1, 0));  // the edited object takes the working values back
  EXPECT_EQ(out[2], line_record(9, 10, 5, 11, 5));
}

TEST(BlockEntitiesFromEditor, BaseAtTheOriginSharesTheWorkingStore) {
  doc::Drawing working = doc::new_drawing();
  doc::store_upsert_entity(working.model, line_record(1, 0, 0, 1, 1));
  const doc::EntityStore out = block_entities_from_editor(doc::new_entity_store(), {0, 0}, working);
  ASSERT_EQ(out.chunks().size(), working.model.chunks().size());
  EXPECT_EQ(out.chunks().front().get(), working.model.chunks().front().get());
}

}  // namespace
}  // namespace quodra::engine
