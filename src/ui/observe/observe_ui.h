// How the interface build records the controls it draws for the control channel's
// element listing: the frame's record is started before the first control, and each
// control is recorded from the toolkit's last item (or a rectangle of its own) as it is
// drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quodra::ui {

inline constexpr std::size_t kMaxObserved = 2048;
inline constexpr std::size_t kMaxObservedLabel = 512;

/// One interface control as drawn in the last frame, for the control channel's listing.
struct ObservedElement {
  std::string label;
  std::uint64_t id = 0;  ///< the toolkit's id
  std::string role;
  float left = 0, top = 0, width = 0, height = 0;
  bool enabled = true;
  bool visible = true;
  std::optional<bool> selected;
};

/// The record of one application's frame: the controls drawn in the last frame (at most
/// kMaxObserved; a control recorded twice keeps its last record) and the id of the one
/// that holds keyboard focus.
struct ObservedControls {
  std::vector<ObservedElement> observed;
  std::optional<std::uint64_t> focused_id;
};

/// Starts the record of a frame: the controls of the frame before go, the keyboard focus
/// is the given control's (none when no control has it).
void start_observed_frame(ObservedControls& controls, std::optional<std::uint64_t> focused);
/// Records one drawn control: nothing for a rectangle that is empty or not finite; the
/// label cut to its first 512 characters; a record of the same id replaced, a new one
/// appended while fewer than kMaxObserved are held.
void observe_control(ObservedControls& controls, ObservedElement element);

/// Drops the last frame's controls and notes which control holds keyboard focus (the
/// text field being typed into; none otherwise).
void observe_frame_start(ObservedControls& controls);

/// The toolkit's last item: its id and rectangle, visible when the window is drawn and
/// the rectangle meets the window's clip rectangle (edges touching count).
void observe_last_item(ObservedControls& controls, std::string label, std::string role, bool enabled = true,
                       std::optional<bool> selected = std::nullopt);

/// The toolkit's last item, listed for the application whose frame is being observed:
/// for widgets that are drawn without the application at hand (the colour picker).
void observe_item_here(std::string label, std::string role, bool enabled = true,
                       std::optional<bool> selected = std::nullopt);
/// Called when `controls` go away: nothing is listed for it any more.
void stop_observing(const ObservedControls& controls);

/// The last item's rectangle under `id`: for a group, which has no id of its own, so that
/// groups drawn one after another are listed each.
void observe_last_item_as(ObservedControls& controls, std::uint64_t id, std::string label, std::string role);
/// The same for the application whose frame is being observed.
void observe_last_item_as_here(std::uint64_t id, std::string label, std::string role);

/// A text the toolkit drew last, which has no id of its own: listed under one made from
/// the text, for the application whose frame is being observed.
void observe_text_here(std::string text);

/// The current window as one control (a bar, a panel).
void observe_current_window(ObservedControls& controls, std::string label, std::string role);
/// The same for the application whose frame is being observed.
void observe_current_window_here(std::string label, std::string role);

/// A control drawn by hand rather than as a toolkit item, under an id made from `key`
/// alone; `left`, `top`, `right`, `bottom` in window points.
void observe_area(ObservedControls& controls, std::string_view key, std::string label, std::string role, float left,
                  float top, float right, float bottom);

}  // namespace quodra::ui
