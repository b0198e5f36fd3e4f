// The object-selection step and the handle look-ups of the current drawing.
#include <gtest/gtest.h>

#include "doc/drawing.h"
#include "engine/selection/object_lookup.h"
#include "engine/selection/object_selection.h"
#include "engine/session/operations.h"
#include "engine/session/session_picks.h"
#include "engine/testing/test_entities.h"

namespace quodra::engine {
namespace {

using doc::Handle;
using testing::drawing_session;

// Short form for a handle list written as numbers, kept in the given order.
std::vector<Handle> hs(std::initializer_list<std::uint64_t> v) {
  std::vector<Handle> out;
  for (auto x : v) out.push_back(Handle{x});
  return out;
}

TEST(ObjectSelection, WordsPicksAndUndo) {
  Session s = drawing_session();
  ObjectSelection sel = new_object_selection(s);
  EXPECT_FALSE(sel.done);
  EXPECT_EQ(object_selection_prompt(sel).text, "Select objects");

  // Blanks around the word and its case are ignored: " A " is read as "a".
  for (const char* w : {" A ", "ADD"}) {
    select_objects_step(sel, s, CommandInput::text(w));
    EXPECT_EQ(sel.mode, SelectionMode::Add);
  }
  // Only the full word or its one letter counts, so "rem" is refused. An empty text is refused as
  // well; it is not the same input as Enter.
  for (const char* w : {"ad", "rem", "addd", ""}) {
    select_objects_step(sel, s, CommandInput::text(w));
    EXPECT_EQ(s.history.back(), "*Invalid selection*") << w;
  }

  select_objects_step(sel, s, CommandInput::handles(hs({1, 2})));
  EXPECT_EQ(s.history.back(), "2 found, 2 total");
  select_objects_step(sel, s, CommandInput::handles(hs({1})));  // already selected: nothing recorded
  EXPECT_EQ(s.history.back(), "1 found, 2 total");
  EXPECT_EQ(sel.history.size(), 1u);
  // All five count as found, but only 3, 4 and 5 are new, and only those are recorded for undo.
  select_objects_step(sel, s, CommandInput::handles(hs({1, 2, 3, 4, 5})));
  EXPECT_EQ(s.history.back(), "5 found, 5 total");
  EXPECT_EQ(sel.history.back().handles, hs({3, 4, 5}));
  select_objects_step(sel, s, CommandInput::handles({}));
  EXPECT_EQ(s.history.back(), "0 found");

  select_objects_step(sel, s, CommandInput::text("Remove"));
  EXPECT_EQ(object_selection_prompt(sel).text, "Remove objects");
  // 9 was never selected, so no history entry is made and the first undo below meets the removal
  // of 2 and 4.
  select_objects_step(sel, s, CommandInput::handles(hs({9})));  // not selected: nothing changes
  EXPECT_EQ(s.history.back(), "1 found, 5 total");
  select_objects_step(sel, s, CommandInput::handles(hs({2, 4})));
  EXPECT_EQ(sel.selected, hs({1, 3, 5}));
  select_objects_step(sel, s, CommandInput::text("u"));  // the removed come back at the end
  EXPECT_EQ(sel.selected, hs({1, 3, 5, 2, 4}));
  EXPECT_EQ(s.history.back(), "5 total");
  // The mode is still Remove, but the entry being undone was an addition, so 3, 4 and 5 are taken
  // out and 1 and 2 remain.
  select_objects_step(sel, s, CommandInput::text("undo"));
  EXPECT_EQ(sel.selected, hs({1, 2}));
  EXPECT_EQ(s.current_document()->selection, hs({1, 2}));
  // This undo takes back the first pick and empties the selection; the next finds no history and
  // echoes two lines, the notice and then the total.
  select_objects_step(sel, s, CommandInput::text("u"));
  select_objects_step(sel, s, CommandInput::text("u"));
  EXPECT_EQ(s.history[s.history.size() - 2], "Nothing to undo.");
  EXPECT_EQ(s.history.back(), "0 total");

  auto end = select_objects_step(sel, s, CommandInput::enter());
  EXPECT_TRUE(std::holds_alternative<SelectionStep::Nothing>(end.v));
}

TEST(ObjectSelection, EnterPickfirstOnePickAndTheHistoryCap) {
  Session s = drawing_session();
  set_selection(s, hs({7, 8}));
  ObjectSelection pre = new_object_selection(s);
  EXPECT_TRUE(pre.done);
  EXPECT_EQ(pre.selected, hs({7, 8}));
  // 7 and 8 are still selected in the session, but with the setting off a new step ignores them
  // and starts empty.
  s.settings.pickfirst = false;
  EXPECT_FALSE(new_object_selection(s).done);

  ObjectSelection sel = new_object_selection(s);
  select_objects_step(sel, s, CommandInput::handles(hs({3})));
  auto end = select_objects_step(sel, s, CommandInput::enter());
  ASSERT_TRUE(std::holds_alternative<SelectionStep::Done>(end.v));
  // Enter replaces the 7 and 8 that the pre-selected step had stored as the previous selection.
  EXPECT_EQ(s.current_document()->previous_selection, hs({3}));

  ObjectSelection one = new_single_object_selection();
  EXPECT_EQ(object_selection_prompt(one).text, "Select object");
  // An empty pick leaves nothing selected, so even a one-pick step goes on waiting.
  EXPECT_TRUE(std::holds_alternative<SelectionStep::Pending>(select_objects_step(one, s, CommandInput::handles({})).v));
  EXPECT_TRUE(std::holds_alternative<SelectionStep::Done>(select_objects_step(one, s, CommandInput::handles(hs({4}))).v));

  ObjectSelection many = new_object_selection(s);
  // One pick more than the history holds: adding 1001 pushes out the entry for handle 1.
  for (std::uint64_t h = 1; h <= 1001; ++h) select_objects_step(many, s, CommandInput::handles(hs({h})));
  EXPECT_EQ(many.history.size(), 1000u);
  // The first 1000 undos remove 1001 down to 2. The last finds no history, so handle 1 stays
  // selected.
  for (int i = 0; i < 1001; ++i) select_objects_step(many, s, CommandInput::text("u"));
  EXPECT_EQ(many.selected, hs({1}));
}

TEST(ObjectLookup, HandlesAndLocks) {
  Session s = new_session();
  // Without a document the look-up reports an error, while the lock test just answers false.
  EXPECT_EQ(require_current_entity(s, Handle{1}).error(), CommandError::no_active_document());
  EXPECT_FALSE(object_locked(s, Handle{1}));
  new_drawing_document(s, false);
  doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
  d.layers.push_back(doc::new_layer("Locked"));
  d.layers.back().locked = true;
  doc::Common c = doc::default_common();
  // Differs from the layer's name in case, so the lock is found only if layer names are matched
  // without regard to it.
  c.layer = "LOCKED";
  Handle on_locked = *doc::add_entity(d, doc::Space::model(), c, doc::Line{{0, 0, 0}, {1, 0, 0}});
  Handle free = *doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Line{{0, 0, 0}, {1, 1, 0}});
  doc::BlockDefinition b = doc::new_block_definition("B");
  // This handle exists only inside a block definition, which the look-up does not search.
  doc::store_upsert_entity(b.entities, doc::Entity{Handle{0x9999}, doc::default_common(), doc::Line{}});
  d.blocks["B"] = std::make_shared<const doc::BlockDefinition>(std::move(b));

  EXPECT_TRUE(require_current_entity(s, free));
  EXPECT_EQ(require_current_entity(s, Handle{0x9999}).error(), CommandError::message("no such object"));
  EXPECT_TRUE(object_locked(s, on_locked));
  EXPECT_FALSE(object_locked(s, free));

  doc::Drawing& e = doc::drawing_make_mut(s.current_document()->drawing);
  e.reference_edit = doc::ReferenceEdit{};
  // During a reference edit, objects outside the working set count as locked: the free line is
  // listed and stays editable, while 0x7777 is not listed and is locked.
  e.reference_edit->working_set = {free};
  EXPECT_FALSE(object_locked(s, free));
  EXPECT_TRUE(object_locked(s, Handle{0x7777}));
}

// A point prompt answered from the selection-cycling list (FILLET's "Select first
// object", for one) gets the object chosen there, not the nearest one.
TEST(ObjectLookup, PickUnderThePointTakesTheCycledChoice) {
  Session s = drawing_session();
  doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
  // The two lines cross at (5, 0), so a pick there is equally near to both.
  const Handle a = *doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Line{{0, 0, 0}, {10, 0, 0}});
  const Handle b = *doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Line{{5, -5, 0}, {5, 5, 0}});
  const std::optional<Handle> plain = pick_object_at_point(s, 5, 0);
  ASSERT_TRUE(plain);
  // Whichever line the plain pick did not return, so the check below cannot pass by the ordinary
  // choice.
  const Handle other = *plain == a ? b : a;
  s.pick_context = {other, geom::Vec2{5, 0}};
  EXPECT_EQ(pick_object_at_point(s, 5, 0), other);
  // (0, 0) lies on the first line and five units from the second, and is not the point stored with
  // the cycled choice.
  EXPECT_EQ(pick_object_at_point(s, 0, 0), a);  // elsewhere the pick is an ordinary one
}

}  // namespace
}  // namespace quodra::engine
