// The drawing canvas: lays out the canvas rectangle, maps it to the drawing, turns the
// pointer, wheel and modifier keys into view changes and session input (points, picks,
// selection windows, grip clicks and drags), and paints the drawing with its overlays.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/canvas_input/snap_cycle.h"
#include "engine/snap/snap_points.h"
#include "engine/snap/tracking.h"
#include "ui/canvas/canvas_view.h"
#include "ui/canvas/command_preview.h"
#include "ui/canvas/display_rebuild.h"
#include "ui/canvas/entity_lists.h"
#include "ui/canvas/shift_space_cycling.h"
#include "ui/canvas/viewport_cache.h"
#include "ui/gpu/gpu_canvas.h"
#include "ui/gpu/gpu_overlay.h"
#include "ui/shell/raw_input.h"

namespace quodra::ui {

struct AppState;
struct SheetTextState;   // ui/textedit/sheet_text.h
struct CanvasMenusState;  // ui/menus/canvas_menus.h
struct AssistantOverlayState;  // ui/canvas/assistant_overlay.h
struct CompareOverlayCache;  // ui/canvas/compare_overlay.h
struct DynamicGripState;  // ui/canvas/dynamic_grips.h
struct ConstraintOverlayState;  // ui/canvas/constraint_overlay.h

/// The pan drag of the middle button (or of the primary one in realtime PAN).
struct PanDrag {
  bool active = false;
  int button = 2;
  std::optional<ScreenPoint> last;
};

/// A primary press that gives a command its first point once dragged beyond 16 points.
struct PendingPress {
  engine::SnapResult snap;
  ScreenPoint at;
  WorldPoint point;
  bool started = false;
};

/// The rubber rectangle of a selection window on screen: a window (objects entirely
/// inside) or a crossing (objects inside or touching).
struct SelectionWindowShape {
  ScreenPoint from, to;
  bool crossing = false;
};

/// The object under the cursor that a click would pick, and where the pointer was when
/// it was last looked up (a resting pointer is not probed again).
struct HoverPick {
  std::optional<doc::Handle> handle;
  std::optional<ScreenPoint> probed_at;
};

/// Whether several objects lie under the pick box at the pointer (shown as a badge
/// while selection cycling is on), and where the pointer was when that was looked up.
struct CyclingBadge {
  bool shown = false;
  std::optional<ScreenPoint> probed_at;
};

struct CanvasState {
  /// None until a frame with an open drawing was laid out; rewritten every frame.
  std::optional<CanvasTransform> transform;
  /// The layout's own view, which paints the paper and the layout's list: the same as
  /// `transform` but while work goes through a floating viewport.
  std::optional<CanvasTransform> sheet_transform;
  double width = 1, height = 1;  ///< canvas size in points, each at least 1
  bool scroll_pans = false;
  PanDrag pan;
  bool primary_pan = false;
  bool ctrl_held = false, shift_held = false;
  std::optional<WorldPoint> cursor_point;
  WorldPoint last_cursor_point;
  /// The point the object snap under the cursor gives this frame, with or without the
  /// magnet; kept while typed values move the cursor and drop its marker, since what is
  /// not typed is taken from it.
  std::optional<WorldPoint> snapped_point;
  engine::SnapResult snap_marker;  ///< where None: nothing snapped
  std::optional<engine::TrackingResult> alignment;
  std::optional<PendingPress> press;
  bool left_press_on_canvas = false;
  /// A press on the drawing while the expanded history is open: it closes once the
  /// buttons are up, so that the rows it leaves do not take the press's release.
  bool history_closes_on_release = false;
  bool left_drag_seen = false;
  bool drag_window = false;
  /// A drag begun on a grip with no command started grip editing; its release gives the
  /// point that ends the edit.
  bool grip_drag = false;
  /// The hot grips (object, grip index) that Shift-clicks gathered; the first is the base
  /// of the next grip edit.
  std::vector<std::pair<doc::Handle, std::size_t>> hot_grips;
  std::optional<SelectionWindowShape> selection_window;
  /// The lasso being drawn, in drawing points: started by a drag under a prompt that
  /// takes one, sent when the drag ends.
  std::optional<std::vector<WorldPoint>> lasso;
  std::vector<std::uint64_t> fitted_documents;  ///< documents already zoomed to extents
  engine::SnapCycle snap_cycle;
  HoverPick hover;
  CyclingBadge cycling_badge;
  std::optional<CyclingCandidates> cycling_candidates;  ///< stepped through by Shift+Space
  CanvasDisplayState display;
  /// The model space seen through a layout's active viewport, painted under the layout.
  ViewportCache viewport_cache;
  /// The running command's preview as last rendered.
  PreviewCache preview;
  SelectionListCache selection_list;
  SelectionListCache hover_list;
  double paint_ms = 0;
  /// Where the pan hand was last drawn; set while realtime PAN shows it.
  std::optional<ScreenPoint> last_hand;
  /// The GPU renderer, made once a GL context is current; without it the drawing is
  /// painted through the interface painter.
  std::unique_ptr<gpu::GpuCanvas> gpu;
  bool gpu_tried = false;
  /// With the GPU renderer, the selection highlight's batches, whether drawn from the
  /// drawing's list or from the selection's own.
  gpu::OverlayCache selection_overlay;
  HandlePositionCache selection_positions;  ///< the display list's index by handle
  std::optional<std::string> gpu_failure;
  /// The in-place text editor and the canvas's menus, made when first used.
  std::shared_ptr<SheetTextState> sheet_text;
  std::shared_ptr<CanvasMenusState> menus;
  /// The assistant's change highlight and the text outline under the cursor.
  std::shared_ptr<AssistantOverlayState> assistant;
  /// The drawing comparison's highlight lists, made when first shown.
  std::shared_ptr<CompareOverlayCache> compare_overlay;
  /// The dynamic block grips of the selection, the active grip and an open value list.
  std::shared_ptr<DynamicGripState> dynamic_grips;
  /// The constraint queries' cache and the objects under the pointer's label or icon.
  std::shared_ptr<ConstraintOverlayState> constraints;
};

/// The application's canvas state, made at the first call.
CanvasState& canvas_state(AppState& app);

/// Draws and handles the canvas in the rectangle (UI points) for one frame.
void canvas_widget(AppState& app, float x, float y, float width, float height);

/// After a frame was drawn: it showed the current drawing complete, its display list made
/// for the view with no rebuild waiting and the renderer's picture drawn for that view.
bool canvas_shows_drawing(AppState& app);

/// The grip of a selected object under a canvas point (grip index in the entity's grip
/// order), while no command runs.
std::optional<std::pair<doc::Handle, std::size_t>> grip_at_point(AppState& app, const CanvasTransform& t, ScreenPoint at);

/// A click on a grip. With `add_to_hot` (Shift) the grip is made hot or cold and nothing
/// starts; without, the grip becomes the base (joining the hot grips when it is one of
/// them, else alone) and the grip edit starts from all of them.
void click_grip(AppState& app, std::pair<doc::Handle, std::size_t> grip, bool add_to_hot);

/// Whether the canvas ignores the mouse and keys: while the assistant runs a turn, unless a
/// control request is being answered.
bool input_suppressed(const AppState& app);
/// Whether a click on the canvas gives the running command a point now.
bool canvas_takes_points(AppState& app);
/// One drawing point to the session, with the object snap found there (Ctrl during
/// grip editing asks for a copy first); errors go to the command-line history.
void feed_canvas_point(AppState& app, double x, double y, const engine::SnapResult& snap);

/// The view change of a wheel movement in points: exp(k / 60 × w / 300) with k the
/// ZOOMFACTOR held to [3, 100]; 1 for a non-finite movement.
double wheel_zoom_factor(double wheel_points, std::uint32_t zoomfactor);

/// The canvas's zoom in one frame: its factor (1 is none) and, for a touch gesture, the
/// point it zooms about (none: about the pointer).
struct CanvasZoom {
  double factor = 1;
  std::optional<ScreenPoint> centre;
};
/// The frame's zoom from its events and the zoom of its wheel notches made with the zoom
/// modifier: a two-finger touch gesture, when the frame has steps of one, stands in for
/// the wheel, with the product of its steps about the last step's centre (when that is a
/// finite point); else the wheel's.
/// A factor that is not a finite number above 0, or within 0.0001 of 1, is none.
CanvasZoom canvas_zoom_input(std::span<const RawEvent> events, double wheel_factor);

}  // namespace quodra::ui
