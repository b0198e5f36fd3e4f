// Shift+Space over overlapping objects: each press highlights the next object under the
// pointer, and the next click picks the highlighted one.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "doc/handle.h"
#include "ui/canvas/canvas_view.h"

namespace quodra::ui {

struct AppState;
struct CanvasState;

/// The objects found under the pointer by the first Shift+Space, in the order found,
/// where the pointer was then, and which one is highlighted (index modulo the count).
struct CyclingCandidates {
  std::vector<doc::Handle> handles;
  ScreenPoint at;
  std::size_t index = 0;
};

/// Once a frame on the canvas, after its hover look-up: drops the candidates when the
/// pointer left the canvas or moved more than 1.5 pick boxes, takes a Shift+Space from
/// the frame's keys (collecting or advancing the candidates; the Space then reaches no
/// command line), and highlights the current candidate.
void shift_space_cycling(AppState& app, CanvasState& cs, const CanvasTransform& t, bool over_canvas,
                         std::optional<ScreenPoint> mouse);

/// A primary click while candidates exist: they end, and the highlighted one is picked
/// when a pick may be taken now. True when the click was used.
bool pick_with_selection_cycling(AppState& app, CanvasState& cs, geom::Vec2 point, bool shift);

}  // namespace quodra::ui
