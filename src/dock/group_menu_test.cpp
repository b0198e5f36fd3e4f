#include "dock/group_menu.h"

#include <gtest/gtest.h>

#include "dock/dock_test_models.h"

namespace quodra::dock {
namespace {

using namespace testing;

TEST(GroupMenu, MoveGroupToListsEachOtherGroupOnce) {
  const AppPanelHost host;
  const DockModel m = model(hsplit(hsplit(tabs({P::canvas}), tabs({P::layers, P::properties})),
                                   dock(ColumnSide::End, {{{P::toolSets}, {P::assistant, P::externalReferences}}})));
  const auto open = CapabilityPolicy::from_host(host, false);
  // Layers and properties share a group: one entry; the canvas takes no tabs.
  EXPECT_EQ(move_group_candidates(m, {P::assistant, P::externalReferences}, open),
            (std::vector<Panel>{P::layers, P::toolSets}));
  EXPECT_TRUE(move_group_candidates(m, {P::assistant, P::externalReferences}, CapabilityPolicy::from_host(host, true))
                  .empty());
  EXPECT_TRUE(move_group_candidates(m, {P::canvas}, open).empty());  // the canvas does not move
}

}  // namespace
}  // namespace quodra::dock
