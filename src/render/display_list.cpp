// Merging display lists in draw order.
#include "render/display_list.h"

#include <algorithm>

namespace quodra::render {

namespace {
}  // namespace

void append_display_list(DisplayList& dest, DisplayList&& source) {
  const std::size_t old_prims = dest.primitives.size();
  if (!source.pending_styles.empty()) {
    dest.pending_styles.resize(old_prims);
    dest.pending_styles.insert(dest.pending_styles.end(), source.pending_styles.begin(), source.pending_styles.end());
  }
  const auto vbase = static_cast<std::uint32_t>(dest.vertices.size());
  const auto fbase = static_cast<std::uint32_t>(dest.fill_vertices.size());
  for (DisplayPrimitive p : source.primitives) {
    p.first += uses_fill_vertices(p.kind) ? fbase : vbase;
    dest.primitives.push_back(p);
  }
  dest.vertices.insert(dest.vertices.end(), source.vertices.begin(), source.vertices.end());
  dest.fill_vertices.insert(dest.fill_vertices.end(), source.fill_vertices.begin(), source.fill_vertices.end());
  if (!source.primitive_layers.empty()) {
    // Primitives drawn outside an entity (a viewport's frame) have no layer entry; pad
    // so that the appended layers stay beside their own primitives.
    dest.primitive_layers.resize(old_prims, 0xFFFFFFFFu);
    dest.primitive_layers.insert(dest.primitive_layers.end(), source.primitive_layers.begin(),
                                 source.primitive_layers.end());
  }
  for (CurvePiece c : source.curves) {
    c.primitive += static_cast<std::uint32_t>(old_prims);
    dest.curves.push_back(c);
  }
  for (GlyphRecord g : source.glyphs) {
    if (g.primitive < 0xFFFFFFFEu) g.primitive += static_cast<std::uint32_t>(old_prims);
    dest.glyphs.push_back(std::move(g));
  }
  dest.text_boxes.insert(dest.text_boxes.end(), source.text_boxes.begin(), source.text_boxes.end());
  if (!source.extents.is_empty()) {
    if (!dest.extents.is_empty()) {
      dest.extents.min = {std::min(dest.extents.min.x, source.extents.min.x),
                          std::min(dest.extents.min.y, source.extents.min.y)};
      dest.extents.max = {std::max(dest.extents.max.x, source.extents.max.x),
                          std::max(dest.extents.max.y, source.extents.max.y)};
    } else {
      dest.extents = source.extents;
    }
  }
  dest.block_instances = saturating_add(dest.block_instances, source.block_instances);
  dest.cached_block_draws = saturating_add(dest.cached_block_draws, source.cached_block_draws);
  add_left_out(dest.left_out, source.left_out);
}

}  // namespace quodra::render
