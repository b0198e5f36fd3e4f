// Clearing a viewport's clip: the reference goes, the boundary object and other kinds
// stay, and a handle no space holds or a missing drawing is an error.
#include "engine/layouts/floating_viewports.h"

#include <gtest/gtest.h>

#include "doc/drawing_lookup.h"
#include "engine/session/operations.h"
#include "engine/testing/test_entities.h"

namespace quodra::engine {
namespace {

TEST(ClearViewportClip, ClearsOnlyTheViewportsReference) {
  Session s = testing::drawing_session();
  doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
  const doc::Space sheet = doc::Space::paper("Layout1");
  const doc::Handle boundary = *doc::add_entity(d, sheet, doc::default_common(), doc::Circle{{5, 5, 0}, 2});
  doc::Viewport clipped;
  clipped.id = 2;
  clipped.clip = boundary;
  const doc::Handle vp = *doc::add_entity(d, sheet, doc::default_common(), clipped);

  ASSERT_TRUE(clear_viewport_clip(s, vp));
  const doc::Drawing& after = *s.current_document()->drawing;
  EXPECT_FALSE((*doc::entity_by_handle(after, vp))->kind.get_if<doc::Viewport>()->clip);
  EXPECT_NE(doc::entity_by_handle(after, boundary), nullptr);
  EXPECT_TRUE(clear_viewport_clip(s, boundary));  // a circle is left as it is
  EXPECT_TRUE((*doc::entity_by_handle(after, boundary))->kind.is<doc::Circle>());

  auto missing = clear_viewport_clip(s, doc::Handle{0xFFFF});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text(), "no such entity Handle(65535)");

  Session empty = new_session();
  ASSERT_FALSE(clear_viewport_clip(empty, vp));
  EXPECT_EQ(clear_viewport_clip(empty, vp).error().text(), CommandError::no_active_document().text());
}

}  // namespace
}  // namespace quodra::engine
