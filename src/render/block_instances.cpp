// Instanced drawing of block references through cached block geometry.
#include "render/block_instances.h"

#include <cmath>

#include "doc/drawing_lookup.h"
#include "doc/entity/transform.h"
#include "render/draw_entity.h"
#include "render/render_context.h"
#include "render/render_entity.h"

namespace quodra::render {

namespace {

// Only the properties a reference passes down to its block's content.
doc::Common passed_down(const doc::Common& c) {
  // The result is part of the cache key and is compared as a whole. Whatever is not copied stays
  // at its default, so references differing just there share geometry; a property that changes how
  // the content looks must therefore be copied here.
  doc::Common s;
  s.layer = c.layer;
  s.color = c.color;
  s.linetype = c.linetype;
  s.lineweight = c.lineweight;
  s.set_ltscale(c.ltscale());
  s.transparency = c.transparency;
  s.set_plot_style(c.plot_style());
  return s;
}

// An instance is a single transform, which cannot repeat a block over rows and columns. The zero
// and finite checks also protect the caller, which takes the logarithm of the scale.
bool instanced(const doc::Entity& e, const doc::Insert& ref) {
  return ref.cols <= 1 && ref.rows <= 1 && e.common.anno_scales().empty() && e.common.visible &&
         std::isfinite(ref.scale.x) && std::isfinite(ref.scale.y) && ref.scale.x != 0 && ref.scale.y != 0;
}

std::shared_ptr<const DisplayList> build_geometry(const doc::Drawing& d, const doc::Entity& e,
                                                  const doc::BlockDefinition& block, const RenderOptions& options,
                                                  int scale_power) {
  // The content at scale 1 about the base point: the reference's transform is then
  // the instance's alone. Curves are flattened for the reference's size.
  auto opts = std::make_shared<RenderOptions>(options);
  const double f = std::ldexp(1.0, scale_power);
  // Flattening errors grow with the instance's scale, so they are made smaller beforehand. At
  // scale 3 the power is 1 and f is 2: half the tolerance, enlarged three times, ends at 1.5 times
  // the requested one, and it stays below twice for any scale.
  opts->curve_tolerance = options.curve_tolerance / f;
  opts->pixel_size = options.pixel_size / f;
  // The geometry is reused at other places and in later views, so it must not be cut to the region
  // of this one.
  opts->window.reset();
  opts->clip.reset();
  RenderContext ctx = new_render_context(opts, false);
  doc::Entity unit = e;
  doc::Insert& ref = *unit.kind.get_if<doc::Insert>();
  ref.insert = block.base_point;
  ref.scale = {1.0, 1.0, 1.0};
  ref.rotation = 0.0;
  // Attributes belong to the single reference and would otherwise show up in each instance sharing
  // this geometry; render_model_instanced draws them separately.
  ref.attribs.clear();
  render_entity(ctx, top_level_draw_state(d, e.handle.value), unit);
  return std::make_shared<const DisplayList>(take_display_list(ctx));
}

}  // namespace

std::size_t BlockGeometryCache::size() const {
  std::size_t n = 0;
  for (const auto& [block, list] : entries_) n += list.size();
  return n;
}

InstancedDisplay render_model_instanced(const doc::Drawing& d, const RenderOptions& request,
                                        BlockGeometryCache& cache) {
  // Cached lists hold colours and line patterns already resolved through these tables. Blocks need
  // no such check: a replaced definition has another address and so finds no entry.
  if (cache.layers_ != d.layers || cache.linetypes_ != d.linetypes) {
    cache.entries_.clear();
    cache.layers_ = d.layers;
    cache.linetypes_ = d.linetypes;
  }
  const RenderOptions options = make_render_options(d, std::nullopt, request);
  InstancedDisplay out;
  RenderContext ctx = new_render_context(std::make_shared<const RenderOptions>(options), false);
  std::unordered_map<const DisplayList*, std::uint32_t> index;
  d.model.for_each([&](const doc::Entity& e) {
    const doc::Insert* ref = e.kind.get_if<doc::Insert>();
    doc::SharedBlock block = ref && instanced(e, *ref) ? doc::block_by_name(d, ref->block) : nullptr;
    if (!block) {
      render_entity(ctx, top_level_draw_state(d, e.handle.value), e);
      return;
    }
    const double size = std::max(std::fabs(ref->scale.x), std::fabs(ref->scale.y));
    // Scale 3 gives 1, scale 0.3 gives -2. Mirroring does not matter, as the magnitude is taken.
    const int power = static_cast<int>(std::floor(std::log2(size)));
    const doc::Common style = passed_down(e.common);
    std::vector<BlockGeometryCache::Entry>& variants = cache.entries_[block.get()];
    const BlockGeometryCache::Entry* hit = nullptr;
    for (const BlockGeometryCache::Entry& v : variants)
      if (v.scale_power == power && v.style == style) hit = &v;
    if (!hit) {
      variants.push_back({block, style, power, build_geometry(d, e, *block, options, power)});
      ++cache.builds_;
      // Taken after push_back, which may move the entries; the pointer must not be kept beyond
      // this reference.
      hit = &variants.back();
    }
    // The size before the push is the index a new list will get; for a list already in this view,
    // try_emplace leaves the old index in place.
    auto [it, added] = index.try_emplace(hit->geometry.get(), static_cast<std::uint32_t>(out.geometry.size()));
    if (added) out.geometry.push_back(hit->geometry);
    out.instances.push_back({it->second, doc::insert_transform(*ref, block->base_point.xy()), e.handle.value});
    draw_reference_attributes(ctx, top_level_draw_state(d, e.handle.value), e);
  });
  out.direct = take_display_list(ctx);
  return out;
}

DisplayList expand_instances(const InstancedDisplay& view, std::uint64_t point_budget) {
  DisplayList out = view.direct;
  for (const BlockInstance& inst : view.instances) {
    const DisplayList& geometry = *view.geometry.at(inst.geometry);
    const std::uint64_t points = out.vertices.size() + out.fill_vertices.size() + geometry.vertices.size() +
                                 geometry.fill_vertices.size();
    // Checked before the copy. A list that exactly fills the budget still goes in, and the first
    // one too large ends the loop even if a later one would fit. The direct list is kept whole
    // whatever its size.
    if (points > point_budget) break;
    DisplayList placed = geometry;
    for (geom::Vec2& v : placed.vertices) v = inst.transform.apply(v);
    for (geom::Vec2& v : placed.fill_vertices) v = inst.transform.apply(v);
    for (TextBox& box : placed.text_boxes)
      for (geom::Vec2& c : box.corners) c = inst.transform.apply(c);
    for (DisplayPrimitive& p : placed.primitives) p.entity = inst.entity;
    // The copied extents are in block coordinates, so they are gathered afresh from the moved
    // points.
    placed.extents = {};
    for (const geom::Vec2& v : placed.vertices) placed.extents.add(v);
    for (const geom::Vec2& v : placed.fill_vertices) placed.extents.add(v);
    append_display_list(out, std::move(placed));
  }
  return out;
}

}  // namespace quodra::render
