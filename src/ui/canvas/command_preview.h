// The running command's preview (the rubber band, the circle being dragged, the text
// typed in place) shown from a display list kept between frames. The list is rendered
// again only when what it shows changes: the preview's entities (every field of each),
// the drawing, the zoom level (log2 of the scale, so panning and zooming within a power
// of two reuse it), the lineweight and transparency display, or the floating viewport
// the work goes through, whose view the preview is drawn in onto the layout's paper.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "doc/drawing.h"
#include "render/display_list.h"
#include "ui/canvas/canvas_view.h"
#include "ui/gpu/gpu_batches.h"

struct ImDrawList;

namespace quodra::engine {
struct DocumentSlot;
struct DragTransform;
struct Session;
struct Settings;
}

namespace quodra::ui {

namespace gpu {
class GpuCanvas;
}

struct PreviewCache {
  std::optional<std::uint64_t> key;
  std::shared_ptr<const render::DisplayList> list;  ///< on the paper while through a viewport
  std::uint64_t renders = 0;
  std::uint64_t drag_renders = 0;  ///< renders of the dragged objects for the GPU
  /// What the key was last taken from: the key's other inputs hashed alone, and the
  /// entities. Equal entities write equal text, so a preview that stands still skips the
  /// text; a NaN anywhere makes an entity unequal to itself and the text is written.
  std::uint64_t head = 0;
  std::vector<doc::Entity> entities;
};

/// Every field of the entity written out as text, for the preview's key.
void append_entity_text_form(std::string& out, const doc::Entity& entity);

/// ⌊log2(1 / scale)⌋ with the scale at least 1e-300 (so 0 and below give the largest
/// level), limited to the 32-bit range; NaN gives 0.
std::int32_t command_preview_level(double scale);

/// Brings the cache up to date for this frame's preview entities, shown at `scale`
/// points per drawing unit of the view they are painted in (the layout's own through a
/// floating viewport); the list to paint, or none when there is no preview, which also
/// empties the cache so that the next command starts with a fresh render.
const render::DisplayList* update_preview_cache(PreviewCache& cache, const engine::Session& session,
                                                std::span<const doc::Entity> preview, double scale);

/// The session's preview entities at the cursor from the cache, painted in `sheet` (the
/// layout's own view while work goes through a floating viewport, else the canvas view)
/// against the background.
void paint_command_preview(engine::Session& session, PreviewCache& cache, ImDrawList& draw,
                           const CanvasTransform& sheet, geom::Vec2 cursor, const gpu::Rgb& background);

/// The dragged objects rendered for a view of `view_scale` points per drawing unit, at
/// the zoom level's scale, so the batches built from it hold for the whole level.
render::DisplayList render_drag_preview(const engine::DocumentSlot& slot, const engine::Settings& settings,
                                        const engine::DragTransform& drag, double view_scale);

/// While the running command drags objects, on the GPU: their batches, built once for
/// what is dragged, the drawing and the zoom level (rounded log2 of the scale), moved by
/// the drag's transform every frame; then the drag's extra geometry as interface shapes.
/// False, with nothing painted, when the command drags nothing or the work goes through
/// a floating viewport (its preview belongs on the paper).
bool paint_gpu_drag_preview(engine::Session& session, PreviewCache& cache, gpu::GpuCanvas& gpu, ImDrawList& draw,
                            const CanvasTransform& view, geom::Vec2 cursor, const gpu::Rgb& background);

}  // namespace quodra::ui
