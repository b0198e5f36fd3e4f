/*
 * Checks scopes, the moves built from them and two searches of the main tree, mostly on one model
 * that has a panel in each kind of place: tab group, stack, column and floating window. The
 * functions under test do not change the model, so the steps of a test are independent of each
 * other. Changes are compared as values and never applied.
 */
#include "dock/dock_scope.h"

#include <gtest/gtest.h>

#include "dock/dock_test_models.h"

namespace quodra::dock {
namespace {

using namespace testing;

// The canvas with a stack beside it, a column of two groups at the end, and a floating
// window of two groups.
DockModel scoped_model() {
  // Layers and Properties share the first group of the column, with External References in the
  // second. In the window the two tab groups lie under a vertical split.
  return model(hsplit(hsplit(tabs({P::canvas}), stack({{P::assistant, true, std::nullopt}})),
                      dock(ColumnSide::End, {{{P::layers, P::properties}, {P::externalReferences}}})),
               {window(vsplit(tabs({P::toolSets}), tabs({P::razivOduz})))});
}

TEST(DockScope, WhatAnActionOnAPanelConcerns) {
  const DockModel m = scoped_model();
  struct Case {
    Panel panel;
    DockScope scope;
    std::vector<Panel> panels;
  };
  const Case cases[] = {
      {P::properties, DockScope::Panel, {P::properties}},
      {P::properties, DockScope::Group, {P::layers, P::properties}},
      {P::properties, DockScope::ColumnOrWindow, {P::layers, P::properties, P::externalReferences}},
      // A floating window's other groups come along.
      {P::toolSets, DockScope::ColumnOrWindow, {P::toolSets, P::razivOduz}},
      {P::toolSets, DockScope::Group, {P::toolSets}},
      // In the main tree outside a column, or outside the layout: the panel alone.
      {P::assistant, DockScope::ColumnOrWindow, {P::assistant}},
      {P::canvas, DockScope::ColumnOrWindow, {P::canvas}},
  };
  // The message names the panel and the scope's number, since many rows share this one line.
  for (const Case& c : cases)
    EXPECT_EQ(panels_in_scope(m, c.panel, c.scope), c.panels) << panel_word(c.panel) << " " << int(c.scope);
  // Layers is missing from this model, which separates the two fallbacks: the wider scope answers
  // with the panel itself, the group scope with nothing.
  const DockModel empty = model(tabs({P::canvas}));
  EXPECT_EQ(panels_in_scope(empty, P::layers, DockScope::ColumnOrWindow), std::vector<Panel>{P::layers});
  EXPECT_TRUE(panels_in_scope(empty, P::layers, DockScope::Group).empty());

  EXPECT_EQ(container_panel_count(m, P::layers), 2u);
  EXPECT_EQ(container_panel_count(m, P::externalReferences), 1u);
  EXPECT_EQ(container_panel_count(m, P::assistant), 1u) << "a stack entry stands alone";
  EXPECT_EQ(container_panel_count(empty, P::layers), std::nullopt);
}

TEST(DockScope, TheMoveForEachScope) {
  const DockModel m = scoped_model();
  // An anchored target and one without an anchor are both needed, because the panel scope picks a
  // different kind of change for each.
  const target::At beside{P::canvas, placement::Split{DockZone::Left}};
  const target::NewDock new_dock{ColumnSide::Start};
  // The target is taken apart: `Move` carries the anchor and the placement as fields of its own.
  EXPECT_EQ(scoped_move_change(DockScope::Panel, m, P::layers, beside),
            DockChange(change::Move{P::layers, P::canvas, beside.placement}));
  EXPECT_EQ(scoped_move_change(DockScope::Panel, m, P::layers, new_dock), DockChange(change::MovePanel{P::layers, new_dock}));
  EXPECT_EQ(scoped_move_change(DockScope::Group, m, P::layers, beside), DockChange(change::MoveGroup{P::layers, beside}));
  // The same scope gives a column move for docked Layers and, below, a window move for floating
  // RazivOduz. Both name the panel asked about, not the first one in its container.
  EXPECT_EQ(scoped_move_change(DockScope::ColumnOrWindow, m, P::layers, beside),
            DockChange(change::MoveColumn{P::layers, beside}));
  EXPECT_EQ(scoped_move_change(DockScope::ColumnOrWindow, m, P::razivOduz, beside),
            DockChange(change::MoveWindow{P::razivOduz, beside}));
}

TEST(DockScope, FirstPanelOfTheMainTree) {
  const DockModel m = scoped_model();
  const std::vector<Panel> none;
  // A floating panel and a column panel are passed over even when they come first.
  const std::vector<Panel> candidates{P::toolSets, P::layers, P::assistant, P::canvas};
  // Tool Sets floats and Layers sits in a column, so the third candidate, in a stack, is the first
  // to qualify.
  EXPECT_EQ(first_panel_in_main_tree(std::nullopt, candidates, none, m), P::assistant);
  const std::vector<Panel> assistant{P::assistant};
  // With the assistant excluded the search goes on to the next candidate instead of giving up.
  EXPECT_EQ(first_panel_in_main_tree(std::nullopt, candidates, assistant, m), P::canvas);
  // Both panels are in the layout but neither sits in a leaf of the main tree, so being present is
  // not enough.
  const std::vector<Panel> outside{P::toolSets, P::properties};
  EXPECT_EQ(first_panel_in_main_tree(std::nullopt, outside, none, m), std::nullopt);
  // A search carried on from another list keeps what that list found.
  EXPECT_EQ(first_panel_in_main_tree(P::razivOduz, candidates, none, m), P::razivOduz);
}

TEST(DockScope, PanelsOfASideDocksLastColumn) {
  // The start dock has two columns. The second holds two groups, with one and two panels, so the
  // answer must join three panels in group order and leave out Tool Sets.
  const DockModel m = model(hsplit(dock(ColumnSide::Start, {{{P::toolSets}}, {{P::layers}, {P::razivOduz, P::properties}}}),
                                   hsplit(tabs({P::canvas}), dock(ColumnSide::End, {}))));
  EXPECT_EQ(side_dock_last_column_panels(m, ColumnSide::Start),
            (std::vector<Panel>{P::layers, P::razivOduz, P::properties}));
  // This dock lies under a nested split, so the walk does reach it and the missing columns alone
  // give the empty answer.
  EXPECT_EQ(side_dock_last_column_panels(m, ColumnSide::End), std::nullopt) << "a dock without columns";
  EXPECT_EQ(side_dock_last_column_panels(scoped_model(), ColumnSide::Start), std::nullopt) << "no dock on that side";
}

}  // namespace
}  // namespace quodra::dock
