// One entity changed by its handle, copy on write, in model space or a layout.
#include <gtest/gtest.h>

#include "doc/drawing_lookup.h"
#include "doc/entity_edits.h"

namespace quodra::doc {
namespace {

TEST(EditEntity, FoundInAnySpaceCopiedOnWriteResultPassedOn) {
  Drawing d = new_drawing();
  d.layouts.push_back(d.layouts.front());
  d.layouts.back().name = "Second";
  d.layouts.back().entities = EntityStore{};
  const Handle model = *add_entity(d, Space::model(), default_common(), Line{{0, 0, 0}, {1, 0, 0}});
  const Handle paper = *add_entity(d, Space::paper("Second"), default_common(), Line{{0, 0, 0}, {2, 0, 0}});

  const Drawing reader = d;  // shares every chunk and record
  auto length = edit_entity(d, paper, [](Entity& e) {
    Line* l = e.kind.get_if<Line>();
    l->b.x = 5;
    return l->b.x - l->a.x;
  });
  ASSERT_TRUE(length);
  EXPECT_EQ(*length, 5);
  EXPECT_EQ((*entity_by_handle(d, paper))->kind.get_if<Line>()->b.x, 5);
  EXPECT_EQ((*entity_by_handle(reader, paper))->kind.get_if<Line>()->b.x, 2);
  EXPECT_EQ(entity_by_handle(reader, model)->get(), entity_by_handle(d, model)->get());  // untouched: still shared

  int calls = 0;
  auto missing = edit_entity(d, Handle{0x7777}, [&](Entity&) { ++calls; });
  ASSERT_FALSE(missing);
  EXPECT_EQ(doc_error_display(missing.error()), "no such entity Handle(30583)");
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace quodra::doc
