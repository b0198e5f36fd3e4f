// Bookkeeping the dock frame carries between frames for the keyboard: which tab had the
// focus and where its panel sat, when a block of the dock's input began, and which open
// flyout the application was last told of. Free of the toolkit so it tests on its own.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "dock/dock_model.h"
#include "dock/dock_style.h"
#include "dock/screen_rect.h"

namespace quodra::dock {

/// The panel whose tab held the keyboard focus at the end of a frame, where it sat then,
/// and whether that frame queued any change.
struct TabFocus {
  Panel panel{};
  PanelLocation location;
  bool changes_queued = false;
};

/// The record to keep for a focused tab at the end of a frame; none when the panel is
/// not in the model.
std::optional<TabFocus> tab_focus_record(const DockModel& model, Panel panel, bool changes_queued);

/// Whether a tab still holding the focus keeps it with the model now given: not when its
/// panel is gone, nor when the panel sits elsewhere although nothing was queued (someone
/// else moved it); a move of the user's own queued change keeps it.
bool tab_focus_stays(const TabFocus& focus, const DockModel& model);

/// How long after a block of the dock's input begins the main window takes the focus
/// back from a window of a floating group.
inline constexpr double kBlockedFocusDelay = 0.2;

struct BlockedFocusStep {
  bool focus_main = false;              ///< give the main window the OS focus now
  std::optional<double> repaint_after;  ///< seconds until the delay runs out
};

/// One frame of the block timer: `since` is when the current block began (kept between
/// frames), `new_block` says the block began this frame.
BlockedFocusStep step_blocked_focus(std::optional<double>& since, bool blocked, bool new_block, double now);

/// The ring drawn around a focused tab header: where its stroke runs and how.
struct TabFocusRing {
  ScreenRect rect;
  DockStroke stroke;
  friend bool operator==(const TabFocusRing&, const TabFocusRing&) = default;
};

/// The ring of a focused header: 2 points inside it, in the header's own outline when it
/// has one, else in the style's. None on a header 4 points or less across either way, and
/// none for a width that is not a positive number; a wider stroke than half the ring's
/// smaller side is cut to that, so it never spills past the header's middle.
std::optional<TabFocusRing> tab_focus_ring(const ScreenRect& header, const std::optional<DockStroke>& own,
                                           const DockStroke& style_outline);

inline constexpr std::uint8_t kNoPanelByte = 255;
/// The notices of the dock's output: a main-tree group asked to be maximised or restored
/// (with its panel), flyouts started or stopped closing by themselves, the open flyout
/// changed (with its panel, or none).
enum class DockEventKind : std::uint8_t { Maximize = 0, AutoCollapse = 1, FlyoutChanged = 2 };
using DockEvent = std::pair<std::uint8_t, std::uint8_t>;

inline DockEvent dock_event(DockEventKind kind, std::optional<Panel> panel) {
  return {static_cast<std::uint8_t>(kind), panel ? static_cast<std::uint8_t>(*panel) : kNoPanelByte};
}

/// The event for the open flyout when it differs from the one last reported (which is
/// then updated); none when nothing changed.
std::optional<DockEvent> flyout_event(std::optional<Panel>& reported, std::optional<Panel> open);

}  // namespace quodra::dock
