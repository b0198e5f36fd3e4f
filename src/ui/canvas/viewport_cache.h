// The model space seen through a layout's active floating viewport, kept as a display
// list of its own in paper coordinates. Rendering through the viewport is costly, so
// while the user pans and zooms inside it the list is only moved and scaled on the
// screen; it is rendered again when a zoom has rested for 150 ms, when the zoom changed
// by a factor of 2 or more, when the view leaves what the list covers, or when the
// drawing, the viewport, the level of detail, the display settings or the text edited
// in place change. A viewport clipped by an object shows through a mask of its outline,
// which the GPU renderer writes into the stencil buffer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "doc/handle.h"
#include "geom/types.h"
#include "render/display_list.h"
#include "render/render_options.h"
#include "ui/canvas/canvas_view.h"
#include "ui/gpu/gpu_batches.h"

struct ImDrawList;

namespace quodra::doc {
struct Drawing;
}
namespace quodra::engine {
struct DocumentSlot;
struct Session;
}  // namespace quodra::engine

namespace quodra::ui::gpu {
class GpuCanvas;
}

namespace quodra::ui {

/// The outline on paper of the object that clips a viewport, with its box.
struct ViewportClip {
  std::vector<geom::Vec2> polygon;
  render::Rect bounds;
};

/// The viewport work goes through: on paper its centre and size, in model space the
/// view it shows, and the outline that clips it.
struct ActiveViewport {
  doc::Handle handle;
  geom::Vec2 paper_center;
  double paper_width = 0, paper_height = 0;
  geom::Vec2 view_center;
  double view_height = 0;
  std::optional<ViewportClip> clip;  ///< none: not clipped, or its boundary is gone or open
};

/// The document's active viewport with its clip outline (the boundary looked up in
/// model space, then in the layouts in order). A clipped one is none unless
/// `clip_allowed`: without a stencil mask the layout's own list, which cuts it, draws it.
std::optional<ActiveViewport> active_viewport_with_clip(const engine::DocumentSlot& slot, bool clip_allowed);

/// What the cached list was rendered for; any change renders it again.
struct ViewportCacheKey {
  std::uint64_t document_id = 0;
  std::uint64_t revision = 0;
  std::uint64_t display_generation = 0;
  const void* drawing = nullptr;
  doc::Handle viewport;
  std::int32_t level = 0;  ///< ⌊log2⌋ of paper units per point
  bool show_lineweights = false;
  bool show_transparency = false;
  std::optional<std::uint64_t> edited;  ///< the text edited in place, which the render leaves out
  friend bool operator==(const ViewportCacheKey&, const ViewportCacheKey&) = default;
};

/// The viewport's contents (none: the layout is current and names no such viewport)
/// cut to a paper window.
using ViewportRenderFunction = std::function<render::DisplayList(
    const doc::Drawing&, std::optional<std::string_view> layout, doc::Handle viewport, const render::Rect& window,
    const render::RenderOptions&)>;

struct ViewportCache {
  std::shared_ptr<const render::DisplayList> list;  ///< in paper coordinates
  std::optional<ViewportCacheKey> key;
  geom::Vec2 built_center;  ///< the viewport's model view the list was rendered for
  double built_height = 0;
  render::Rect window;  ///< the paper rectangle the list covers
  geom::Vec2 seen_center;  ///< the view seen last, and when it last changed
  double seen_height = 0;
  double changed_at_ms = 0;
  /// Carries list coordinates q to paper coordinates: p = scale · q + offset.
  bool transform_valid = false;
  double scale = 1;
  geom::Vec2 offset;
  std::uint64_t rebuilds = 0;  ///< hashed into the GPU batch key; starts again at 0 after a reset
  double render_ms = 0;  ///< of the last render
  /// The clip outline the mask's GPU batches were last built for (the renderer keeps the
  /// batches in its slot), and the origin they are stored relative to.
  std::optional<std::uint64_t> mask_key;
  geom::Vec2 mask_origin;
  /// The renderer's slots 3 and 4 may still hold batches and keys from before this cache
  /// was (re)started; the rebuild count starts again, so the batch keys would repeat and
  /// show the old picture. The first GPU paint empties the slots.
  bool slots_stale = true;
  ViewportRenderFunction render;  ///< tests put their own in; the default renders the drawing
};

/// How to paint the cached list this frame: the clip outline on paper, the canvas view
/// that carries the list's coordinates to the screen, and the viewport's rectangle on
/// the screen (the box of the clip outline when clipped).
struct ViewportPaintPlan {
  std::optional<std::vector<geom::Vec2>> clip;
  CanvasTransform view;
  render::Rect screen;
};

inline constexpr double kViewportZoomSettleMs = 150;

/// What the frame's cache update reads besides the session: the layout's canvas view,
/// the time in milliseconds on a monotonic clock, whether the canvas can mask a clipped
/// viewport, and the entity of the text edited in place.
struct ViewportFrame {
  CanvasTransform canvas;
  double now_ms = 0;
  bool clip_supported = false;
  std::optional<std::uint64_t> edited;
};

/// Brings the cache up to date for this frame; none when no active viewport is drawn
/// from it. `repaint_after` is asked for the frame that renders a rested zoom afresh.
std::optional<ViewportPaintPlan> update_viewport_cache(ViewportCache& cache, const engine::Session& session,
                                                       const ViewportFrame& frame,
                                                       const std::function<void(double ms)>& repaint_after);

/// The renderer slots of the cached list's GPU batches and of the clip mask's.
inline constexpr std::uint32_t kViewportCacheSlot = 3;
inline constexpr std::uint32_t kViewportMaskSlot = 4;

/// The clip outline as one fill primitive, a fan from its first point: drawn into the
/// stencil buffer by inverting, it marks the points the outline holds an odd number of
/// times, so a concave outline masks as it should.
render::DisplayList viewport_mask_list(std::span<const geom::Vec2> polygon);

/// Paints the cached list by the plan, cut to the viewport's rectangle on the screen:
/// from GPU batches rebuilt only when the list, their origin, the background or the
/// lineweight display change, inside the stencil mask of the clip outline when the plan
/// has one (the outline drawn in `canvas`, the layout's own view); or without the GPU
/// renderer through the interface painter.
void paint_viewport_cache(ViewportCache& cache, gpu::GpuCanvas* gpu, ImDrawList& draw, const ViewportPaintPlan& plan,
                          const CanvasTransform& canvas, const gpu::Rgb& background, bool show_lineweights);

}  // namespace quodra::ui
