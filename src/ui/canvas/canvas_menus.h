// The canvas's right click and its popups: Enter or a shortcut menu by SHORTCUTMENU
// (the menu with nothing selected, with a selection, during a command, and the object
// snap menu with Shift or Ctrl), drawn at the pointer; and the selection-cycling list
// that lets a click choose one of several objects under the pick box.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/entity/entity.h"
#include "geom/types.h"
#include "ui/canvas/canvas_view.h"
#include "ui/menus/menu_items.h"

struct ImFont;

namespace quodra::ui {

struct AppState;
struct EntityDescription;

struct CyclingRow {
  doc::Handle handle;
  std::string label;  ///< kind and layer in one text, the name the control channel reports
  std::string kind, layer;
};

/// One row of a two-column hint list over the canvas, and the row laid out: each text with
/// its colour (packed RGBA) and its size in points.
struct HintRow {
  std::string first, second;
};
struct LaidOutHint {
  std::string text;
  std::uint32_t colour = 0;
  float width = 0, height = 0;
};
/// Lays each row's first text out in the first colour and its second text in the second,
/// both in `font` at `size` points; the rows keep their order.
std::vector<std::pair<LaidOutHint, LaidOutHint>> layout_hint_rows(std::span<const HintRow> rows, ImFont* font,
                                                                  float size, std::uint32_t first_colour,
                                                                  std::uint32_t second_colour);

struct CanvasMenusState {
  int shortcutmenu = kDefaultShortcutMenu;
  std::optional<Menu> menu;  ///< the shortcut menu open now
  bool allow_keyword_keys = false;
  bool snap_menu = false;  ///< the object snap menu: its items are typed as they stand
  /// The grip whose menu is open: a choice starts its edit.
  std::optional<std::pair<doc::Handle, std::size_t>> grip_menu;
  bool menu_opening = false;
  ScreenPoint menu_at;
  /// When (interface seconds) the right button went down over the canvas: the window
  /// draws no frames while it is held still, so the hold is timed from the press.
  std::optional<double> right_pressed_at;
  ScreenPoint right_pressed_pos;  ///< where it went down: the release is measured from there
  std::vector<CyclingRow> cycling;  ///< the selection-cycling list open now (empty: closed)
  bool cycling_opening = false;
  ScreenPoint cycling_at;
  geom::Vec2 cycling_point;  ///< the click that opened it, in drawing units
  bool cycling_shift = false;
  /// Which document, command and prompt the list was opened for: any change closes it.
  std::uint64_t cycling_document = 0;
  std::string cycling_prompt;
};

CanvasMenusState& canvas_menus_state(AppState& app);

/// The time-sensitive right click is SHORTCUTMENU's 16. The desktop keeps it as its
/// `timeSensitiveRightClick` option and sets it from there, so that SHORTCUTMENU and the
/// option are one switch. Turning it off makes every right click during a command open
/// the command's menu.
bool time_sensitive_right_click(AppState& app);
void set_time_sensitive_right_click(AppState& app, bool on);

/// Once a frame after the canvas's clicks: a right click over the canvas does what
/// SHORTCUTMENU says, and the open menu or cycling list is drawn and handled. On a grip
/// whose object offers options there, while no command runs and neither Shift nor Ctrl
/// is held, the grip's options are the menu; the grip turns hot only once one is chosen.
/// With a command running or Shift or Ctrl held, a grip is clicked like the bare canvas.
void canvas_right_click(AppState& app, const CanvasTransform& t, bool hovered);

/// A click at a point where several objects lie under the pick box, while selection
/// cycling is on with its list and the click would pick: opens the list and takes the
/// click.
bool offer_cycling_list(AppState& app, const CanvasTransform& t, ScreenPoint at, bool shift);

/// Picks one object chosen among overlapping ones: handed to the running command's
/// prompt (at the click's point), else selected by the PICKADD rules (`shift` removes).
void pick_cycled_object(AppState& app, doc::Handle handle, geom::Vec2 point, bool shift);

/// The menu of one grip: stretching it ("Stretch Vertex" where the vertex can also be
/// removed), then the grip's own options; each action is "grip:" and the keyword the
/// grip edit takes (none for stretching).
Menu grip_menu(const doc::EntityKind* geometry, std::size_t grip);

/// Runs a menu entry's id (see MenuItem).
void run_canvas_menu_item(AppState& app, std::string_view id);
/// The selected dimensions get `places` decimal places: angular ones in their angles,
/// the others in their measurements.
void set_dimension_precision(AppState& app, int places);

/// The row label of an object in the cycling list: its kind and its layer.
std::string cycling_row_label(const EntityDescription& description);

}  // namespace quodra::ui
