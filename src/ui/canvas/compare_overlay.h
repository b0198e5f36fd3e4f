// A drawing comparison shown over the canvas: the drawing veiled, the objects only in
// this drawing highlighted in green, those only in the other drawing drawn in red at
// their places, and every change framed by an orange box. The two highlight lists are
// rendered once and kept while neither drawing, the lists' lengths nor the zoom level
// (log2 of the scale to the nearest whole number) change, so panning never re-renders.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "geom/types.h"
#include "render/display_list.h"
#include "ui/canvas/canvas_marks.h"
#include "ui/canvas/canvas_view.h"

struct ImDrawList;

namespace quodra::engine {
struct DocumentSlot;
struct DrawingComparison;
}  // namespace quodra::engine

namespace quodra::ui {

struct AppState;

/// What the two highlight lists were rendered for.
struct CompareOverlayKey {
  std::uint64_t document_id = 0;
  const void* drawing = nullptr;
  const void* other = nullptr;
  std::size_t items = 0;  ///< only here + only there + changed
  std::int32_t zoom = 0;
  friend bool operator==(const CompareOverlayKey&, const CompareOverlayKey&) = default;
};

struct CompareOverlayCache {
  std::optional<CompareOverlayKey> key;
  render::DisplayList here, there;  ///< this drawing's objects; the other drawing's
  std::uint64_t renders = 0;
};

/// The veil over the drawing: the background at three quarters of its opacity.
Rgba compare_veil(Rgba background);
/// log2 of the scale (at least 1e-300) to the nearest whole number; NaN gives 0.
std::int32_t compare_zoom_level(double scale);

/// Whether the comparison shows on the slot: it belongs to the slot's document and was
/// made in its current space, and no floating viewport is being worked through.
bool compare_overlay_shown(const engine::DrawingComparison& comparison, const engine::DocumentSlot& slot);

/// A change box on screen: its corners through the view, boxed and grown by 6 points;
/// none when it does not meet the canvas (touching counts).
std::optional<MarkRect> change_box_on_screen(const geom::Extents& box, const CanvasTransform& view);

/// The veil, the highlights and the change boxes of the session's comparison over the
/// current document, or nothing; true when it painted. The bar is the canvas bars' part.
bool paint_compare_overlay(AppState& app, CompareOverlayCache& cache, ImDrawList& draw, const CanvasTransform& view);

}  // namespace quodra::ui
