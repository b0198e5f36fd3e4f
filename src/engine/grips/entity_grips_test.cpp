// Grip points of an object found by handle, in model space or a layout.
#include "engine/grips/entity_grips.h"

#include <gtest/gtest.h>

#include "doc/drawing.h"
#include "engine/session/operations.h"

namespace quodra::engine {
namespace {

TEST(EntityGrips, FoundInALayoutOrNowhere) {
  Session s = new_session();
  EXPECT_EQ(current_entity_grip_points(s, doc::Handle{1}).error().text(), CommandError::no_active_document().text());
  new_drawing_document(s, false);
  doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
  doc::DrawingLayout layout;
  layout.name = "Sheet";
  d.layouts.push_back(std::move(layout));
  const doc::Handle line = *doc::add_entity(d, doc::Space::paper("Sheet"), doc::Common{}, doc::Line{{0, 0, 0}, {4, 0, 0}});
  auto grips = current_entity_grip_points(s, line);
  ASSERT_TRUE(grips);
  EXPECT_EQ(grips->size(), 3u);  // both ends and the midpoint
  EXPECT_EQ(current_entity_grip_points(s, doc::Handle{0xFFFFF}).error().text(), "no such object");
}

}  // namespace
}  // namespace quodra::engine
