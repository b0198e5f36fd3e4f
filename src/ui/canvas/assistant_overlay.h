// The canvas's overlays of the assistant and of texts: the objects the assistant's last
// turn added or modified, highlighted in the drawing it changed, and the outline of the
// text under the cursor.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/handle.h"
#include "geom/types.h"
#include "render/display_list.h"
#include "render/render_options.h"
#include "ui/canvas/canvas_view.h"
#include "ui/canvas/handle_positions.h"
#include "ui/gpu/gpu_overlay.h"
#include "ui/look/theme.h"
#include "ui/shell/assistant_changes.h"

struct ImDrawList;

namespace quodra::engine {
struct DocumentSlot;
}

namespace quodra::ui {

struct AppState;

/// One primitive to highlight and its box (none for construction lines and rays, which
/// always count as visible).
struct HighlightItem {
  std::size_t primitive = 0;
  std::optional<geom::Extents> extents;
};

/// The items last computed, for which change set and display list.
struct HighlightCache {
  std::vector<HighlightItem> items;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> computed_for;  ///< (change set, display) revisions
  std::uint64_t generation = 0;
  HandlePositionCache positions;  ///< the display list's index by handle
  gpu::OverlayCache gpu;
};

/// The text outline under the cursor, for one key: the handle, the drawing and its
/// document's change count, and the space it is seen in.
struct HoverBoxCache {
  struct Key {
    std::uint64_t handle = 0;
    const void* drawing = nullptr;
    std::uint64_t change_counter = 0;
    std::optional<std::string> layout;
    std::optional<std::uint64_t> viewport;  ///< the floating viewport work goes through
    std::optional<double> viewport_scale;
    friend bool operator==(const Key&, const Key&) = default;
  };
  std::optional<Key> key;
  std::optional<std::array<geom::Vec2, 4>> box;
  std::uint64_t computed = 0;  ///< how often the box was looked up
};

struct AssistantOverlayState {
  HighlightCache highlight;
  HoverBoxCache hover;
};
/// The application's state of these overlays, made at the first call.
AssistantOverlayState& assistant_overlay_state(AppState& app);

/// At most this many highlighted primitives are painted in a frame.
inline constexpr std::size_t kMaxHighlightPrimitives = 20000;

/// The box of one primitive's finite points: none for construction lines and rays; the
/// empty box for an index or range past the list, or a primitive without points.
std::optional<geom::Extents> primitive_extents(const render::DisplayList& list, std::size_t index);

/// Recomputes the items when the change set or the display list changed since they were
/// computed; true when it did.
bool refresh_change_highlight(HighlightCache& cache, const AssistantChangeSet& changes,
                              const render::DisplayList& list, std::uint64_t display_revision);

/// The items' primitives whose box meets `visible` (boxless ones always), at most `limit`.
std::vector<std::size_t> visible_highlight_primitives(std::span<const HighlightItem> items, const render::Rect& visible,
                                                      std::size_t limit = kMaxHighlightPrimitives);


/// Paints the change highlight when the current drawing is the changed one: through the
/// GPU renderer when the canvas has one, else with the interface painter.
void paint_assistant_changes(AppState& app, ImDrawList& draw, const CanvasTransform& view);

/// The four corners of the text or multiline text under the cursor, in drawing
/// coordinates; none for other objects and handles no store holds.
std::optional<std::array<geom::Vec2, 4>> hover_text_box(HoverBoxCache& cache, const engine::DocumentSlot& slot,
                                                        doc::Handle handle);
/// Fills the box with 12 % of `hover` and outlines it 1 point wide with 60 %; nothing
/// when a corner does not land on a finite screen point.
void paint_hover_box(ImDrawList& draw, const std::array<geom::Vec2, 4>& corners, const CanvasTransform& view,
                     const Rgba& hover);

}  // namespace quodra::ui
