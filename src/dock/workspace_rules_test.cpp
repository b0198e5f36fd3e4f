/*
 * Checks the canvas rules with workspaces that each break one, then the ribbon default against the
 * same rules and by reopening a panel from its remembered location. The bad workspaces start from
 * the valid default or an empty one, so the expected message points at the change made.
 */
#include "dock/workspace_rules.h"

#include <gtest/gtest.h>

#include "dock/dock_helpers.h"
#include "dock/dock_reopen.h"

namespace quodra::dock {
namespace {

TEST(WorkspaceRules, TheDocumentViewStaysInTheMainTreeAlone) {
  EXPECT_EQ(check_dock_workspace(default_workspace()), std::nullopt);
  struct Case {
    const char* name;
    Workspace w;
    const char* message;
  };
  // Replaces the main tree only; version, hidden list and floating windows stay those of the
  // default.
  auto with_root = [](DockNode root) {
    Workspace w = default_workspace();
    w.layout.root = std::move(root);
    return w;
  };
  // The main tree gets layers in place of the canvas, so the floating window holds the only one.
  Workspace floating = with_root(make_tabs({Panel::layers}));
  floating.layout.floating.push_back({1, make_tabs({Panel::canvas}), {10, 10, 300, 300}, {}, {}, {}, false});
  Workspace over = default_workspace();
  over.hidden.push_back({Panel::assistant, DockLocation{{}, Panel::canvas, placement::Split{DockZone::Center}, {}, {}, {}, {}}});
  Workspace beside = default_workspace();
  // Differs from over in the zone alone: Left restores next to the canvas and passes, Center would
  // cover it.
  beside.hidden.push_back({Panel::assistant, DockLocation{{}, Panel::canvas, placement::Split{DockZone::Left}, {}, {}, {}, {}}});
  // The "twice" case also shares a tab group, but the soundness check comes first and names the
  // duplicate.
  Case cases[] = {
      {"empty layout", Workspace{}, "The panel layout must contain its document view"},
      {"floating canvas", floating, "The document view cannot float"},
      {"shared tabs", with_root(make_tabs({Panel::canvas, Panel::layers})), "The document view cannot share a tab group"},
      {"stacked", with_root(DockNode(node::Stack{{StackEntry{Panel::canvas, true, {}}}})), "The document view cannot be collapsed"},
      {"docked",
       with_root(DockNode(node::Dock{ColumnSide::Start, {DockColumn{{DockGroup{{Panel::canvas}, 0, false, {}}}, 200, false, {}}}})),
       "The document view cannot be in a dock"},
      {"twice", with_root(make_tabs({Panel::canvas, Panel::canvas})), "panel occurs in more than one docking location"},
      {"hidden over it", over, "A hidden panel cannot restore over the document view"},
  };
  for (const auto& c : cases) EXPECT_EQ(check_dock_workspace(c.w), std::optional<std::string>(c.message)) << c.name;
  EXPECT_EQ(check_dock_workspace(beside), std::nullopt);

}

TEST(WorkspaceRules, TheRibbonDefaultKeepsItsPanelsClosedWhereTheyReturn) {
  Workspace w = default_ribbon_workspace();
  EXPECT_EQ(w.layout.root, std::optional<DockNode>(make_tabs({Panel::canvas})));
  ASSERT_EQ(w.hidden.size(), 3u);
  EXPECT_EQ(w.hidden[0].panel, Panel::layers);
  EXPECT_EQ(w.hidden[2].panel, Panel::toolSets);
  EXPECT_EQ(check_dock_workspace(w), std::nullopt);
  // The tool sets come back in a column at the start side.
  DockModel m = w.layout;
  ASSERT_EQ(reopen_panel(m, Panel::toolSets, w.hidden[2].location), DockError::None);
  EXPECT_TRUE(dock_contains_panel(m, Panel::toolSets));
  // The dock is rebuilt from the remembered location, since the closed layout has nothing but the
  // canvas tabs in its tree.
  EXPECT_TRUE(find_dock_path(*m.root, ColumnSide::Start));
}

}  // namespace
}  // namespace quodra::dock
