/*
 * Runs the focus rules without a window: models are edited directly, the clock is a plain number
 * and rings are compared as values. The timer and flyout tests pass one optional through
 * successive calls, so the order of their steps matters.
 */
#include "dock/tab_focus.h"

#include <gtest/gtest.h>

#include <limits>

#include "dock/dock_changes.h"
#include "dock/dock_test_models.h"

namespace quodra::dock {
namespace {

using namespace testing;

// The panel under test, properties, shares a group with layers, while canvas sits in the other
// group and serves as the target of the move.
DockModel two_groups() { return model(hsplit(tabs({P::layers, P::properties}), tabs({P::canvas}))); }

TEST(TabFocus, KeptOnlyWhereThePanelStaysOrTheUsersOwnChangeMovedIt) {
  // Each change is applied to its own copy, so one record can be held against the unchanged, the
  // moved and the closed model.
  const DockModel before = two_groups();
  DockModel moved = before;
  ASSERT_TRUE(apply_dock_change(moved, change::Move{P::properties, P::canvas, placement::Tab{}}, {}));
  DockModel closed = before;
  ASSERT_TRUE(apply_dock_change(closed, change::Close{P::properties}, {}));

  // The two records differ only in whether a change was queued, which is what decides between them
  // once the panel has moved.
  const auto quiet = tab_focus_record(before, P::properties, false);
  const auto queued = tab_focus_record(before, P::properties, true);
  ASSERT_TRUE(quiet && queued);
  EXPECT_TRUE(tab_focus_stays(*quiet, before));
  // Another panel's change elsewhere does not move this one.
  DockModel other = before;
  ASSERT_TRUE(apply_dock_change(other, change::Activate{P::properties}, {}));
  EXPECT_TRUE(tab_focus_stays(*quiet, other));
  EXPECT_FALSE(tab_focus_stays(*quiet, moved));  // moved by someone else
  EXPECT_TRUE(tab_focus_stays(*queued, moved));  // moved by the user's own drop
  EXPECT_FALSE(tab_focus_stays(*quiet, closed));
  // A queued change excuses a move but not a missing panel.
  EXPECT_FALSE(tab_focus_stays(*queued, closed));
  // The assistant panel is in neither group, so there is no location to record.
  EXPECT_FALSE(tab_focus_record(before, P::assistant, false));
}

TEST(BlockedFocus, MainWindowTakesTheFocusOnlyAfterTheDelay) {
  std::optional<double> since;
  auto s = step_blocked_focus(since, true, true, 10.0);
  EXPECT_FALSE(s.focus_main);
  ASSERT_TRUE(s.repaint_after);
  EXPECT_DOUBLE_EQ(*s.repaint_after, 0.2);
  // 0.15 of the 0.2 seconds have passed, so the next repaint is asked for after the remaining
  // 0.05.
  s = step_blocked_focus(since, true, false, 10.15);
  EXPECT_FALSE(s.focus_main);
  ASSERT_TRUE(s.repaint_after);
  EXPECT_NEAR(*s.repaint_after, 0.05, 1e-9);
  s = step_blocked_focus(since, true, false, 10.25);
  EXPECT_TRUE(s.focus_main);
  // The start time is dropped together with the request, which is what keeps the call at 11.0
  // silent.
  EXPECT_FALSE(since);
  // Once taken, a block going on asks for nothing more.
  s = step_blocked_focus(since, true, false, 11.0);
  EXPECT_FALSE(s.focus_main || s.repaint_after);

  // Unblocking within the delay cancels it; the next block starts afresh.
  since.reset();
  (void)step_blocked_focus(since, true, true, 20.0);
  s = step_blocked_focus(since, false, false, 20.1);
  EXPECT_FALSE(s.focus_main || s.repaint_after || since);
  s = step_blocked_focus(since, true, true, 20.15);
  EXPECT_FALSE(s.focus_main);
  // This is 0.3 seconds after the first block began but only 0.15 after the second, so a start
  // time left over from the first would wrongly give the focus away here.
  s = step_blocked_focus(since, true, false, 20.3);
  EXPECT_FALSE(s.focus_main);
}

TEST(TabFocusRing, TheOwnOutlineOrTheStylesWithItsWidthKeptInsideTheHeader) {
  DockThemeColors theme;
  theme.further[0] = {0, 90, 200, 255};  // the accent
  const DockStroke style = default_dock_style(theme).focus_outline;
  const DockColor red{255, 0, 0, 255};
  const ScreenRect header{10, 20, 110, 32};  // 12 high: the ring is 8 high
  // The header moved in by 2 points on each side, 96 by 8; half the smaller side, 4, is the widest
  // stroke allowed.
  const ScreenRect ring{12, 22, 108, 30};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Each case pairs a header, an optional outline of its own and the style's outline with the
  // expected ring. An outline of its own that cannot be drawn gives no ring rather than falling
  // back to the style's.
  struct Case {
    const char* name;
    ScreenRect header;
    std::optional<DockStroke> own;
    DockStroke style;
    std::optional<TabFocusRing> ring;
  } cases[] = {
      {"the default: the accent, 1 wide", header, std::nullopt, style, TabFocusRing{ring, {1, theme.further[0]}}},
      {"the header's own outline", header, DockStroke{1, red}, style, TabFocusRing{ring, {1, red}}},
      {"own width 0 draws none", header, DockStroke{0, red}, style, std::nullopt},
      {"own NaN draws none", header, DockStroke{nan, red}, style, std::nullopt},
      {"own infinite draws none", header, DockStroke{inf, red}, style, std::nullopt},
      {"own negative draws none", header, DockStroke{-1, red}, style, std::nullopt},
      {"style width 0 draws none", header, std::nullopt, DockStroke{0, red}, std::nullopt},
      {"10 on 12 high is cut to 4", header, DockStroke{10, red}, style, TabFocusRing{ring, {4, red}}},
      {"the style's 10 is cut too", header, std::nullopt, DockStroke{10, red}, TabFocusRing{ring, {4, red}}},
      {"3 wide shows none", ScreenRect{0, 0, 3, 20}, std::nullopt, style, std::nullopt},
      {"a NaN corner shows none", ScreenRect{nan, 0, 100, 20}, std::nullopt, style, std::nullopt},
  };
  // The name is printed on failure, since the loop would otherwise not tell which case broke.
  for (const Case& c : cases) EXPECT_EQ(tab_focus_ring(c.header, c.own, c.style), c.ring) << c.name;
}

TEST(FlyoutEvent, ReportedOnceForEachChangeWithNoneAs255) {
  std::optional<Panel> reported;
  // Starting with nothing reported and nothing open is no change, so no event is sent.
  EXPECT_FALSE(flyout_event(reported, std::nullopt));
  const auto opened = flyout_event(reported, P::layers);
  ASSERT_TRUE(opened);
  EXPECT_EQ(*opened, (DockEvent{2, static_cast<std::uint8_t>(P::layers)}));
  EXPECT_FALSE(flyout_event(reported, P::layers));
  // Going straight from one flyout to another gives a single event naming the new panel, with no
  // closing event between.
  EXPECT_EQ(flyout_event(reported, P::properties)->second, static_cast<std::uint8_t>(P::properties));
  EXPECT_EQ(*flyout_event(reported, std::nullopt), (DockEvent{2, 255}));
  EXPECT_FALSE(flyout_event(reported, std::nullopt));
}

}  // namespace
}  // namespace quodra::dock
