/*
 * Exercises the round trip from a panel's position to a record and back. The first tests read
 * records out of small hand-built models, one closes and reopens several panels in sequence, and
 * the rest feed hand-written records to reopen_panel, checking both the refusals and the resulting
 * trees.
 */
#include "dock/dock_reopen.h"

#include <gtest/gtest.h>

#include "dock/dock_changes.h"
#include "dock/dock_test_models.h"
#include "dock/workspace.h"

namespace quodra::dock {
namespace {

using namespace testing;
using E = DockError;

TEST(RememberedLocation, TabsSplitsAndWindows) {
  auto m = model(vsplit(tabs({P::canvas, P::layers}), hsplit(tabs({P::properties, P::assistant, P::toolSets}),
                                                             tabs({P::externalReferences}), {SizeKind::FixedFirst, 90})),
                 {window(tabs({P::razivOduz}), {1, 2, 300, 400})});
  // The middle tab is anchored to the first other tab and placed before its right neighbour;
  // toolSets, the last tab, has no right neighbour and so no `before`.
  auto mid = remembered_location(m, P::assistant);
  ASSERT_TRUE(mid);
  EXPECT_EQ(mid->anchor, P::properties);
  EXPECT_EQ(mid->placement, DockPlacement(placement::Tab{P::toolSets}));

  auto last = remembered_location(m, P::toolSets);
  EXPECT_EQ(last->placement, DockPlacement(placement::Tab{}));

  // Alone in its leaf, the panel is described by the inner horizontal split: it was the second
  // child, hence Right, and the sibling lists all three tabs on the other side. The outer vertical
  // split adds nothing.
  auto alone = remembered_location(m, P::externalReferences);
  EXPECT_EQ(alone->anchor, P::properties);
  EXPECT_EQ(alone->placement, DockPlacement(placement::Split{DockZone::Right}));
  EXPECT_EQ(alone->size, (SplitSize{SizeKind::FixedFirst, 90}));
  EXPECT_EQ(alone->sibling, (std::vector<Panel>{P::properties, P::assistant, P::toolSets}));

  // Being the only panel of its window, it has no anchor; the rectangle alone says where to reopen
  // it.
  auto floating = remembered_location(m, P::razivOduz);
  EXPECT_EQ(floating->floating, (DockRect{1, 2, 300, 400}));
  EXPECT_FALSE(floating->anchor);
  EXPECT_EQ(remembered_location(m, P::razivOduz).value().placement, DockPlacement(placement::Tab{}));
}

TEST(RememberedLocation, DockedGroupsAndColumns) {
  auto m = model(hsplit(tabs({P::canvas}), dock(ColumnSide::End, {{{P::layers}, {P::properties}, {P::assistant}}})));
  // The middle group prefers the group after it and is placed above that one; the last group has
  // none after it and goes below the previous one.
  EXPECT_EQ(remembered_location(m, P::properties)->anchor, P::assistant);
  EXPECT_EQ(remembered_location(m, P::properties)->placement, DockPlacement(placement::Group{false, std::nullopt}));
  EXPECT_EQ(remembered_location(m, P::assistant)->anchor, P::properties);
  EXPECT_EQ(remembered_location(m, P::assistant)->placement, DockPlacement(placement::Group{true, std::nullopt}));

  // With one panel in one group in one column there is no neighbour to name, so the column data
  // must be enough by itself.
  m = model(hsplit(tabs({P::canvas}), dock(ColumnSide::End, {{{P::layers}}})));
  auto only = remembered_location(m, P::layers);
  EXPECT_FALSE(only->anchor);
  EXPECT_EQ(only->group->column, (ColumnLocation{ColumnSide::End, 240, false, std::nullopt}));
  EXPECT_EQ(remembered_location(m, P::toolSets).error(), E::NotFound);
}

TEST(RememberedLocation, SeveralReopenInOrder) {
  auto m = model(hsplit(tabs({P::canvas}), tabs({P::layers, P::properties})));
  const auto locs = remembered_locations(m, {P::layers, P::properties});
  ASSERT_EQ(locs.size(), 2u);
  EXPECT_EQ(locs[1].second.anchor, P::layers);  // computed with layers present
  EXPECT_EQ(locs[0].second.anchor, P::canvas);  // computed without properties
  // Both panels are closed before either is reopened, so the second record depends on the first
  // having been replayed.
  for (const auto& [p, loc] : locs) ASSERT_TRUE(apply_dock_change(m, change::Close{p}, {}));
  for (const auto& [p, loc] : locs) ASSERT_EQ(reopen_panel(m, p, loc), E::None) << panel_word(p);
  // Back in place; the panel reopened last is the one shown.
  EXPECT_EQ(*m.root, hsplit(tabs({P::canvas}), tabs({P::layers, P::properties}, 1)));
}

TEST(ReopenPanel, Records) {
  auto m = default_dock_layout();
  // Compared after the five refusals below, to show that a failed reopen leaves the model as it
  // was.
  const auto before = m;
  EXPECT_EQ(reopen_panel(m, P::canvas, DockLocation{}), E::PanelTwice);
  DockLocation bad;
  // A ratio of 2 is refused before the missing anchor is looked at, so the error is BadValue and
  // not Missing.
  bad.size = SplitSize{SizeKind::Ratio, 2};
  EXPECT_EQ(reopen_panel(m, P::assistant, bad), E::BadValue);
  EXPECT_EQ(reopen_panel(m, P::assistant, DockLocation{}), E::Missing);  // no anchor, a main tree
  // The sibling list must contain the anchor; canvas is not in {layers}.
  DockLocation no_anchor_in_siblings;
  no_anchor_in_siblings.anchor = P::canvas;
  no_anchor_in_siblings.placement = placement::Split{DockZone::Left};
  no_anchor_in_siblings.sibling = {P::layers};
  EXPECT_EQ(reopen_panel(m, P::assistant, no_anchor_in_siblings), E::WrongKind);
  EXPECT_EQ(m, before);

  DockLocation floating;
  floating.floating = DockRect{200, 150, 300, 400};
  ASSERT_EQ(reopen_panel(m, P::assistant, floating), E::None);
  ASSERT_EQ(m.floating.size(), 1u);
  EXPECT_EQ(m.floating[0].rect, *floating.floating);
  EXPECT_EQ(m.floating[0].root, tabs({P::assistant}));
  EXPECT_FALSE(m.floating[0].minimized);

  // Without a main tree, even an empty record works: the panel becomes the tree.
  DockModel empty;
  ASSERT_EQ(reopen_panel(empty, P::canvas, DockLocation{}), E::None);
  EXPECT_EQ(*empty.root, tabs({P::canvas}));
}

TEST(ReopenPanel, ColumnsAndStacks) {
  DockLocation end_column;
  end_column.group = GroupLocation{false, std::nullopt, ColumnLocation{ColumnSide::End, 333, false, std::nullopt}};

  auto m = model(tabs({P::canvas}));
  ASSERT_EQ(reopen_panel(m, P::layers, end_column), E::None);
  // The new dock is the second child on the end side, and the split is fixed to the recorded
  // column width of 333.
  EXPECT_EQ(m.root->split()->size, (SplitSize{SizeKind::FixedSecond, 333}));
  EXPECT_EQ(m.root->split()->second->dock()->columns[0].width, 333);

  m = default_dock_layout();
  ASSERT_TRUE(apply_dock_change(m, change::Close{P::layers}, {}));
  ASSERT_EQ(reopen_panel(m, P::layers, end_column), E::None);
  // The end side already has a dock here, so the record adds a column in front of the existing one
  // instead of a second dock.
  const auto& cols = m.root->split()->second->split()->second->dock()->columns;
  ASSERT_EQ(cols.size(), 2u);
  EXPECT_EQ(cols[0].groups[0].panels, std::vector<Panel>{P::layers});

  // Siblings that still form a subtree are split again with the recorded size.
  m = model(hsplit(tabs({P::canvas}), tabs({P::layers})));
  // The sibling {layers} is found as a leaf, so only that leaf is wrapped in the new split and
  // canvas keeps its place.
  DockLocation beside;
  beside.anchor = P::layers;
  beside.placement = placement::Split{DockZone::Left};
  beside.size = SplitSize{SizeKind::FixedFirst, 120};
  beside.sibling = {P::layers};
  ASSERT_EQ(reopen_panel(m, P::properties, beside), E::None);
  EXPECT_EQ(*m.root, hsplit(tabs({P::canvas}), hsplit(tabs({P::properties}), tabs({P::layers}), {SizeKind::FixedFirst, 120})));

  // A lone tab comes back as the collapsed stack it was.
  m = model(tabs({P::canvas}));
  // No sibling is given, so this goes through OpenAt; the lone tab group it makes is then turned
  // into a stack entry, closed and 120 high.
  DockLocation stacked;
  stacked.anchor = P::canvas;
  stacked.placement = placement::Split{DockZone::Bottom};
  stacked.stack = StackLocation{false, 120.0f};
  ASSERT_EQ(reopen_panel(m, P::assistant, stacked), E::None);
  EXPECT_EQ(*m.root, vsplit(tabs({P::canvas}), stack({{P::assistant, false, 120.0f}})));
}

}  // namespace
}  // namespace quodra::dock
