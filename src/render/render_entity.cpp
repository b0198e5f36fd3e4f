// Entity entry: hidden objects, stop flag, budget, layers that do not plot, reference-edit
// fade, plot layers.
#include "render/render_entity.h"

#include <algorithm>

#include "base/ascii.h"
#include "doc/drawing_lookup.h"
#include "render/draw_entity.h"
#include "render/entity_style.h"
#include "render/plot_styles.h"

namespace quodra::render {

// Filters each entity on its way into the display list, then patches the primitives it added. The
// primitive count noted before draw_entity runs marks where this entity's output begins, which the
// reference-edit fade relies on. Plot output keeps a layer array parallel to the primitives,
// filled after drawing by looking up the effective layer. The plot style and transparency held in
// the context are restored once the entity is drawn.
std::uint32_t entity_layer_index(const DrawState& ds, const doc::Common& common) {
  std::string_view name = effective_layer(ds, common);
  const auto& layers = ds.drawing->layers;
  // The bound keeps a real position from ever equaling the 0xFFFFFFFF that means no match.
  for (std::size_t i = 0; i < layers.size() && i < 0xFFFFFFFFu; ++i)
    if (base::ascii_iequal(layers[i].name, name)) return static_cast<std::uint32_t>(i);
  return 0xFFFFFFFFu;
}

void render_entity(RenderContext& ctx, const DrawState& ds, const doc::Entity& entity) {
  const doc::Drawing& d = *ds.drawing;
  if (!d.hidden_handles.empty() && d.hidden_handles.count(entity.handle.value)) return;
  if (ctx.options->stop && ctx.options->stop->load(std::memory_order_relaxed)) return;
  const bool spent = size_measure(ctx) > ctx.options->point_budget;
  if (ctx.plot_output || !ctx.options->unplotted_layers) {
    // Objects on a layer that does not plot (Defpoints among them) stay off the sheet.
    const doc::Layer* layer = doc::layer_by_name(d, effective_layer(ds, entity.common));
    if (layer && !layer->plot) return;
  }
  // Tested after the layer check, so an entity that would not plot anyway is not reported as left
  // out.
  if (spent) {
    // An entity of the view itself counts; what a block it is drawn from holds goes
    // with that block.
    if (ds.depth == 0) {
      LeftOut& l = ctx.list.left_out;
      l.past_point_budget = saturating_add(l.past_point_budget, 1);
      l.point_budget = ctx.options->point_budget;
    }
    return;
  }
  const auto saved_style = ctx.named_style;
  const auto saved_transparency = ctx.transparency;
  ctx.named_style.reset();
  if (ctx.plot_styles)
    ctx.named_style = entity_named_plot_style(*ctx.plot_styles, ds, entity.common);
  const std::size_t n = ctx.list.primitives.size();
  draw_entity(ctx, ds, entity);
  ctx.named_style = saved_style;
  ctx.transparency = saved_transparency;

  if (ds.depth == 0 && d.reference_edit && d.reference_edit->fade > 0) {
    const auto& ws = d.reference_edit->working_set;
    bool in_set = std::any_of(ws.begin(), ws.end(), [&](const doc::Handle& h) { return h == entity.handle; });
    if (!in_set) {
      // The fade stops at 90 and only ever raises transparency: with a fade of 70, a primitive at
      // 40 becomes 70 and one at 80 stays.
      std::uint8_t f = std::min<std::uint8_t>(d.reference_edit->fade, 90);
      for (std::size_t i = n; i < ctx.list.primitives.size(); ++i)
        ctx.list.primitives[i].transparency = std::max(ctx.list.primitives[i].transparency, f);
    }
  }
  if (ctx.plot_output) {
    const std::size_t l = ctx.list.primitive_layers.size();
    // Layers already recorded are kept; only the tail is filled. With 5 recorded and 8 primitives,
    // slots 5 to 7 get this index.
    if (ctx.list.primitives.size() <= l) return;
    const std::uint32_t index = entity_layer_index(ds, entity.common);
    ctx.list.primitive_layers.resize(ctx.list.primitives.size(), index);
    if (ctx.plot_output && ds.entity_id == 0)
      for (std::size_t i = l; i < ctx.list.primitives.size(); ++i) ctx.list.primitives[i].entity = index;
  }
}

}  // namespace quodra::render
