// View rendering: completes the options, walks the space in draw order (viewports of
// a layout through their own transform and clip), in parallel chunks when large.
#include "render/render_view.h"

#include <tbb/parallel_for.h>

#include <cmath>

#include "base/ascii.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "render/clip.h"
#include "render/cull_box.h"
#include "render/draw_entity.h"
#include "render/entity_style.h"
#include "render/near/block_geometry.h"
#include "render/paper_sizes.h"
#include "render/plot_styles.h"
#include "render/render_context.h"
#include "render/render_entity.h"
#include "render/stroke_styles.h"

namespace quodra::render {

DisplayList render_entity_chunk(const ChunkShared& shared, std::span<const doc::Entity* const> entities) {
  RenderContext ctx = new_render_context(shared.options, shared.plot_output);
  ctx.shared_instances = shared.instances;
  ctx.shared_units = shared.units;
  for (const doc::Entity* e : entities) {
    render_entity(ctx, top_level_draw_state(*shared.drawing, e->handle.value), *e);
    if (ctx.shared_units) {
      std::uint64_t size = ctx.list.vertices.size() + ctx.list.fill_vertices.size() + 4 * ctx.list.text_boxes.size();
      if (size > ctx.units_reported) ctx.shared_units->fetch_add(size - ctx.units_reported, std::memory_order_relaxed);
      ctx.units_reported = std::max(ctx.units_reported, size);
    }
  }
  return take_display_list(ctx);
}

namespace {

// A floating viewport: model space mapped into its frame and cut to it.
void render_viewport(RenderContext& ctx, const doc::Drawing& d, const doc::Entity& vpe, const doc::Viewport& vp) {
  DrawState frame_ds = top_level_draw_state(d, vpe.handle.value);
  EntityStyle st = resolve_entity_style(frame_ds, vpe.common);
  if (!st.visible) return;
  Vec2 c = vp.center.xy();
  Vec2 half{vp.width / 2, vp.height / 2};
  std::array<Vec2, 5> frame{c - half, Vec2{c.x + half.x, c.y - half.y}, c + half, Vec2{c.x - half.x, c.y + half.y},
                            c - half};
  emit_hairline(ctx, frame_ds, st.color, frame);
  if (!vp.on || !(vp.view_height > 0) || !(vp.height > 0) || vp.id == 1) return;
  if (ctx.options->skip_viewport && *ctx.options->skip_viewport == vpe.handle) return;
  double s = vp.height / vp.view_height;
  if (!std::isfinite(s) || s <= 0) return;
  // Annotative objects show at the viewport's scale, whatever the model's CANNOSCALE.
  const double anno = vp.view_height / vp.height;
  const double anno_factor = std::isfinite(anno) && anno > 0 ? anno : 1.0;
  Affine2 t{s, 0, 0, s, c.x - vp.view_center.x * s, c.y - vp.view_center.y * s};
  Extents box;
  box.add(c - half);
  box.add(c + half);

  RenderContext sub = new_render_context(ctx.options, ctx.plot_output, ctx.plot_styles);
  sub.units_base = size_measure(ctx);
  // Model space the frame shows, with a margin for stroke widths: entities wholly
  // outside it are left out before they are drawn and clipped away.
  const Vec2 model_half = half / s, margin = model_half * 0.02;
  Extents window;
  window.add(vp.view_center - model_half - margin);
  window.add(vp.view_center + model_half + margin);
  // Block references are left out by their blocks' pick boxes; annotative ones are
  // measured at the drawing's annotation scale, not the viewport's, so they are drawn.
  std::shared_ptr<NearContext> near;
  for (const auto& chunk : d.model.chunks())
    for (const auto& e : chunk->entities) {
      if (e->kind.is<doc::Viewport>()) continue;
      if (const auto b = cull_box(*e);
          b && (b->max.x < window.min.x || b->min.x > window.max.x || b->max.y < window.min.y || b->min.y > window.max.y))
        continue;
      if (e->kind.is<doc::Insert>() && e->common.anno_scales.empty()) {
        if (!near) near = near_context_cached(d);
        if (insert_outside_window(*near, d, *e, window)) continue;
      }
      DrawState ds = top_level_draw_state(d, e->handle.value);
      ds.transform = t;
      ds.anno_factor = anno_factor;
      ds.frozen_layers = vp.frozen_layers;
      ds.layer_colors = vp.layer_colors;
      ds.layer_plot_styles = vp.layer_plot_styles;
      render_entity(sub, ds, *e);
    }
  append_display_list(ctx.list, clip_display_list(take_display_list(sub), box));
}

DisplayList render_impl(const doc::Drawing& drawing, std::optional<std::string_view> layout,
                        const RenderOptions& request, bool plot_output, bool allow_parallel) {
  auto options = std::make_shared<const RenderOptions>(make_render_options(drawing, layout, request));
  std::shared_ptr<const ResolvedPlotStyles> styles;
  if (auto table = view_plot_style_table(drawing, layout, *options, plot_output))
    styles = linetype_patterns_for(drawing, std::move(table));
  RenderContext ctx = new_render_context(options, plot_output, styles);
  const doc::EntityStore* store = nullptr;
  if (layout) {
    ctx.list.sheet = layout_sheet_size(drawing, *layout);
    store = doc::space_entities(drawing, *layout);
  } else {
    store = &drawing.model;
  }
  if (!store) return take_display_list(ctx);
  const bool parallel = allow_parallel && !plot_output && !layout && !styles && store->count() >= kParallelThreshold;
  if (!parallel) {
    std::size_t viewports = 0;
    for (const auto& chunk : store->chunks())
      for (const auto& e : chunk->entities) {
        if (layout) {
          if (const auto* vp = e->kind.get_if<doc::Viewport>()) {
            if (viewports++ < kMaxViewports && !drawing.hidden_handles.count(e->handle.value))
              render_viewport(ctx, drawing, *e, *vp);
            continue;
          }
        }
        DrawState ds = top_level_draw_state(drawing, e->handle.value);
        ds.paper_space = layout.has_value();
        render_entity(ctx, ds, *e);
      }
    if (ctx.list.sheet) apply_stroke_styles(ctx.list, ctx.list.sheet->mm_per_unit);
    return take_display_list(ctx);
  }
  std::vector<const doc::Entity*> refs;
  refs.reserve(store->count());
  for (const auto& chunk : store->chunks())
    for (const auto& e : chunk->entities) refs.push_back(e.get());
  const std::size_t chunks = (refs.size() + kChunkEntities - 1) / kChunkEntities;
  std::vector<DisplayList> parts(chunks);
  ChunkShared shared{std::make_shared<std::atomic<std::uint64_t>>(0), std::make_shared<std::atomic<std::uint64_t>>(0),
                     options, plot_output, &drawing};
  tbb::parallel_for(std::size_t{0}, chunks, [&](std::size_t i) {
    std::size_t b = i * kChunkEntities, n = std::min(kChunkEntities, refs.size() - b);
    parts[i] = render_entity_chunk(shared, std::span<const doc::Entity* const>(refs.data() + b, n));
  });
  std::size_t prims = 0, verts = 0, fills = 0;
  for (const auto& p : parts) {
    prims += p.primitives.size();
    verts += p.vertices.size();
    fills += p.fill_vertices.size();
  }
  ctx.list.primitives.reserve(prims);
  ctx.list.vertices.reserve(verts);
  ctx.list.fill_vertices.reserve(fills);
  for (auto& p : parts) append_display_list(ctx.list, std::move(p));
  return take_display_list(ctx);
}

}  // namespace

DisplayList render_view(const doc::Drawing& drawing, std::optional<std::string_view> layout,
                        const RenderOptions& options, bool plot_output) {
  return render_impl(drawing, layout, options, plot_output, true);
}

DisplayList render_view_serial(const doc::Drawing& drawing, std::optional<std::string_view> layout,
                               const RenderOptions& options, bool plot_output) {
  return render_impl(drawing, layout, options, plot_output, false);
}

}  // namespace quodra::render
