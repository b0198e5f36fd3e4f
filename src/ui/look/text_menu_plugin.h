// The one context menu of selectable text: a right-click on a registered text field opens
// it without touching the selection, and its Copy has the field that holds the selection
// copy it. The plugin lives with each toolkit context and rewrites the frame's pointer
// input before the widgets see it (the input hook) and learns where the fields lay when
// the frame has been built (the frame hook).
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "dock/screen_rect.h"

struct ImGuiContext;

namespace quodra::ui {

/// One selection of selectable text for the whole context: the field it belongs to and
/// its ends, in bytes. Empty when both ends meet.
struct ChatTextSelection {
  std::uint64_t field = 0;
  std::size_t anchor = 0, caret = 0;
  bool dragging = false;
  bool empty() const { return anchor == caret; }
};

/// Where a field or a layer of the toolkit lay: the window (the toolkit's viewport) and
/// the layer (the top-level toolkit window) it belongs to, and the layer's order class.
struct TextMenuEntry {
  dock::ScreenRect rect;
  std::uint32_t window = 0;
  std::uint32_t layer = 0;
  int order = 0;
};

/// A toolkit context has one window of the window system (its plugin names it so; 0 is
/// none): the program gives each of its windows a context of its own.
inline constexpr std::uint32_t kTextMenuWindow = 1;

struct TextMenuPlugin {
  static constexpr std::string_view kDebugName = "Scrivel panel text";

  /// Held for the short reads and writes of both sides, never while a widget is shown.
  std::mutex lock;

  // Shared with the widget side.
  ChatTextSelection selection;  ///< the context's text selection
  std::vector<TextMenuEntry> registered;  ///< the fields shown in this frame
  std::vector<std::uint32_t> windows_seen;  ///< where the menu was offered this frame
  std::uint32_t menu_window = 0;  ///< 0 while the menu is closed
  float anchor_x = 0, anchor_y = 0;
  bool copy_allowed = false;  ///< meaningful while `press_hit_field` is set
  struct CopyItem {
    std::uint32_t window = 0;  ///< 0: no enabled Copy item
    dock::ScreenRect rect;
  } copy_item;
  std::uint32_t copy_request = 0;  ///< the window whose Copy item was chosen
  /// Set by the input hook for the frame it prepared; the field holding the selection
  /// copies it. Cleared when that frame ends.
  bool copy_event = false;

  // The hooks' own.
  std::vector<TextMenuEntry> layers;  ///< the layers at the end of the last frame, bottom first
  std::vector<TextMenuEntry> fields;  ///< the last frame's fields on visible layers
  bool tracking = false;  ///< a primary press on a field, watched for a drag
  float press_x = 0, press_y = 0;
  std::uint32_t press_window = 0;
  std::uint64_t press_count = 0;
  bool press_hit_field = false;
  bool secondary_hit_field = false;
  bool swallow = false;  ///< the press on the Copy item, kept from the widgets until let go
  std::uint32_t last_copy_window = 0;
  std::optional<std::uint32_t> follow_up;
  bool down_before[2] = {};  ///< the buttons as the window system left them last frame
  bool hidden[2] = {};  ///< a press kept from the widgets until its button is let go
};

/// The plugin of the current toolkit context, made (and its hooks installed) on first use.
TextMenuPlugin& text_menu_plugin();
/// Whether the point lies on registered text that nothing covers.
bool text_menu_hit_test(const TextMenuPlugin& plugin, std::uint32_t window, float x, float y);
/// Before a frame of `context` runs: rewrites its pointer input.
void text_menu_input_hook(TextMenuPlugin& plugin, ImGuiContext& context);
/// When a frame of `context` has been built.
void text_menu_frame_hook(TextMenuPlugin& plugin, ImGuiContext& context);

}  // namespace quodra::ui
