#include "dock/dock_request.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "dock/dock_check.h"
#include "dock/dock_helpers.h"

namespace quodra::dock {
namespace {

using Json = nlohmann::json;

TEST(DockRequest, ClosedPanelsComeBackWhereTheySat) {
  Workspace w = default_workspace();
  auto closed = apply_dock_request(w, Json::parse(R"({"operation": "close", "panel": "layers"})"));
  ASSERT_TRUE(closed) << closed.error();
  EXPECT_EQ(*closed, std::nullopt);
  EXPECT_FALSE(dock_contains_panel(w.layout, Panel::layers));
  ASSERT_EQ(w.hidden.size(), 1u);
  EXPECT_EQ(w.hidden[0].panel, Panel::layers);

  auto opened = apply_dock_request(w, Json::parse(R"(["open", "layers"])"));
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(*opened, Panel::layers);
  EXPECT_TRUE(w.hidden.empty());
  EXPECT_TRUE(models_equal(w.layout, default_dock_layout()));

  // A panel never placed opens where an open without anchor puts it.
  ASSERT_TRUE(apply_dock_request(w, Json::parse(R"({"operation": "activate", "panel": "assistant"})")));
  EXPECT_TRUE(dock_contains_panel(w.layout, Panel::assistant));
  EXPECT_EQ(validate_dock_model(w.layout), DockError::None);
}

TEST(DockRequest, ThePanelsRulesAndTheLockHold) {
  Workspace w = default_workspace();
  const Workspace start = w;
  const auto refused = apply_dock_request(w, Json::parse(R"({"action": {"Close": {"panel": "canvas"}}})"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), dock_error_message(DockError::NotAllowed));
  w.locked = true;
  EXPECT_FALSE(apply_dock_request(w, Json::parse(R"({"operation": "close", "panel": "layers"})")));
  EXPECT_EQ(w.layout, start.layout);
  // Showing a panel is not a move: the lock lets it through.
  EXPECT_TRUE(apply_dock_request(w, Json::parse(R"({"operation": "activate", "panel": "properties"})")));
}

TEST(DockRequest, ChangesAndMovesApplyAllOrNothing) {
  Workspace w = default_workspace();
  auto floated = apply_dock_request(w, Json::parse(R"({"action": {"Float": {"panel": "layers", "rect": [10, 10, 300, 400]}}})"));
  ASSERT_TRUE(floated) << floated.error();
  ASSERT_EQ(w.layout.floating.size(), 1u);
  EXPECT_EQ(w.layout.floating[0].rect, (DockRect{10, 10, 300, 400}));

  auto moved = apply_dock_request(w, Json::parse(R"({"operation": "move", "panel": "layers", "target": "properties", "before": null})"));
  ASSERT_TRUE(moved) << moved.error();
  EXPECT_TRUE(w.layout.floating.empty());
  EXPECT_TRUE(same_container(w.layout, Panel::layers, Panel::properties));

  const Workspace before = w;
  struct Case {
    const char* json;
    const char* message;
  } refused[] = {
      {R"({"operation": "move", "panel": "properties", "target": "canvas", "zone": "left", "before": "canvas"})",
       "docking destination does not support this placement"},
      {R"({"operation": "move", "panel": "properties", "target": "assistant", "zone": "left"})",
       "docking destination is no longer present"},
      {R"({"operation": "float", "panel": "properties", "rect": [0, 0, -10, 5]})", "docking geometry is not finite and bounded"},
      {R"({"operation": "close", "panel": "notes"})",
       "unknown variant `notes`, expected one of `canvas`, `toolSets`, `razivOduz`, `layers`, `properties`, "
       "`externalReferences`, `assistant`"},
      {R"({"action": "Close"})", "invalid type: unit variant, expected struct variant"},
      {"42", "invalid type: integer `42`, expected internally tagged enum DockOperation"},
  };
  for (const auto& c : refused) {
    auto r = apply_dock_request(w, Json::parse(c.json));
    ASSERT_FALSE(r) << c.json;
    EXPECT_EQ(r.error(), c.message) << c.json;
    EXPECT_EQ(w, before) << c.json;
  }
}

}  // namespace
}  // namespace quodra::dock
