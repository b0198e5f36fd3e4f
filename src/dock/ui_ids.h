// UI ids: the 64-bit names of the docking library's interactions and of the values it
// keeps in the GUI toolkit's temporary memory between frames. They are made by a keyed
// hash from texts, numbers and parent ids, are never 0, and never leave the process.
// Beside them the small frame memories built on ids: the edge record that tells when a
// value reported once a frame turned off, and the rule by which a dragged handle holds
// the keyboard focus only while it is dragged.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quodra::dock {

using UiId = std::uint64_t;

/// The id of the root viewport, meant when no viewport is being built.
inline constexpr UiId kRootViewportId = 0xffffffffffffffffULL;

/// The four words of a hash key.
struct UiKeySet {
  std::uint64_t pad, start, extra0, extra1;
};

/// Key set A serves the toolkit-level text ids and every child id; key set B the
/// library's own text ids and the viewport part of a window-focus id.
UiKeySet ui_key_set(std::uint64_t s0, std::uint64_t s1, std::uint64_t s2, std::uint64_t s3);
extern const UiKeySet kUiKeysA;
extern const UiKeySet kUiKeysB;

/// The running hash: write texts and words, then finish into an id.
class UiIdHasher {
 public:
  explicit UiIdHasher(const UiKeySet& keys) : keys_(keys), acc_(keys.start) {}
  UiIdHasher& word(std::uint64_t x);
  /// The UTF-8 bytes and a closing 0xff word, so that ("ab", "c") and ("a", "bc") differ.
  UiIdHasher& text(std::string_view s);
  UiId finish() const;

 private:
  void bytes(std::string_view s);
  void block(std::uint64_t a, std::uint64_t b);
  UiKeySet keys_;
  std::uint64_t acc_;
};

UiId ui_id_from_text_b(std::string_view text);
UiId ui_id_from_text_and_number_b(std::string_view text, std::uint64_t n);
/// Key set A over the text; `ui_id_from_text` and `ui_id_from_text_d` are the same id.
UiId ui_id_from_text_c(std::string_view text);
inline UiId ui_id_from_text(std::string_view text) { return ui_id_from_text_c(text); }
inline UiId ui_id_from_text_d(std::string_view text) { return ui_id_from_text_c(text); }
/// Key set B over a viewport id, as it appears inside a window-focus id.
UiId viewport_ui_id(std::uint64_t viewport);

/// Child ids: the parent first, then the parts in order (key set A).
UiId child_id_from_text(UiId parent, std::string_view text);
UiId child_id_from_id(UiId parent, UiId part);
UiId child_id_from_number(UiId parent, std::uint64_t n);
UiId child_id_from_text_and_byte(UiId parent, std::string_view text, std::uint8_t byte);
/// Both texts count, each closed by its terminator: ("ab", "c") and ("a", "bc") differ.
UiId child_id_from_text_pair(UiId parent, std::string_view first, std::string_view second);
/// A key that may be absent: the absent key has one fixed id, other than the empty text's.
UiId hash_ui_key(const std::optional<std::string_view>& key);

/// Where a window's focus edge is remembered: a child of the text id of
/// "velder-ui-window-focus" with the key-set-B id of the viewport.
UiId window_focus_id(std::uint64_t viewport);
/// Where a handle remembers that a pointer drag, not the keyboard, gave it the focus.
UiId pointer_focus_id(UiId handle);

/// A value reported once a frame, with the frame that last reported it.
struct FrameEdgeRecord {
  std::uint64_t frame = 0;
  bool previous = false;
  bool current = false;
  friend bool operator==(const FrameEdgeRecord&, const FrameEdgeRecord&) = default;
};

struct FrameEdgeUpdate {
  FrameEdgeRecord record;  ///< to store back under the id
  bool turned_off = false;
};

/// One report of `value` in frame `frame` against the stored record (none when absent or
/// of another type). Answers true only in the first frame after one in which the value
/// was true and now is false; a second report in the same frame changes nothing and
/// answers the same. A gap of frames starts over.
FrameEdgeUpdate update_frame_edge(std::optional<FrameEdgeRecord> stored, std::uint64_t frame, bool value);

/// The keyboard-focus moves a handle's drag asks for in one frame.
struct DragFocusAction {
  bool set_marker = false;     ///< store the pointer-focus marker
  bool clear_marker = false;   ///< remove it
  bool request_focus = false;  ///< take the keyboard focus for the handle
  bool release_focus = false;  ///< give it up, if the handle still holds it
};

/// A handle that was focused from the keyboard before its drag keeps the focus after it;
/// one that got the focus only by being dragged loses it when the drag stops.
DragFocusAction hold_focus_while_dragging(bool drag_started, bool drag_stopped, bool has_focus, bool marker_present);

}  // namespace quodra::dock
