/*
 * Decides, from state the caller keeps between frames, whether a focused tab keeps the focus, when
 * the main window takes it back, how the focus ring is drawn and when a flyout change is reported.
 * The functions that remember something update the caller's optional in place.
 */
#include "dock/tab_focus.h"

#include <algorithm>
#include <cmath>

namespace quodra::dock {

std::optional<TabFocus> tab_focus_record(const DockModel& model, Panel panel, bool changes_queued) {
  auto where = locate_panel(model, panel);
  if (!where) return std::nullopt;
  return TabFocus{panel, std::move(*where), changes_queued};
}

bool tab_focus_stays(const TabFocus& focus, const DockModel& model) {
  const auto where = locate_panel(model, focus.panel);
  if (!where) return false;
  return *where == focus.location || focus.changes_queued;
}

BlockedFocusStep step_blocked_focus(std::optional<double>& since, bool blocked, bool new_block, double now) {
  BlockedFocusStep step;
  if (!blocked) {
    since.reset();
    return step;
  }
  if (new_block) {
    since = now;
    step.repaint_after = kBlockedFocusDelay;
    return step;
  }
  // Blocked without a start time means the focus was already handed over, so a lasting block asks
  // only once.
  if (!since) return step;
  const double waited = now - *since;
  // A clock that went back counts as no time passed.
  if (!(waited >= 0)) {
    step.repaint_after = kBlockedFocusDelay;
    return step;
  }
  if (waited < kBlockedFocusDelay) {
    step.repaint_after = kBlockedFocusDelay - waited;
    return step;
  }
  since.reset();
  step.focus_main = true;
  return step;
}

std::optional<TabFocusRing> tab_focus_ring(const ScreenRect& header, const std::optional<DockStroke>& own,
                                           const DockStroke& style_outline) {
  // Written as a negated test so that a NaN corner, which fails every comparison, also yields no
  // ring.
  if (!(header.width() > 4 && header.height() > 4)) return std::nullopt;
  DockStroke stroke = own.value_or(style_outline);
  if (!(std::isfinite(stroke.width) && stroke.width > 0)) return std::nullopt;
  const ScreenRect ring{header.min_x + 2, header.min_y + 2, header.max_x - 2, header.max_y - 2};
  stroke.width = std::min(stroke.width, std::min(ring.width(), ring.height()) / 2);
  return TabFocusRing{ring, stroke};
}

std::optional<DockEvent> flyout_event(std::optional<Panel>& reported, std::optional<Panel> open) {
  if (reported == open) return std::nullopt;
  // Updated before the event is returned, so the same flyout is not reported again next frame.
  reported = open;
  return dock_event(DockEventKind::FlyoutChanged, open);
}

}  // namespace quodra::dock
