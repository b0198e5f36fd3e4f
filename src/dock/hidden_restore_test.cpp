/*
 * Checks the return of closed panels at two levels: through `set_panel_shown` on a whole
 * workspace, and through `restore_hidden_panel` and `inverse_placement` with entries built by
 * hand. The hand-built entries give exact control over the chain of anchors, so a rewritten entry
 * can be compared as a whole. The refusal cases compare against copies taken before the call.
 */
#include "dock/hidden_restore.h"

#include <gtest/gtest.h>

#include "dock/dock_check.h"
#include "dock/dock_helpers.h"
#include "dock/dock_request.h"
#include "dock/dock_test_models.h"

namespace quodra::dock {
namespace {

using namespace testing;
using E = DockError;

// Sets only the anchor, placement and size of the location; its other fields stay as a default
// location has them, so two entries made here can differ in nothing else but the panel.
HiddenPanel hidden_at(Panel p, std::optional<Panel> anchor, DockPlacement placement,
                      std::optional<SplitSize> size = std::nullopt) {
  HiddenPanel h{p, {}};
  h.location.anchor = anchor;
  h.location.placement = std::move(placement);
  h.location.size = size;
  return h;
}

// Closing layers and then properties (its anchor) and showing layers first used to lose
// its place: layers now goes where properties was, and properties comes back beside it.
TEST(HiddenRestore, PanelsClosedInTurnComeBackThroughTheirAnchors) {
  Workspace w = default_workspace();
  // The closing order makes the case: layers leaves while properties still stands and becomes its
  // anchor, then properties leaves too, so layers remembers an anchor that is itself closed.
  ASSERT_EQ(set_panel_shown(w, P::layers, false), E::None);
  ASSERT_EQ(set_panel_shown(w, P::properties, false), E::None);
  ASSERT_EQ(w.hidden.size(), 2u);

  ASSERT_EQ(set_panel_shown(w, P::layers, true), E::None);
  EXPECT_EQ(validate_dock_model(w.layout), E::None);
  // An ASSERT, because the next line indexes `hidden[0]`.
  ASSERT_EQ(w.hidden.size(), 1u);
  EXPECT_EQ(w.hidden[0].location.anchor, P::layers);

  ASSERT_EQ(set_panel_shown(w, P::properties, true), E::None);
  EXPECT_TRUE(w.hidden.empty());
  EXPECT_TRUE(models_equal(w.layout, default_dock_layout()));
}

TEST(HiddenRestore, RefusalsLeaveTheModelAsItWas) {
  // Neither properties nor assistant is in this model, so neither can serve as a standing anchor
  // below.
  const DockModel start = model(hsplit(tabs({P::canvas}), tabs({P::layers})));
  DockModel m = start;
  std::vector<HiddenPanel> hidden;
  EXPECT_EQ(restore_hidden_panel(hidden, m, P::properties), E::Missing);

  // Anchors that are all gone, chained in a loop: the walk ends, nothing is placed.
  hidden = {hidden_at(P::properties, P::assistant, placement::Split{DockZone::Left}),
            hidden_at(P::assistant, P::properties, placement::Tab{})};
  // The entries are copied as well as the model, since a restore through an anchor rewrites them
  // and a refusal must not.
  const auto before = hidden;
  EXPECT_EQ(restore_hidden_panel(hidden, m, P::properties), E::Missing);
  EXPECT_TRUE(models_equal(m, start));
  EXPECT_EQ(hidden, before);

  // Any code but "place gone" is answered at once.
  hidden = {hidden_at(P::layers, P::canvas, placement::Tab{})};
  // canvas stands, so the attempt is really made; layers is already in the model, and the
  // resulting PanelTwice ends the walk instead of sending it on to another anchor.
  EXPECT_EQ(restore_hidden_panel(hidden, m, P::layers), E::PanelTwice);
  EXPECT_TRUE(models_equal(m, start));
}

TEST(HiddenRestore, ThePassedAnchorsAreToldToReturnBesideThePanel) {
  // properties stood below assistant, assistant right of toolSets, toolSets tabbed
  // with canvas; only canvas is still there.
  std::vector<HiddenPanel> hidden = {
      hidden_at(P::properties, P::assistant, placement::Split{DockZone::Bottom}, SplitSize{SizeKind::Ratio, 0.25f}),
      hidden_at(P::assistant, P::toolSets, placement::SplitSized{DockZone::Right, {}, {}}, SplitSize{SizeKind::FixedFirst, 80}),
      hidden_at(P::toolSets, P::canvas, placement::Tab{}),
  };
  // The walk goes properties, assistant, toolSets and stops at canvas, the first anchor still
  // standing, so properties takes the tab place that toolSets remembered.
  DockModel m = model(tabs({P::canvas}));
  ASSERT_EQ(restore_hidden_panel(hidden, m, P::properties), E::None);
  EXPECT_TRUE(dock_contains_panel(m, P::properties));
  // The restored panel's own entry is still in the list, unchanged, after `restore_hidden_panel`;
  // after `set_panel_shown` it is gone, as the first test checks.
  EXPECT_EQ(hidden[0], hidden_at(P::properties, P::assistant, placement::Split{DockZone::Bottom},
                                 SplitSize{SizeKind::Ratio, 0.25f}));
  // properties stood below assistant at ratio 0.25, so assistant now returns above properties. The
  // size comes from the entry of properties, not from assistant's own FixedFirst 80.
  EXPECT_EQ(hidden[1], hidden_at(P::assistant, P::properties, placement::Split{DockZone::Top},
                                 SplitSize{SizeKind::Ratio, 0.25f}));
  // One link further the same rule applies: assistant stood right of toolSets with FixedFirst 80,
  // so toolSets returns left of assistant with that size.
  EXPECT_EQ(hidden[2], hidden_at(P::toolSets, P::assistant, placement::Split{DockZone::Left},
                                 SplitSize{SizeKind::FixedFirst, 80}));
}

TEST(HiddenRestore, InversePlacements) {
  // The two anchors matter for a panel that was tabbed just before its anchor: the anchor then
  // takes over its own `before`, toolSets here, or none when it stood in a split.
  const HiddenPanel tabbed_anchor = hidden_at(P::layers, P::canvas, placement::Tab{P::toolSets});
  const HiddenPanel split_anchor = hidden_at(P::layers, P::canvas, placement::Split{DockZone::Left});
  const SplitSize s{SizeKind::Ratio, 0.4f};
  struct Case {
    DockPlacement beside;
    // A reference, so both anchors above must outlive the table.
    const HiddenPanel& anchor;
    std::optional<DockPlacement> inverse;
    std::optional<SplitSize> size;
  } cases[] = {
      {placement::Tab{P::layers}, tabbed_anchor, placement::Tab{P::toolSets}, {}},
      {placement::Tab{P::layers}, split_anchor, placement::Tab{}, {}},
      {placement::Tab{P::assistant}, split_anchor, placement::Tab{P::properties}, {}},
      {placement::Tab{}, split_anchor, placement::Tab{P::properties}, {}},
      {placement::Split{DockZone::Center}, split_anchor, placement::Tab{P::properties}, {}},
      {placement::Split{DockZone::Left}, split_anchor, placement::Split{DockZone::Right}, s},
      {placement::Split{DockZone::Top}, split_anchor, placement::Split{DockZone::Bottom}, s},
      {placement::SplitSized{DockZone::Bottom, {}, {}}, split_anchor, placement::Split{DockZone::Top}, s},
      {placement::SplitSized{DockZone::Center, {}, {}}, split_anchor, std::nullopt, {}},
      {placement::Group{true, 120.0f}, split_anchor, placement::Group{false, std::nullopt}, {}},
      {placement::Column{false}, split_anchor, placement::Column{true}, {}},
      {placement::Edge{DockZone::Left}, split_anchor, std::nullopt, {}},
  };
  for (const auto& c : cases) {
    // Each row is given size `s`, so an expected size of `s` means that it is kept, as for splits,
    // and an empty one that it is dropped, as for tabs, groups and columns.
    auto got = inverse_placement(hidden_at(P::properties, P::layers, c.beside, s), c.anchor);
    // Stops before `*c.inverse` could be read from an empty optional; the number printed is the
    // index of the placement's alternative.
    ASSERT_EQ(got.has_value(), c.inverse.has_value()) << c.beside.index();
    if (!got) continue;
    EXPECT_EQ(got->placement, *c.inverse) << c.beside.index();
    EXPECT_EQ(got->size, c.size) << c.beside.index();
  }
}

}  // namespace
}  // namespace quodra::dock
