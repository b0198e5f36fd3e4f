// The parameter grips of selected dynamic block references on the canvas: which exist,
// their arrow, square and list-triangle shapes, hit testing, what a click does (a grip
// edit, or the value list of a list grip) and the value list itself.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/drawing.h"
#include "engine/state/drawing_ptr.h"
#include "geom/types.h"
#include "ui/canvas/canvas_view.h"
#include "ui/look/theme.h"

struct ImDrawList;

namespace quodra::ui {

struct AppState;

/// One grip of one reference, in drawing coordinates.
struct CanvasDynamicGrip {
  doc::Handle handle;
  std::string name;  ///< the parameter's property name
  std::vector<std::string> values;
  geom::Vec2 at;
  geom::Vec2 dir;  ///< an arrow points from `at` towards `at + dir`
  std::uint32_t index = 0;
  std::uint8_t sub = 0;
  std::uint8_t kind = 1;  ///< 0 arrow, 1 square, 2 list
};

/// Which grip's edit was started last.
struct ActiveDynamicGrip {
  doc::Handle handle;
  std::uint32_t index = 0;
  std::uint8_t sub = 0;
};

using DynamicGripList = std::shared_ptr<const std::vector<CanvasDynamicGrip>>;

struct DynamicGripState {
  // The cached list and what it was made from: the document, its drawing (an edit makes
  // a new one) and the selection.
  std::uint64_t document = 0;
  engine::DrawingPtr drawing;
  std::vector<doc::Handle> selection;
  DynamicGripList grips;
  std::optional<ActiveDynamicGrip> active;
  std::optional<CanvasDynamicGrip> open_list;
  bool just_opened = false;
};

DynamicGripState& dynamic_grip_state(AppState& app);

/// Selected references examined for grips, in selection order.
inline constexpr std::size_t kMaxDynamicGripObjects = 200;

/// The grips of the first 200 selected references on unlocked layers, rebuilt only when
/// the drawing or the selection changed; empty without a document.
DynamicGripList dynamic_grips(AppState& app);

/// The outline of a grip on screen for grip size `s` (points).
std::vector<ScreenPoint> dynamic_grip_shape(const CanvasDynamicGrip& g, const CanvasTransform& t, float s);

/// The first grip in list order whose shape's box, grown by 3 points, holds the pointer;
/// grips outside the canvas rectangle are never hit, and none while the selection holds
/// more objects than a non-zero GRIPOBJLIMIT (no grips are drawn then).
std::optional<CanvasDynamicGrip> grip_under_pointer(AppState& app, const CanvasTransform& t, std::optional<ScreenPoint> at);

/// A list grip opens its value list; an arrow or square starts its grip edit (errors go
/// to the command-line history). True when a grip edit started.
bool press_dynamic_grip(AppState& app, const CanvasDynamicGrip& g);

/// Paints every grip inside the canvas rectangle.
void draw_dynamic_grips(AppState& app, ImDrawList& draw, const CanvasTransform& t, const Palette& palette,
                        std::optional<ScreenPoint> pointer);

/// The open value list, shown next to its grip; a choice sets the property through
/// `blocks.reference.set`. A click outside (not in the frame it opened) or Escape closes it.
void show_dynamic_grip_list(AppState& app, const CanvasTransform& t);

/// The arguments of `blocks.reference.set` for a chosen value.
nlohmann::json dynamic_grip_choice_arguments(const CanvasDynamicGrip& g, const std::string& value);

}  // namespace quodra::ui
