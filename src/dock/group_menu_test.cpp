#include "dock/group_menu.h"

#include <gtest/gtest.h>

#include "dock/dock_test_models.h"

namespace quodra::dock {
namespace {

using namespace testing;

// The canvas beside Layers+Properties in the main area, and a column holding Tool Sets
// above Assistant+External References.
DockModel layout() {
  return model(hsplit(hsplit(tabs({P::canvas}), tabs({P::layers, P::properties})),
                      dock(ColumnSide::End, {{{P::toolSets}, {P::assistant, P::externalReferences}}})));
}

TEST(GroupMenu, MoveGroupToListsEveryPanelOutsideTheGroup) {
  const AppPanelHost host;
  const auto open = CapabilityPolicy::from_host(host, false);
  const auto locked = CapabilityPolicy::from_host(host, true);
  struct Case {
    Panel context;
    std::vector<Panel> group;
    CapabilityPolicy policy;
    std::vector<Panel> targets;
  };
  // Every panel of another group counts, not just one per group; the canvas takes no tabs.
  const std::vector<Case> cases = {
      {P::assistant, {P::assistant, P::externalReferences}, open, {P::layers, P::properties, P::toolSets}},
      {P::externalReferences, {P::assistant, P::externalReferences}, open, {P::layers, P::properties, P::toolSets}},
      {P::toolSets, {P::toolSets}, open, {P::layers, P::properties, P::assistant, P::externalReferences}},
      {P::assistant, {P::assistant, P::externalReferences}, locked, {}},
      {P::canvas, {P::canvas}, open, {}},  // the canvas does not move
  };
  for (const Case& c : cases)
    EXPECT_EQ(move_group_targets(layout(), c.context, c.group, c.policy), c.targets) << panel_word(c.context);
}

TEST(GroupMenu, ChoosingATargetMakesANewGroupBesideItsGroup) {
  const AppPanelHost host;
  const auto open = CapabilityPolicy::from_host(host, false);
  // The whole group goes above the target's group, not into its tabs.
  DockModel m = layout();
  ASSERT_TRUE(apply_checked_dock_change(m, move_group_change(P::externalReferences, P::toolSets), open));
  EXPECT_EQ(m, model(hsplit(hsplit(tabs({P::canvas}), tabs({P::layers, P::properties})),
                            dock(ColumnSide::End, {{{P::assistant, P::externalReferences}, {P::toolSets}}}))));
}

}  // namespace
}  // namespace quodra::dock
