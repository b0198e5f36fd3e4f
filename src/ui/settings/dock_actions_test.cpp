#include "ui/settings/dock_actions.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace quodra::ui {
namespace {

using Json = nlohmann::json;

TEST(DockActions, RequestsChangeTheStoredLayoutAllOrNothing) {
  UiState s = default_ui_state();
  auto closed = apply_dock_action(s, false, Json::parse(R"({"operation": "close", "panel": "toolSets"})"));
  ASSERT_TRUE(closed) << closed.error();
  EXPECT_FALSE(s.show_toolsets);
  EXPECT_TRUE(s.show_palettes);
  EXPECT_EQ(s.docking.hidden.get().size(), 1u);

  const UiState before = s;
  auto refused = apply_dock_action(s, false, Json::parse(R"({"operation": "close"})"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "missing field `panel`");
  EXPECT_EQ(s, before);
  EXPECT_FALSE(apply_dock_action(s, false, Json::parse(R"(["float", "canvas", [10, 10, 400, 300]])")));
  EXPECT_EQ(s, before);

  auto opened = apply_dock_action(s, false, Json::parse(R"({"operation": "open", "panel": "toolSets"})"));
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(*opened, "toolSets");
  EXPECT_TRUE(s.show_toolsets);

  // A switch turned off since the last request closes its panels first.
  s.show_palettes = false;
  ASSERT_TRUE(apply_dock_action(s, false, Json::parse(R"(["activate", "canvas"])")));
  EXPECT_FALSE(s.show_palettes);
  EXPECT_EQ(s.docking.hidden.get().size(), 2u);
  s.show_palettes = true;
  ASSERT_TRUE(apply_dock_action(s, false, Json::parse(R"(["activate", "canvas"])")));
  EXPECT_TRUE(s.docking.hidden.get().empty());
  // One palette closed on its own leaves the palettes shown: the other stays closed.
  ASSERT_TRUE(apply_dock_action(s, false, Json::parse(R"(["close", "properties"])")));
  ASSERT_TRUE(apply_dock_action(s, false, Json::parse(R"(["activate", "canvas"])")));
  EXPECT_EQ(s.docking.hidden.get().size(), 1u);
  ASSERT_TRUE(apply_dock_action(s, false, Json::parse(R"(["open", "properties"])")));

  ASSERT_TRUE(apply_dock_action(s, false, Json::parse(R"(["close", "layers"])")));
  ASSERT_TRUE(apply_dock_action(s, true, nullptr));
  EXPECT_TRUE(s.docking.hidden.get().empty());
  EXPECT_EQ(s.docking.version, 2u);
  EXPECT_TRUE(s.show_palettes);
}

}  // namespace
}  // namespace quodra::ui
