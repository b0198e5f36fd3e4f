/*
 * Turns chosen entities into display lists and finds which primitives of an existing list belong
 * to given handles. The list builders differ in how they gather entity pointers; render_refs then
 * draws them in that order into one list. The selection's list is built from model space and kept
 * under a hash of its inputs, while the primitive lookup keeps its index under a key from the
 * caller, who must change it with the list.
 */
#include "ui/canvas/entity_lists.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "engine/session/session.h"
#include "render/render_context.h"
#include "render/render_entity.h"
#include "ui/gpu/change_key.h"

namespace quodra::ui {

namespace {

render::DisplayList render_refs(const doc::Drawing& drawing, const std::vector<const doc::Entity*>& entities,
                                const render::RenderOptions& options) {
  // The drawing is consulted for options only when a point is present; other sets use the caller's
  // options unchanged.
  bool points = false;
  for (const doc::Entity* e : entities) points = points || e->kind.is<doc::Point>();
  auto completed = std::make_shared<const render::RenderOptions>(
      points ? render::make_render_options(drawing, std::nullopt, options) : options);
  render::RenderContext ctx = render::new_render_context(std::move(completed), false);
  for (const doc::Entity* e : entities)
    render::render_entity(ctx, render::top_level_draw_state(drawing, e->handle.value), *e);
  // A plain return does not move a member of a local, so without std::move the whole list would be
  // copied.
  return std::move(ctx.list);
}

// The result is borrowed from the store's shared entity, so it must not outlive the store's hold
// on it.
const doc::Entity* find_in(const doc::EntityStore& store, doc::Handle h) {
  const doc::SharedEntity* e = store.find(h);
  return e ? e->get() : nullptr;
}

}  // namespace

render::DisplayList render_entity_slice(const doc::Drawing& drawing, std::span<const doc::Entity> entities,
                                        const render::RenderOptions& options) {
  std::vector<const doc::Entity*> refs;
  refs.reserve(entities.size());
  // Taken by reference: a copy would leave every pointer aimed at a dead loop variable.
  for (const doc::Entity& e : entities) refs.push_back(&e);
  return render_refs(drawing, refs, options);
}

render::DisplayList render_entities_by_handle(const doc::Drawing& drawing, std::span<const doc::Handle> handles,
                                              const render::RenderOptions& options) {
  std::vector<const doc::Entity*> refs;
  for (doc::Handle h : handles) {
    const doc::Entity* e = find_in(drawing.model, h);
    for (std::size_t i = 0; !e && i < drawing.layouts.size(); ++i) e = find_in(drawing.layouts[i].entities, h);
    // A handle given twice is pushed twice, and so drawn twice.
    if (e) refs.push_back(e);
  }
  return render_refs(drawing, refs, options);
}

render::DisplayList render_model_entities_by_handle(const doc::Drawing& drawing, std::span<const doc::Handle> handles,
                                                    const render::RenderOptions& options) {
  std::vector<const doc::Entity*> refs;
  for (doc::Handle h : handles)
    if (const doc::Entity* e = find_in(drawing.model, h)) refs.push_back(e);
  return render_refs(drawing, refs, options);
}

render::DisplayList render_store_entities(const doc::Drawing& drawing, const doc::EntityStore& store,
                                          const render::RenderOptions& options) {
  std::vector<const doc::Entity*> refs;
  refs.reserve(store.count());
  store.for_each([&](const doc::Entity& e) { refs.push_back(&e); });
  return render_refs(drawing, refs, options);
}

std::int32_t floor_log2_level(double value) {
  // Tested first because fmax drops a NaN and would return 1e-300, giving level -997 instead of 0.
  if (std::isnan(value)) return 0;
  const double l = std::floor(std::log2(std::fmax(value, 1e-300)));
  constexpr double lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
  // Infinity ends at the upper limit here; converting an out-of-range double to an integer is
  // undefined.
  return std::int32_t(std::fmin(std::fmax(l, lo), hi));
}

// Scale 3 gives log2(1/3) = -1.58, so level -2; scales above 2 up to 4 share it.
std::int32_t zoom_level(double scale) { return floor_log2_level(1.0 / scale); }

std::vector<std::size_t> primitive_indices_of(HandlePositionCache& cache, const render::DisplayList& list,
                                              std::span<const doc::Handle> handles, std::uint64_t list_key) {
  // Each entity once, at its first place, so that its primitives are not drawn twice.
  std::vector<std::uint64_t> wanted, sorted;
  wanted.reserve(handles.size());
  sorted.reserve(handles.size());
  for (doc::Handle h : handles) sorted.push_back(h.value);
  std::ranges::sort(sorted);
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  std::vector<bool> taken(sorted.size(), false);
  for (doc::Handle h : handles) {
    // Every handle is in sorted, so the search always hits. Handles 7, 3, 7 give sorted 3, 7 and
    // wanted 7, 3.
    const auto at = static_cast<std::size_t>(std::ranges::lower_bound(sorted, h.value) - sorted.begin());
    if (!taken[at]) {
      taken[at] = true;
      wanted.push_back(h.value);
    }
  }
  // The owners are listed only when the index is built again: while the list stays the
  // same, a frame costs a lookup per wanted handle, not a pass over the whole list.
  std::vector<std::uint64_t> owners;
  if (!cache.valid || cache.key != list_key) {
    owners.resize(list.primitives.size());
    for (std::size_t i = 0; i < owners.size(); ++i) owners[i] = list.primitives[i].entity;
  }
  const std::vector<std::uint64_t> positions = handle_position_lookup(cache, list_key, owners, wanted);
  // An index kept for another list under the same key could name what this one lacks.
  const auto& prims = list.primitives;
  std::vector<std::size_t> out;
  out.reserve(positions.size());
  for (const std::uint64_t p : positions)
    if (p < prims.size() && std::ranges::binary_search(sorted, prims[p].entity)) out.push_back(static_cast<std::size_t>(p));
  return out;
}

std::vector<std::size_t> primitives_of_entities(const render::DisplayList& list, std::span<const doc::Handle> handles,
                                                HandlePositionCache& cache, std::uint64_t list_key) {
  std::vector<std::size_t> out = primitive_indices_of(cache, list, handles, list_key);
  // Indices come back in handle order; ascending order is draw order.
  std::ranges::sort(out);
  return out;
}

render::RenderOptions preview_render_options(double scale) {
  render::RenderOptions o;
  // At scale 4 the tolerance is 0.125 drawing units and the pixel size 0.5.
  o.curve_tolerance = 0.5 / scale;
  o.pixel_size = 2.0 / scale;
  return o;
}

void rebuild_selection_display_list(SelectionListCache& cache, const engine::DocumentSlot& slot,
                                    std::span<const doc::Handle> handles, double scale) {
  if (!slot.drawing) return;
  // Rounding the level down keeps the tolerance within half a point: scale 3 gives 0.125 units, or
  // 0.375 points on screen.
  const double c = std::ldexp(0.5, zoom_level(scale));
  gpu::ChangeKey h;
  // The drawing's address is hashed too, so a slot holding another drawing object rebuilds even at
  // an equal revision.
  h.u64(slot.id).u64(engine::content_revision(slot)).u64(std::uint64_t(reinterpret_cast<std::uintptr_t>(slot.drawing.get())));
  // The stepped tolerance is hashed, not the scale, so zooming within one level keeps the list.
  h.f64(c).u64(handles.size());
  for (doc::Handle handle : handles) h.u64(handle.value);
  const std::uint64_t key = h.finish();
  if (cache.valid && cache.key == key) return;
  render::RenderOptions o;
  // Curves flattened as the canvas list flattens them, so the highlight lies on the
  // drawn curve; no pixel size, so nothing is simplified away from the highlight.
  o.curve_tolerance = c;
  o.pixel_size = 0;
  o.lineweights = false;
  o.transparency = false;
  // Rendered before the key is stored: if this throws, the old list keeps its old key and the next
  // call tries again.
  cache.list = render_model_entities_by_handle(*slot.drawing, handles, o);
  cache.valid = true;
  cache.key = key;
  // Grows only on a rebuild, so a changed list can be noticed without comparing contents.
  ++cache.generation;
}

}  // namespace quodra::ui
