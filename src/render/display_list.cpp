// Merging display lists in draw order.
#include "render/display_list.h"

#include <algorithm>

#include <tbb/parallel_for.h>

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

DisplayList join_display_lists(std::vector<DisplayList>&& parts) {
  DisplayList out;
  if (parts.empty()) return out;
  // Style entries pad by the primitives before them, which only a walk in order keeps.
  if (std::any_of(parts.begin(), parts.end(), [](const DisplayList& p) { return !p.pending_styles.empty(); })) {
    for (DisplayList& p : parts) append_display_list(out, std::move(p));
    return out;
  }
  struct Base {
    std::size_t prims = 0, verts = 0, fills = 0, curves = 0, glyphs = 0, boxes = 0;
  };
  std::vector<Base> base(parts.size() + 1);
  std::size_t layers = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const DisplayList& p = parts[i];
    Base& b = base[i + 1];
    b = base[i];
    if (!p.primitive_layers.empty()) layers = b.prims + p.primitive_layers.size();
    b.prims += p.primitives.size();
    b.verts += p.vertices.size();
    b.fills += p.fill_vertices.size();
    b.curves += p.curves.size();
    b.glyphs += p.glyphs.size();
    b.boxes += p.text_boxes.size();
    if (!p.extents.is_empty()) {
      if (out.extents.is_empty()) {
        out.extents = p.extents;
      } else {
        out.extents.min = {std::min(out.extents.min.x, p.extents.min.x), std::min(out.extents.min.y, p.extents.min.y)};
        out.extents.max = {std::max(out.extents.max.x, p.extents.max.x), std::max(out.extents.max.y, p.extents.max.y)};
      }
    }
    out.block_instances = saturating_add(out.block_instances, p.block_instances);
    out.cached_block_draws = saturating_add(out.cached_block_draws, p.cached_block_draws);
    add_left_out(out.left_out, p.left_out);
  }
  const Base& all = base.back();
  out.primitives.resize(all.prims);
  out.vertices.resize(all.verts);
  out.fill_vertices.resize(all.fills);
  out.curves.resize(all.curves);
  out.glyphs.resize(all.glyphs);
  out.text_boxes.resize(all.boxes);
  // Primitives drawn outside an entity have no layer entry: the gaps stay unassigned.
  out.primitive_layers.assign(layers, 0xFFFFFFFFu);
  tbb::parallel_for(std::size_t{0}, parts.size(), [&](std::size_t i) {
    DisplayList& p = parts[i];
    const Base& b = base[i];
    const auto vbase = static_cast<std::uint32_t>(b.verts), fbase = static_cast<std::uint32_t>(b.fills);
    const auto pbase = static_cast<std::uint32_t>(b.prims);
    for (std::size_t k = 0; k < p.primitives.size(); ++k) {
      DisplayPrimitive q = p.primitives[k];
      q.first += uses_fill_vertices(q.kind) ? fbase : vbase;
      out.primitives[b.prims + k] = q;
    }
    std::copy(p.vertices.begin(), p.vertices.end(), out.vertices.begin() + static_cast<std::ptrdiff_t>(b.verts));
    std::copy(p.fill_vertices.begin(), p.fill_vertices.end(), out.fill_vertices.begin() + static_cast<std::ptrdiff_t>(b.fills));
    std::copy(p.primitive_layers.begin(), p.primitive_layers.end(),
              out.primitive_layers.begin() + static_cast<std::ptrdiff_t>(b.prims));
    for (std::size_t k = 0; k < p.curves.size(); ++k) {
      CurvePiece c = p.curves[k];
      c.primitive += pbase;
      out.curves[b.curves + k] = c;
    }
    for (std::size_t k = 0; k < p.glyphs.size(); ++k) {
      GlyphRecord& g = out.glyphs[b.glyphs + k];
      g = std::move(p.glyphs[k]);
      if (g.primitive < 0xFFFFFFFEu) g.primitive += pbase;
    }
    std::copy(p.text_boxes.begin(), p.text_boxes.end(), out.text_boxes.begin() + static_cast<std::ptrdiff_t>(b.boxes));
    p = DisplayList{};
  });
  return out;
}

}  // namespace quodra::render
