#include "engine/session/session_preview.h"

#include <gtest/gtest.h>

#include "engine/cmd/testing/session_fixture.h"
#include "engine/session/current_properties.h"
#include "engine/session/session.h"

namespace quodra::engine {
namespace {

struct SessionPreviewTest : testing::SessionFixture {};

TEST_F(SessionPreviewTest, CommandPreviewAndTheTrackingLine) {
  EXPECT_TRUE(session_preview(s, {5, 5}).empty()) << "no command, no request";

  // A tracking point on top of the point modifiers draws its line to the cursor, in the
  // properties new objects get.
  PointModifier tracking;
  tracking.kind = PointModifier::Kind::Tracking;
  tracking.stored = geom::Vec2{1, 2};
  s.point_modifiers.push_back(tracking);
  const std::vector<doc::Entity> band = session_preview(s, {5, 5});
  ASSERT_EQ(band.size(), 1u);
  const doc::Line* l = band[0].kind.get_if<doc::Line>();
  ASSERT_TRUE(l);
  EXPECT_EQ(l->a, (geom::Vec3{1, 2, 0}));
  EXPECT_EQ(l->b, (geom::Vec3{5, 5, 0}));
  EXPECT_EQ(band[0].common.color, current_properties(s).color);
  s.point_modifiers.clear();

  type("line");
  type("0,0");
  EXPECT_FALSE(session_preview(s, {5, 5}).empty()) << "the running command's preview";
}

}  // namespace
}  // namespace quodra::engine
