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
#include <unordered_map>
#include <utility>
#include <vector>

#include "dock/handle_request.h"

namespace quodra::ui {

inline constexpr std::size_t kMaxObserved = 2048;
inline constexpr std::size_t kMaxObservedLabel = 512;

/// The quantity an adjustable control sets, as a screen reader reads it.
struct ObservedValue {
  float value = 0, minimum = 0, maximum = 0, step = 0;
  friend bool operator==(const ObservedValue&, const ObservedValue&) = default;
};

/// What a text field holds, as a screen reader reads it: its text (UTF-8), and while it
/// is being edited the caret and the other end of the selection, in characters (the
/// same as the caret when nothing is selected; -1 for both while it is not edited).
struct ObservedText {
  std::string text;
  int caret = -1, anchor = -1;
  friend bool operator==(const ObservedText&, const ObservedText&) = default;
};

/// One interface control as drawn in the last frame, for the control channel's listing
/// and the assistive-technology tree.
struct ObservedElement {
  std::string label;
  std::uint64_t id = 0;  ///< the toolkit's id
  std::string role;
  float left = 0, top = 0, width = 0, height = 0;
  bool enabled = true;
  bool visible = true;
  std::optional<bool> selected;
  /// What only assistive technology is told: the orientation of a bar (true when it lies
  /// horizontally), the quantity it adjusts, whether it takes increase and decrease
  /// requests, the control whose text names it, and the name it reads when that is not
  /// the label (a label the control channel lists in English, read in the interface
  /// language).
  std::optional<bool> horizontal;
  std::optional<ObservedValue> value;
  bool adjustable = false;
  std::optional<std::uint64_t> labelled_by;
  std::optional<std::string> spoken_name;
  /// Where assistive technology finds it: the id of the window or group that holds it
  /// (0: the program's window itself), and its place among what the frame recorded.
  std::uint64_t parent = 0;
  std::uint32_t sequence = 0;
  /// The text of a text field.
  std::optional<ObservedText> text;
  friend bool operator==(const ObservedElement&, const ObservedElement&) = default;
};

/// A request of assistive technology to one control, delivered with a frame's input.
struct AccessRequest {
  std::uint64_t target = 0;
  dock::HandleRequest request;
};

/// The record of one application's frame: the controls drawn in the last frame (at most
/// kMaxObserved; a control recorded twice keeps its last record), the id of the one
/// that holds keyboard focus, and the requests of assistive technology that this frame's
/// controls take (those left at its end go unanswered).
struct ObservedControls {
  std::vector<ObservedElement> observed;
  std::optional<std::uint64_t> focused_id;
  std::vector<AccessRequest> requests;
  /// In this frame Enter presses the control holding the keyboard, as Space does: the
  /// control is a button (by the last frame's record).
  bool enter_presses_focused = false;
  /// What holds the controls, for assistive technology only (the control channel lists
  /// none of it): the toolkit windows they stand in that record nothing of their own
  /// (role "region"), and the groups drawn under an `ObservedGroup` (role "group"). A
  /// window recorded among `observed` (a dialog, a panel) takes its region's place. At
  /// most kMaxObserved.
  std::vector<ObservedElement> regions;
  /// The frame's bookkeeping for the above: where each region is, the groups open now
  /// (their index among the regions and the toolkit window they were opened in), and
  /// the count that orders everything recorded.
  std::unordered_map<std::uint64_t, std::size_t> region_index;
  std::vector<std::pair<std::size_t, const void*>> open_groups;
  std::uint32_t next_sequence = 0;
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

/// The toolkit's last item as a splitter of the application being observed: a bar lying
/// horizontally or vertically that takes increase and decrease requests, and set-value
/// requests too when it carries a value.
void observe_splitter_here(std::string label, bool horizontal, const std::optional<ObservedValue>& value);
/// The control recorded last is named by the control `label` (a text drawn beside it).
void observe_labelled_by(ObservedControls& controls, std::uint64_t label);
/// The same for the application whose frame is being observed.
void observe_labelled_by_here(std::uint64_t label);
/// The toolkit's last item, recorded already, is read by assistive technology under this
/// name; the control channel keeps listing its label.
void observe_spoken_name(ObservedControls& controls, std::string name);
/// The id a text drawn in the current id scope is listed under (`observe_text_here`).
std::uint64_t text_id_here(std::string_view text);

/// Takes the increase, decrease and set-value requests to `target` out of the frame's
/// requests of the application being observed, in the order they came; the others stay.
std::vector<dock::HandleRequest> take_requests_here(std::uint64_t target);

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

/// While it lives, what the current window draws is, to assistive technology, the
/// children of one group named `label`, its id made from `key` in the current id scope;
/// the group spans from where it began over what its children cover. Groups nest; one
/// that holds nothing is left out of the tree.
class ObservedGroup {
 public:
  ObservedGroup(std::string_view key, std::string label);
  ~ObservedGroup();
  ObservedGroup(const ObservedGroup&) = delete;
  ObservedGroup& operator=(const ObservedGroup&) = delete;

 private:
  ObservedControls* controls_;
  std::size_t depth_ = 0;
};

/// The text of the control recorded last (a text field drawn by the interface's own
/// widgets), unless the toolkit's edit of it gave it already.
void observe_field_text_here(std::string_view text);
/// The text, caret and selection of the control `id` recorded already (a field drawn by
/// hand, like the in-place text editor's).
void observe_field_text(ObservedControls& controls, std::uint64_t id, ObservedText text);
/// Whether a control of the role presses like a button (Enter and Space press it).
bool presses_like_button(std::string_view role);

/// A control drawn by hand rather than as a toolkit item, under an id made from `key`
/// alone (returned); `left`, `top`, `right`, `bottom` in window points.
std::uint64_t observe_area(ObservedControls& controls, std::string_view key, std::string label, std::string role, float left,
                  float top, float right, float bottom);

}  // namespace quodra::ui
