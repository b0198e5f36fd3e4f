// The spatial index cache: at most four shared indexes, least recently used first.
#include "engine/spatial/spatial_cache.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <mutex>

#include "doc/drawing.h"
#include "doc/drawing_copy.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "engine/detail/numbers.h"
#include "engine/log/engine_log.h"
#include "text/font_settings.h"

namespace quodra::engine {

namespace {

// Hands out shared spatial indexes matched by the identity of a space's chunks and by the drawing
// state its boxes depend on. The two threshold lookups find a space's store and pass it to
// cached_spatial_index, which returns a match, patches the most recently used index or builds a
// new one; finish then wraps the tree with its position tables. Queries work on that immutable
// result without the lock, turning a box into draw-order positions and positions back into
// entities. Threads share the list of indexes, guarded by one mutex.
constexpr std::size_t kCacheSize = 4;

// Hold this while touching the list from cache_list(). The front is evicted next, the back was
// used last. The indexes are const behind shared pointers, so a caller may go on using one after
// the lock is released, even after its eviction.
std::mutex g_cache_mutex;
std::vector<SharedSpatialIndex>& cache_list() {
  static std::vector<SharedSpatialIndex> list;
  return list;
}

const doc::EntityStore* store_of(const doc::Drawing& d, SpaceRef space) { return doc::space_entities(d, space); }

// Compares chunk handles place by place, not the entities in them, so the cost grows with the
// number of chunks. An edit has to put a new chunk in place of the old one to be noticed here.
bool same_chunks(const doc::EntityStore& a, const doc::EntityStore& b) {
  if (a.count() != b.count() || a.chunks().size() != b.chunks().size()) return false;
  for (std::size_t i = 0; i < a.chunks().size(); ++i)
    if (a.chunks()[i] != b.chunks()[i]) return false;
  return true;
}

// Walks the entities until the first block reference. spatial_index_for_space asks this only below
// kIndexThreshold, so the walk stays short.
bool has_insert(const doc::EntityStore& store) {
  for (const doc::SharedChunk& c : store.chunks())
    for (const doc::SharedEntity& e : c->entities)
      if (e->kind.is<doc::Insert>()) return true;
  return false;
}

SharedSpatialIndex finish(const doc::Drawing& drawing, const doc::EntityStore& space, SpatialIndex index,
                          ExtentsContext context, bool patched) {
  auto out = std::make_shared<CachedSpatialIndex>();
  out->store = space;
  out->context = std::move(context);
  out->patched = patched;
  // Positions number the entities across all chunks in store order. With chunks of 4 and 5
  // entities the starts are 0 and 4, and local entry 2 of the second chunk is position 6.
  std::uint32_t pos = 0;
  out->chunk_starts.reserve(space.chunks().size());
  for (const SharedBoxCache& c : index.caches()) {
    out->chunk_starts.push_back(pos);
    for (std::uint32_t local : c->unbounded) out->unbounded.push_back(pos + local);
    // index_boxes has a slot for an entity without a box too, so positions stay equal to draw
    // order.
    const std::size_t n = c->index_boxes.size();
    // The sum stops at the largest 32-bit value instead of wrapping, which keeps chunk_starts
    // ascending for the binary search in cache_at.
    pos = n > 0xFFFFFFFFu - pos ? 0xFFFFFFFFu : pos + static_cast<std::uint32_t>(n);
  }
  // Moved only now, because the loop above still reads index.caches().
  out->index = std::move(index);
  (void)drawing;
  return out;
}

}  // namespace

// Use `local` only when the result is not null; it may have been written even for a position past
// the end. It indexes the chunk's entities, extents and index_boxes alike.
const ChunkBoxCache* CachedSpatialIndex::cache_at(std::uint32_t position, std::uint32_t& local) const {
  if (chunk_starts.empty()) return nullptr;
  // Finds the first start beyond the position and steps back one. With starts 0, 4 and 9, position
  // 6 stops at 9, steps back to 4 and gives local 2. Of several equal starts the last is taken,
  // which skips empty chunks.
  auto it = std::upper_bound(chunk_starts.begin(), chunk_starts.end(), position);
  if (it == chunk_starts.begin()) return nullptr;
  const std::size_t i = static_cast<std::size_t>(it - chunk_starts.begin()) - 1;
  const ChunkBoxCache& c = *index.caches()[i];
  local = position - chunk_starts[i];
  return local < c.index_boxes.size() ? &c : nullptr;
}

const doc::Entity* CachedSpatialIndex::entity_at(std::uint32_t position) const {
  std::uint32_t local = 0;
  const ChunkBoxCache* c = cache_at(position, local);
  return c ? c->source->entities[local].get() : nullptr;
}

double effective_dimscale(const doc::Drawing& drawing) {
  const doc::HeaderValue* v = doc::header_var(drawing.header, "DIMSCALE");
  if (!v || std::holds_alternative<geom::Vec3>(*v)) return 1;
  std::optional<double> r = doc::header_value_as_real(*v);
  return r && std::isfinite(*r) ? *r : 1;
}

// The ratio is drawing units per paper unit, so a 1:50 scale gives 50. An unset or unknown scale
// name gives 1.
std::pair<double, bool> anno_scale_state(const doc::Drawing& drawing) {
  double ratio = 1;
  const std::string name = doc::header_text_or(drawing.header, "CANNOSCALE", "");
  if (const doc::AnnoScale* s = name.empty() ? nullptr : doc::anno_scale_by_name(drawing, name)) {
    const double q = s->drawing_units / s->paper_units;
    // Two positive finite numbers can still divide to infinity or to zero, so the quotient is
    // checked as well as its parts.
    if (s->drawing_units > 0 && s->paper_units > 0 && std::isfinite(q) && q > 0) ratio = q;
  }
  bool all_visible = true;
  if (const doc::HeaderValue* v = doc::header_var(drawing.header, "ANNOALLVISIBLE"))
    if (auto i = doc::header_value_as_int(*v)) all_visible = *i != 0;
  return {ratio, all_visible};
}

// Takes the snapshot that index_context_matches later compares with the drawing. A new field that
// affects boxes has to be filled here and compared there, or stale indexes will be reused.
ExtentsContext extents_context(const doc::Drawing& drawing) {
  ExtentsContext c;
  c.blocks.reserve(drawing.blocks.size());
  // Holding the block pointers keeps those definitions alive, so a new definition cannot turn up
  // at an old address and pass for the same one.
  for (const auto& [name, block] : drawing.blocks) c.blocks.emplace_back(name, block);
  c.dim_styles = std::make_shared<const std::vector<doc::DimStyle>>(doc::clone_dim_styles(drawing.dim_styles));
  c.dimscale = effective_dimscale(drawing);
  std::tie(c.anno_ratio, c.anno_all_visible) = anno_scale_state(drawing);
  for (const doc::Layer& l : drawing.layers)
    if (!l.on || l.frozen) c.hidden_layers.push_back(l.name);
  c.text_styles = std::make_shared<const std::vector<doc::TextStyle>>(drawing.text_styles);
  c.fontalt = text::font_alt_setting();
  c.font_fallback = text::font_fallback_setting();
  c.attmode = doc::header_int_or(drawing.header, "ATTMODE", 1);
  return c;
}

// Recomputes each value with the same helpers that extents_context uses, so a missing variable and
// one set to its default compare equal.
bool index_context_matches(const CachedSpatialIndex& index, const doc::Drawing& drawing) {
  const ExtentsContext& c = index.context;
  if (c.blocks.size() != drawing.blocks.size()) return false;
  std::size_t i = 0;
  for (const auto& [name, block] : drawing.blocks) {
    // Blocks compare by pointer, so a definition replaced by an equal copy still makes the index
    // stale.
    if (c.blocks[i].first != name || c.blocks[i].second != block) return false;
    ++i;
  }
  // Comparing bits makes the test exact: 0 and -0 differ, which costs at most a needless rebuild.
  if (std::bit_cast<std::uint64_t>(c.dimscale) != std::bit_cast<std::uint64_t>(effective_dimscale(drawing))) return false;
  if (*c.dim_styles != drawing.dim_styles) return false;
  auto [ratio, all] = anno_scale_state(drawing);
  if (std::bit_cast<std::uint64_t>(c.anno_ratio) != std::bit_cast<std::uint64_t>(ratio) || c.anno_all_visible != all)
    return false;
  // Walks the hidden layers in drawing order beside the stored names. Changes to shown layers are
  // ignored unless they hide one, and the check after the loop catches stored names left over when
  // a layer has become shown.
  std::size_t h = 0;
  for (const doc::Layer& l : drawing.layers)
    if (!l.on || l.frozen) {
      if (h >= c.hidden_layers.size() || c.hidden_layers[h] != l.name) return false;
      ++h;
    }
  if (h != c.hidden_layers.size()) return false;
  if (*c.text_styles != drawing.text_styles) return false;
  if (c.fontalt != text::font_alt_setting() || c.font_fallback != text::font_fallback_setting()) return false;
  return c.attmode == doc::header_int_or(drawing.header, "ATTMODE", 1);
}

SharedSpatialIndex spatial_index_for_space(const doc::Drawing& drawing, SpaceRef space) {
  const doc::EntityStore* store = store_of(drawing, space);
  if (!store) return nullptr;
  // The count is tested first, so large spaces skip the scan for block references.
  if (store->count() >= kIndexThreshold || has_insert(*store)) return cached_spatial_index(drawing, *store);
  return nullptr;
}

SharedSpatialIndex spatial_index_if_large(const doc::Drawing& drawing, SpaceRef space) {
  const doc::EntityStore* store = store_of(drawing, space);
  if (!store || store->count() < kIndexThreshold) return nullptr;
  return cached_spatial_index(drawing, *store);
}

// A hit is not moved to the back, so looking here does not change which index is evicted next.
SharedSpatialIndex cached_index_if_current(const doc::Drawing& drawing, SpaceRef space) {
  const doc::EntityStore* store = store_of(drawing, space);
  if (!store) return nullptr;
  std::lock_guard lock(g_cache_mutex);
  const auto& list = cache_list();
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (same_chunks((*it)->store, *store) && index_context_matches(**it, drawing)) return *it;
  return nullptr;
}

// The search and the final insertion each take the lock, while the build between them runs without
// it, so other threads can use the cache meanwhile. `base` is a shared copy and survives an
// eviction during that time.
SharedSpatialIndex cached_spatial_index(const doc::Drawing& drawing, const doc::EntityStore& space) {
  SharedSpatialIndex base;
  {
    std::lock_guard lock(g_cache_mutex);
    auto& list = cache_list();
    for (auto it = list.begin(); it != list.end(); ++it)
      if (same_chunks((*it)->store, space) && index_context_matches(**it, drawing)) {
        // Copied before the erase, which would otherwise drop the list's reference; pushing it
        // back marks it as most recently used.
        SharedSpatialIndex hit = *it;
        list.erase(it);
        list.push_back(hit);
        return hit;
      }
    // The candidate for patching is simply the last one used and may belong to another space or
    // drawing; the tests below decide what it is good for.
    if (!list.empty()) base = list.back();
  }
  const bool usable = base && index_context_matches(*base, drawing);
  SpatialIndex index;
  bool patched = false;
  if (usable) {
    const std::size_t kept = base->index.kept_chunks(space);
    // Patches when at least half of the chunks are kept: of 5 chunks, 3 kept pass (6 >= 5) and 2
    // do not (4 < 5). The lower bound of 1 sends an empty space to the rebuild.
    if (2 * kept >= std::max<std::size_t>(space.chunks().size(), 1)) {
      try {
        // The base may be in use elsewhere, so a clone is changed. It replaces `index` only after
        // update has succeeded; an exception leaves `patched` false and leads to the rebuild
        // below.
        SpatialIndex copy = base->index.clone();
        copy.update(drawing, space);
        index = std::move(copy);
        patched = true;
      } catch (const std::exception&) {
        log_record(LogLevel::Warning, "vantel_engine::spatial", "patching the spatial tree failed; rebuilding it");
      }
    }
    if (!patched) index = SpatialIndex::build_reusing(drawing, space, base->index);
  } else {
    // With a different context the old boxes may be wrong even for unchanged chunks, so nothing is
    // taken from the base.
    index = SpatialIndex::build(drawing, space);
  }
  SharedSpatialIndex made = finish(drawing, space, std::move(index), extents_context(drawing), patched);
  std::lock_guard lock(g_cache_mutex);
  // Room is made before the insertion, so the list never exceeds kCacheSize.
  auto& list = cache_list();
  while (list.size() >= kCacheSize) list.erase(list.begin());
  list.push_back(made);
  return made;
}

std::optional<std::vector<std::uint32_t>> index_query_box(const CachedSpatialIndex& index, const geom::Extents& box,
                                                          bool include_unbounded) {
  // The negated comparisons also hold for NaN, so a box with a NaN bound is treated like an
  // inverted one.
  if (!(box.min.x <= box.max.x) || !(box.min.y <= box.max.y)) {
    if (include_unbounded) return index.unbounded;
    return std::vector<std::uint32_t>{};
  }
  for (double v : {box.min.x, box.min.y, box.max.x, box.max.y})
    if (!std::isfinite(v) || std::fabs(v) > 1e150) return std::nullopt;
  // The padding grows with the size of the coordinates and of the box. For (0,0) to (10,10) it is
  // 20e-12 + 20e-9, about 2e-8. The last term keeps it above zero for a single point at the
  // origin.
  const double g = (std::fabs(box.min.x) + std::fabs(box.min.y) + std::fabs(box.max.x) + std::fabs(box.max.y)) * 1e-12 +
                   (finite_or_max(box.max.x - box.min.x) + finite_or_max(box.max.y - box.min.y)) * 1e-9 + 1e-300;
  const IndexBox wide{box.min.x - g, box.min.y - g, box.max.x + g, box.max.y + g};
  std::vector<std::uint32_t> out;
  const IndexBox all = index.index.tree_envelope();
  if (index.index.tree_size() > 0 && all.min_x <= wide.max_x && wide.min_x <= all.max_x && all.min_y <= wide.max_y &&
      wide.min_y <= all.max_y)
    out = index.index.envelope_positions(wide);
  if (include_unbounded) out.insert(out.end(), index.unbounded.begin(), index.unbounded.end());
  // Sorting restores draw order, and unique then removes a position that came from both the tree
  // and the unbounded list; it needs equal values side by side.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

geom::Extents indexed_extents(const CachedSpatialIndex& index) {
  geom::Extents out;
  const IndexBox root = index.index.tree_envelope();
  if (index.index.tree_size() > 0) out.add({root.min_x, root.min_y}), out.add({root.max_x, root.max_y});
  for (std::uint32_t pos : index.unbounded) {
    std::uint32_t local = 0;
    const ChunkBoxCache* c = index.cache_at(pos, local);
    if (!c) continue;
    const doc::Entity& e = *c->source->entities[local];
    // Rays and xlines have no end, so they must not stretch the content's box.
    if (e.kind.is<doc::Ray>() || e.kind.is<doc::XLine>()) continue;
    // The entity's own box: a block reference whose texts reach without bound is filed
    // as unbounded, with its extents still finite.
    const IndexBox& b = c->extents[local];
    // An entity without extents has an inverted box and is passed over.
    if (b.min_x <= b.max_x && b.min_y <= b.max_y) {
      out.min = {std::fmin(out.min.x, b.min_x), std::fmin(out.min.y, b.min_y)};
      out.max = {std::fmax(out.max.x, b.max_x), std::fmax(out.max.y, b.max_y)};
    }
  }
  return out;
}

// No value tells the caller to draw the whole space, while an empty list means that nothing meets
// the box.
std::optional<std::vector<const doc::Entity*>> entities_meeting_box(const doc::Drawing& drawing, SpaceRef space,
                                                                    const geom::Extents& box) {
  if (!(box.min.x <= box.max.x) || !(box.min.y <= box.max.y)) return std::nullopt;
  const SharedSpatialIndex index = spatial_index_if_large(drawing, space);
  if (!index) return std::nullopt;
  // A box around everything the tree holds would find every entity.
  const IndexBox all = index->index.tree_envelope();
  if (box.min.x <= all.min_x && box.min.y <= all.min_y && box.max.x >= all.max_x && box.max.y >= all.max_y)
    return std::nullopt;
  std::optional<std::vector<std::uint32_t>> positions = index_query_box(*index, box, true);
  if (!positions) return std::nullopt;
  std::vector<const doc::Entity*> out;
  out.reserve(positions->size());
  for (std::uint32_t p : *positions)
    if (const doc::Entity* e = index->entity_at(p)) out.push_back(e);
  return out;
}

std::size_t spatial_cache_size() {
  std::lock_guard lock(g_cache_mutex);
  return cache_list().size();
}

}  // namespace quodra::engine
