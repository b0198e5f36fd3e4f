// GPU highlight overlays under a content key.
#include "ui/gpu/gpu_overlay.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "ui/gpu/change_key.h"
#include "ui/gpu/gpu_canvas.h"

namespace quodra::ui::gpu {

std::uint64_t overlay_content_key(std::uint64_t source_key, std::span<const std::uint64_t> handles, geom::Vec2 origin,
                                  const Rgba& colour, float width, bool dashed) {
  ChangeKey k;
  // The count goes in ahead of the handles, so lists of different lengths can't run into the
  // fields that follow. Order counts as well.
  k.u64(source_key).u64(handles.size());
  for (std::uint64_t h : handles) k.u64(h);
  k.f64(origin.x).f64(origin.y);
  k.u64(colour.size()).bytes(colour);
  // The width is hashed by its bit pattern, so 0.0 and -0.0 give different keys.
  k.u32(std::bit_cast<std::uint32_t>(width)).u8(dashed ? 1 : 0);
  return k.finish();
}

geom::Vec2 overlay_origin(const render::DisplayList& list, const ViewTransform& view, const PixelRect& rect) {
  const double scale = view.scale > 0 ? view.scale : 1e-300;  // NaN fails the test too
  // A height of 100 at scale 2 shows 50 units. At scale -3 it becomes 100 / 1e-300 = 1e302, still
  // finite; the floor also catches positive scales below 1e-300.
  const double visible_height = double(rect.max_y - rect.min_y) / std::fmax(scale, 1e-300);
  return canvas_vertex_origin(list.extents, {view.center_x, view.center_y}, visible_height);
}

void keep_infinite_lines(const render::DisplayList& list, std::vector<std::size_t>& gathered) {
  std::erase_if(gathered, [&](std::size_t i) {
    // This test must come first, as the next line indexes the list.
    if (i >= list.primitives.size()) return true;
    const render::PrimitiveKind k = list.primitives[i].kind;
    return k != render::PrimitiveKind::Xline && k != render::PrimitiveKind::Ray;
  });
}

void paint_gpu_overlay(GpuCanvas& canvas, ImDrawList& draw, const ViewTransform& view, const PixelRect& rect,
                       const render::DisplayList& list, std::uint64_t source_key,
                       const std::function<std::vector<std::size_t>()>& gather,
                       std::span<const std::uint64_t> handles, const Rgba& colour, float width, bool dashed,
                       OverlayCache& cache, std::uint8_t clip_mode, std::uint32_t slot) {
  const geom::Vec2 origin = overlay_origin(list, view, rect);
  const std::uint64_t key = overlay_content_key(source_key, handles, origin, colour, width, dashed);
  // The renderer's slot builds only for a key it has not got; the cache follows it.
  const bool rebuild = cache.key != key;
  auto make = [&] {
    std::vector<std::size_t> primitives = gather ? gather() : std::vector<std::size_t>{};
    // The builder gets the full gathered list; only afterwards is it trimmed to the lines the
    // cache keeps.
    GpuBatches batches = build_highlight_batches(list, primitives, origin, colour, width, dashed);
    keep_infinite_lines(list, primitives);
    cache.infinite_lines = std::move(primitives);
    return batches;
  };
  // The origin is part of the key, so an unchanged key means the cached origin still matches the
  // batches.
  if (rebuild) {
    cache.key = key;
    cache.origin = origin;
  }
  // A period of 0 draws solid strokes.
  canvas.paint_batches(draw, slot, key, make, cache.origin, view, rect, dashed ? 10.0f : 0.0f, clip_mode);
}

}  // namespace quodra::ui::gpu
