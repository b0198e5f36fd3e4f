/*
 * Runs dock changes through the policy check and compares the error code that comes back, then
 * does the same for whole-workspace checks and tab-join lookups. The change tests are tables: each
 * row is applied to a fresh copy of one start layout, and a row that expects a refusal must also
 * leave that copy equal to the start. One table uses a policy that only locks, the other the
 * host's rules with the lock off, so a refusal can be traced to a single cause.
 */
#include "dock/dock_transaction.h"

#include <gtest/gtest.h>

#include "dock/dock_test_models.h"

namespace quodra::dock {
namespace {

using namespace testing;
using E = DockError;

// Turns the result into one code so a table can compare it: None on success, otherwise the error,
// with the list of closed panels dropped. The model is taken by reference because callers inspect
// it afterwards.
E checked_code(DockModel& m, DockChange c, const CapabilityPolicy& policy) {
  auto r = apply_checked_dock_change(m, std::move(c), policy);
  return r ? E::None : r.error();
}

TEST(DockTransaction, TheLockStopsMovingFloatingAndClosingOnly) {
  const DockModel start = model(hsplit(tabs({P::canvas}), tabs({P::layers, P::properties})),
                                {window(tabs({P::assistant}))});
  // Only the lock is in force here, so even the canvas accepts a new neighbour and each NotAllowed
  // below comes from the lock.
  const auto locked = CapabilityPolicy::lock_only(true);
  struct Case { const char* what; DockChange c; E want; };
  const std::vector<Case> cases = {
      {"move", change::Move{P::layers, P::canvas, placement::Split{DockZone::Left}}, E::NotAllowed},
      {"float", change::Float{P::layers, {0, 0, 100, 100}}, E::NotAllowed},
      {"close", change::Close{P::layers}, E::NotAllowed},
      {"close group", change::CloseGroup{P::layers}, E::NotAllowed},
      {"close window", change::CloseWindow{P::assistant}, E::NotAllowed},
      {"move floating", change::MoveFloating{P::assistant, {5, 5, 100, 100}}, E::NotAllowed},
      {"move window", change::MoveWindow{P::assistant, target::At{P::layers, placement::Tab{}}}, E::NotAllowed},
      {"move panel", change::MovePanel{P::layers, target::NewDock{}}, E::NotAllowed},
      {"activate", change::Activate{P::properties}, E::None},
      {"resize", change::ResizeSplit{{}, {SizeKind::Ratio, 0.3f}}, E::None},
      {"open beside", change::Open{P::razivOduz, P::layers}, E::None},
  };
  for (const Case& c : cases) {
    // The copy keeps a row that succeeds, such as the resize, from changing the layout the next
    // row starts from.
    DockModel m = start;
    EXPECT_EQ(checked_code(m, c.c, locked), c.want) << c.what;
    // A refused change must leave no partial edit behind.
    if (c.want != E::None) {
      EXPECT_EQ(m, start) << c.what;
    }
  }
}

TEST(DockTransaction, TheProgramsRulesKeepTheCanvasInPlace) {
  const AppPanelHost host;
  // With the lock off, NotAllowed can only come from what the host says about each panel.
  const auto rules = CapabilityPolicy::from_host(host, false);
  const DockModel start = model(hsplit(tabs({P::canvas}), tabs({P::layers, P::properties})));
  struct Case { const char* what; DockChange c; E want; };
  const std::vector<Case> cases = {
      {"move the canvas", change::Move{P::canvas, P::layers, placement::Split{DockZone::Left}}, E::NotAllowed},
      {"float the canvas", change::Float{P::canvas, {0, 0, 100, 100}}, E::NotAllowed},
      {"close the canvas", change::Close{P::canvas}, E::NotAllowed},
      {"a tab beside the canvas", change::Move{P::layers, P::canvas, placement::Tab{}}, E::NotAllowed},
      {"the canvas's centre", change::Move{P::layers, P::canvas, placement::Split{DockZone::Center}}, E::NotAllowed},
      {"beside the canvas", change::Move{P::layers, P::canvas, placement::Split{DockZone::Bottom}}, E::None},
      // The group's own panels are not asked to take it.
      {"group beside itself", change::MoveGroup{P::properties, target::At{P::layers, placement::Tab{}}}, E::None},
      {"group onto the canvas", change::MoveGroup{P::layers, target::At{P::canvas, placement::Tab{}}}, E::NotAllowed},
      {"close the others", change::CloseOthers{P::layers}, E::None},
      {"group of a missing panel", change::CloseGroup{P::assistant}, E::NotFound},
  };
  for (const Case& c : cases) {
    DockModel m = start;
    EXPECT_EQ(checked_code(m, c.c, rules), c.want) << c.what;
    if (c.want != E::None) {
      EXPECT_EQ(m, start) << c.what;
    }
  }
  // An unsound model refuses even a harmless change with its own code.
  DockModel twice = model(hsplit(tabs({P::layers}), tabs({P::layers})));
  // Activating a panel is harmless, as the lock table shows, so the code here must come from the
  // check of the layout itself.
  EXPECT_EQ(checked_code(twice, change::Activate{P::layers}, rules), E::PanelTwice);
}

TEST(DockTransaction, WorkspaceCheck) {
  Workspace w = default_workspace();
  EXPECT_EQ(check_dock_model(w), E::None);
  w.version = 3;
  EXPECT_EQ(check_dock_model(w), E::NewerVersion);
  // Starts again from a sound workspace, since the newer version would otherwise still be the
  // first thing reported.
  w = default_workspace();
  w.hidden.push_back({P::layers, {}});
  EXPECT_EQ(check_dock_model(w), E::PanelTwice) << "hidden and shown";
  w.hidden = {{P::assistant, {}}, {P::assistant, {}}};
  EXPECT_EQ(check_dock_model(w), E::PanelTwice) << "hidden twice";
  // These entries are also duplicates of each other, so LimitExceeded shows that the count is
  // tested before the search for repeats.
  w.hidden.assign(MAX_PANELS + 1, {P::assistant, {}});
  EXPECT_EQ(check_dock_model(w), E::LimitExceeded);
}

TEST(DockTransaction, JoinCandidates) {
  const AppPanelHost host;
  const auto rules = CapabilityPolicy::from_host(host, true);  // the lock plays no part
  const DockModel m = model(hsplit(tabs({P::canvas}), tabs({P::layers, P::properties})), {window(tabs({P::assistant}))});
  // The canvas takes no tabs and properties already shares a container with layers, which leaves
  // the floating assistant.
  EXPECT_EQ(join_candidates(m, P::layers, rules), (std::vector<Panel>{P::assistant}));
  // From the floating window both docked tabs qualify, listed in layout order.
  EXPECT_EQ(join_candidates(m, P::assistant, rules), (std::vector<Panel>{P::layers, P::properties}));
}

}  // namespace
}  // namespace quodra::dock
