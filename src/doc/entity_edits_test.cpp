// One entity changed by its handle, copy on write, in model space or a layout.
#include <gtest/gtest.h>

#include "doc/drawing_lookup.h"
#include "doc/entity_edits.h"

namespace quodra::doc {
namespace {

// Builds small drawings in memory, changes single entities through their handles and reads each
// one back by handle to compare. The edits come in two forms: a callable or ready-made edit run by
// edit_entity, and setters that take the drawing and handle directly. A failed lookup comes back
// as an error value, so the tests check both the stored record and the returned result. Each test
// has its own drawing, and its steps run in order, later ones building on entities already edited.
TEST(EditEntity, FoundInAnySpaceCopiedOnWriteResultPassedOn) {
  Drawing d = new_drawing();
  d.layouts.push_back(d.layouts.front());
  d.layouts.back().name = "Second";
  // The layout was copied whole, so it gets an empty store of its own; otherwise it would start
  // with whatever entities the first layout holds.
  d.layouts.back().entities = EntityStore{};
  const Handle model = *add_entity(d, Space::model(), default_common(), Line{{0, 0, 0}, {1, 0, 0}});
  const Handle paper = *add_entity(d, Space::paper("Second"), default_common(), Line{{0, 0, 0}, {2, 0, 0}});

  const Drawing reader = d;  // shares every chunk and record
  // Only the handle is passed, so the lookup has to reach the second layout by itself. The
  // callable's return value comes back in the result: 5 - 0 = 5.
  auto length = edit_entity(d, paper, [](Entity& e) {
    Line* l = e.kind.get_if<Line>();
    l->b.x = 5;
    return l->b.x - l->a.x;
  });
  ASSERT_TRUE(length);
  EXPECT_EQ(*length, 5);
  EXPECT_EQ((*entity_by_handle(d, paper))->kind.get_if<Line>()->b.x, 5);
  EXPECT_EQ((*entity_by_handle(reader, paper))->kind.get_if<Line>()->b.x, 2);
  // Compares record addresses, not contents: equal pointers show that the edit in the layout did
  // not copy the model space line.
  EXPECT_EQ(entity_by_handle(reader, model)->get(), entity_by_handle(d, model)->get());  // untouched: still shared

  int calls = 0;
  auto missing = edit_entity(d, Handle{0x7777}, [&](Entity&) { ++calls; });
  ASSERT_FALSE(missing);
  EXPECT_EQ(doc_error_display(missing.error()), "no such entity Handle(30583)");
  EXPECT_EQ(calls, 0);
}

// Each named edit through edit_entity on a small drawing: the entity it should change,
// and the ones of other kinds or names it must leave alone while still succeeding.
TEST(EditEntity, NamedEditsChangeOnlyWhatTheyName) {
  Drawing d = new_drawing();
  auto add = [&](EntityKind kind, std::string linetype = "ByLayer") {
    Common c = default_common();
    c.linetype = std::move(linetype);
    return *add_entity(d, Space::model(), std::move(c), std::move(kind));
  };
  // Looks the entity up afresh on each call, because a copy-on-write edit may put a new record in
  // the store and leave an older reference behind.
  auto stored = [&](Handle h) -> const Entity& { return **entity_by_handle(d, h); };
  MLeader three;
  // Each leader's x equals its index, so the survivor shows which ones were removed.
  three.leaders = {{{0, 0, 0}}, {{1, 1, 0}}, {{2, 2, 0}}};
  const Handle mleader = add(three);
  const Handle line = add(Line{{0, 0, 0}, {1, 0, 0}}, "DASHED");
  const Handle other = add(Line{{0, 0, 0}, {2, 0, 0}}, "DASHED2");
  Insert ref;
  ref.block = "A";
  ref.insert = {1, 2, 3};
  const Handle insert = add(ref);
  const Handle dim = add(Dimension{});

  // The indices are unsorted, 2 is repeated and 7 is past the end; just leaders 0 and 2 go,
  // leaving the one at (1, 1, 0).
  ASSERT_TRUE(edit_entity(d, mleader, remove_mleader_leaders({2, 0, 2, 7})));
  EXPECT_EQ(stored(mleader).kind.get_if<MLeader>()->leaders, (std::vector<std::vector<Vec3>>{{{1, 1, 0}}}));
  ASSERT_TRUE(edit_entity(d, line, remove_mleader_leaders({0})));
  EXPECT_EQ(stored(line).kind.get_if<Line>()->b.x, 1);

  // The name matches whatever its case but only as a whole: "dashed" finds "DASHED" and not
  // "DASHED2".
  for (Handle h : {line, other}) ASSERT_TRUE(edit_entity(d, h, rename_entity_linetype("dashed", "Hidden")));
  EXPECT_EQ(stored(line).common.linetype, "Hidden");
  EXPECT_EQ(stored(other).common.linetype, "DASHED2");

  ASSERT_TRUE(edit_entity(d, insert, set_insert_block("B")));
  EXPECT_EQ(stored(insert).kind.get_if<Insert>()->block, "B");
  EXPECT_EQ(stored(insert).kind.get_if<Insert>()->insert, (Vec3{1, 2, 3}));
  // A 2D point replaces x and y and keeps the stored z, so (1, 2, 3) becomes (7, 8, 3).
  ASSERT_TRUE(edit_entity(d, insert, set_insert_block("C", Vec2{7, 8})));
  EXPECT_EQ(stored(insert).kind.get_if<Insert>()->insert, (Vec3{7, 8, 3}));

  std::uint64_t counted = 0;
  // The edit keeps hold of the counter, which must outlive it. One edit object serves both
  // entities, and the count ends at 1 because the line has no overrides to set.
  const EntityEdit overrides = set_dimension_overrides(false, {{"dimscale", base::JsonValue(2.0)}}, counted);
  for (Handle h : {dim, line}) ASSERT_TRUE(edit_entity(d, h, overrides));
  EXPECT_EQ(counted, 1u);
  EXPECT_EQ(stored(dim).kind.get_if<Dimension>()->overrides->at("dimscale").get(), 2.0);
}

// A viewport's flags change in whichever space holds it; another entity is left as it
// is without error; a handle no space holds is refused.
TEST(EditEntity, ViewportFlagsAndGeometry) {
  Drawing d = new_drawing();
  const std::string layout = d.layouts.front().name;
  Viewport v;
  v.on = true;
  const Handle vp = *add_entity(d, Space::paper(layout), default_common(), v);
  const Handle line = *add_entity(d, Space::model(), default_common(), Line{{0, 0, 0}, {1, 0, 0}});
  ASSERT_TRUE(set_viewport_locked(d, vp, true));
  ASSERT_TRUE(set_viewport_on(d, vp, false));
  const Viewport* got = (*entity_by_handle(d, vp))->kind.get_if<Viewport>();
  EXPECT_TRUE(got->locked);
  EXPECT_FALSE(got->on);
  EXPECT_TRUE(set_viewport_locked(d, line, true));
  EXPECT_TRUE((*entity_by_handle(d, line))->kind.get_if<Line>());
  EXPECT_EQ(doc_error_display(set_viewport_on(d, Handle{0x7777}, true).error()), "no such entity Handle(30583)");

  ASSERT_TRUE(set_entity_plot_style(d, vp, "Thick"));
  EXPECT_EQ((*entity_by_handle(d, vp))->common.plot_style(), "Thick");
  EXPECT_EQ(doc_error_display(set_entity_plot_style(d, Handle{0x7777}, "Thick").error()), "no such entity Handle(30583)");

  Viewport wider = *got;
  wider.width = 40;
  // Unlike the flag setters, this one does not pass over a line: the entity under that handle
  // becomes a viewport.
  ASSERT_TRUE(set_viewport_geometry(d, line, wider));
  EXPECT_EQ((*entity_by_handle(d, line))->kind.get_if<Viewport>()->width, 40);
}

}  // namespace
}  // namespace quodra::doc
