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
  EXPECT_TRUE(opened->sets_reveal);
  EXPECT_EQ(opened->reveal, dock::Panel::toolSets);
  EXPECT_TRUE(s.show_toolsets);
  EXPECT_EQ(dock_action_answer(s), (Json{{"docking", workspace_to_json(s.docking)}}));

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

// The next frame brings forward the panel that an object request's "operation" opened or
// activated, whichever form the request took; other requests leave it be.
TEST(DockActions, OpenAndActivateRequestsNameThePanelToBringForward) {
  struct Case {
    const char* request;
    bool sets;
    std::optional<dock::Panel> reveal;
  };
  const Case cases[] = {
      {R"({"operation": "activate", "panel": "layers"})", true, dock::Panel::layers},
      {R"(["open", "layers"])", false, std::nullopt},
      {R"({"operation": "close", "panel": "toolSets"})", false, std::nullopt},
      {R"({"action": {"Activate": {"panel": "properties"}}, "operation": "open", "panel": "nothing"})", true,
       std::nullopt},
  };
  for (const Case& c : cases) {
    UiState s = default_ui_state();
    auto done = apply_dock_action(s, false, Json::parse(c.request));
    ASSERT_TRUE(done) << c.request << ": " << done.error();
    EXPECT_EQ(done->sets_reveal, c.sets) << c.request;
    EXPECT_EQ(done->reveal, c.reveal) << c.request;
  }
}

// A reset puts back the default of the kind in use, whatever the request.
TEST(DockActions, AResetGivesTheDefaultOfTheWorkspaceKind) {
  UiState s = default_ui_state();
  s.workspace = WorkspaceKind::Ribbon;
  ASSERT_TRUE(apply_dock_action(s, true, Json(3)));
  EXPECT_EQ(s.docking, default_workspace_for_kind(WorkspaceKind::Ribbon));
}

}  // namespace
}  // namespace quodra::ui
