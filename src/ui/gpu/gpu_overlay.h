// Highlight overlays through the GPU renderer: chosen primitives of a display list as
// wide-stroke batches in one colour, rebuilt and uploaded only when their content key
// changes. Construction lines and rays stay out of the batches (their drawn length
// depends on the view); the caller paints the ones collected here every frame.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "geom/types.h"
#include "render/display_list.h"
#include "ui/gpu/canvas_view.h"
#include "ui/gpu/gpu_batches.h"

struct ImDrawList;

namespace quodra::ui::gpu {

class GpuCanvas;

/// What one overlay keeps between frames: the key and vertex origin of the batches last
/// built, and the construction lines and rays among their primitives.
struct OverlayCache {
  std::optional<std::uint64_t> key;
  geom::Vec2 origin;
  std::vector<std::size_t> infinite_lines;
};

/// The overlay's content key: SipHash-1-3 over the source key, the handles (count, then
/// each), the origin, the colour (length 4, then its bytes), the width and the dash flag.
std::uint64_t overlay_content_key(std::uint64_t source_key, std::span<const std::uint64_t> handles, geom::Vec2 origin,
                                  const Rgba& colour, float width, bool dashed);

/// The batches' vertex origin for this view: `canvas_vertex_origin` over the list's
/// extents, the view centre and the visible height (a scale that is not positive counts
/// as 1e-300).
geom::Vec2 overlay_origin(const render::DisplayList& list, const ViewTransform& view, const PixelRect& rect);

/// Keeps of `gathered` the construction lines and rays, in order (indices past the list
/// dropped).
void keep_infinite_lines(const render::DisplayList& list, std::vector<std::size_t>& gathered);

/// One overlay for this frame in renderer slot `slot` (2 to 5): `gather` gives the
/// primitive indices and runs only when the key changed; `colour` is premultiplied;
/// dashed overlays run a 10-point dash period.
void paint_gpu_overlay(GpuCanvas& canvas, ImDrawList& draw, const ViewTransform& view, const PixelRect& rect,
                       const render::DisplayList& list, std::uint64_t source_key,
                       const std::function<std::vector<std::size_t>()>& gather,
                       std::span<const std::uint64_t> handles, const Rgba& colour, float width, bool dashed,
                       OverlayCache& cache, std::uint8_t clip_mode, std::uint32_t slot);

}  // namespace quodra::ui::gpu
