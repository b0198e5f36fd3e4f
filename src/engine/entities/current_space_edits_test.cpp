// Adding entities to a space of the active drawing and replacing their geometry there.
#include "engine/entities/current_space_edits.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"

namespace quodra::engine {
namespace {

doc::EntityKind unit_line() { return doc::Line{{0, 0, 0}, {1, 0, 0}}; }

doc::Common common_on(std::string layer) {
  doc::Common c;
  c.layer = std::move(layer);
  return c;
}

TEST(ActiveDrawingEdits, WithoutADrawingNothingHappens) {
  Session s = new_session();
  EXPECT_EQ(add_entity_to_space(s, doc::Space::model(), {}, unit_line()).error(), CommandError::no_active_document());
  EXPECT_EQ(active_doc_set_entity_geometry(s, doc::Handle{1}, unit_line()).error(), CommandError::no_active_document());
}

TEST(ActiveDrawingEdits, AddAndEditLeaveSnapshotsAlone) {
  Session s = new_session();
  new_drawing_document(s, false);
  // A reference to the slot's pointer, so it follows the session when an edit swaps in a copy.
  doc::SharedDrawing& active = s.current_document()->drawing;
  const doc::SharedDrawing undo = active;  // an undo snapshot shares the drawing
  const std::uint64_t seed = active->handle_seed;

  // A missing layout fails, but the layer it made and the handle it took stay used.
  auto bad = add_entity_to_space(s, doc::Space::paper("Missing"), common_on("Pipes"), unit_line());
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), CommandError::message("no such space"));
  // Even the failed call has made the drawing the session's own, because the space is looked up
  // after that step.
  EXPECT_NE(active.get(), undo.get());
  auto h = add_entity_to_space(s, doc::Space::model(), {}, unit_line());
  ASSERT_TRUE(h);
  // The failed call used up the handle `seed`, so the first entity that succeeds gets the next
  // one.
  EXPECT_EQ(h->value, seed + 1);
  EXPECT_NE(doc::layer_by_name(*active, "Pipes"), nullptr);
  EXPECT_EQ(doc::layer_by_name(*undo, "Pipes"), nullptr);
  // The snapshot still has neither the layer nor the line, although the session's drawing holds
  // both.
  EXPECT_EQ(undo->model.count(), 0u);

  EXPECT_EQ(active_doc_set_entity_geometry(s, doc::Handle{1}, doc::Circle{}).error(),
            CommandError::message("no such entity Handle(1)"));
  // Sharing the drawing again forces the next edit to copy it; without this second holder the line
  // could be replaced in place and the comparison below would prove nothing.
  const doc::SharedDrawing before = active;
  ASSERT_TRUE(active_doc_set_entity_geometry(s, *h, doc::Circle{}));
  EXPECT_TRUE((*doc::entity_by_handle(*before, *h))->kind.is<doc::Line>());
  EXPECT_TRUE((*doc::entity_by_handle(*active, *h))->kind.is<doc::Circle>());
}

TEST(ActiveDrawingEdits, NoHandleLeftRefusesBeforeAnyChange) {
  Session s = new_session();
  new_drawing_document(s, false);
  doc::SharedDrawing& active = s.current_document()->drawing;
  // The seed is set before the snapshot is taken, so that both pointers start out on the same
  // exhausted drawing.
  doc::drawing_make_mut(active).handle_seed = UINT64_MAX;
  const doc::SharedDrawing before = active;
  auto refused = add_entity_to_space(s, doc::Space::model(), common_on("New"), unit_line());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), CommandError::message(doc::kHandlesExhausted));
  // With two holders, a call that went as far as making the drawing its own would have left a
  // different pointer here.
  EXPECT_EQ(active.get(), before.get());  // not even copied
}

}  // namespace
}  // namespace quodra::engine
