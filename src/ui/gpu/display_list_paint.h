// A display list painted through the interface painter, frame by frame and without a
// cache: the road where no GPU renderer exists, and for small lists such as previews.
#pragma once

#include <cstdint>
#include <optional>

#include "render/display_list.h"
#include "ui/gpu/canvas_view.h"
#include "ui/gpu/gpu_batches.h"

struct ImDrawList;

namespace quodra::ui::gpu {

/// Adds the list's shapes to the draw list: construction lines and rays across the
/// view, strokes as paths (lineweights when shown), fills as one mesh each, background
/// fills in the opaque background, points as 1.5-pixel squares. Primitives of
/// `leave_out` are skipped; strokes outside the view are dropped by their box.
void paint_display_list(ImDrawList& draw_list, const ViewTransform& view, const PixelRect& rect,
                        const render::DisplayList& list, const Rgb& background, bool show_lineweights,
                        std::optional<std::uint64_t> leave_out);

}  // namespace quodra::ui::gpu
