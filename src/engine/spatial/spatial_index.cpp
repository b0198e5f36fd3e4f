// Box caches per chunk and the R-tree over them; updates measure only changed chunks.
#include "engine/spatial/spatial_index.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <unordered_set>

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <tbb/parallel_for.h>

#include "doc/drawing.h"
#include "engine/detail/numbers.h"
#include "engine/spatial/shown.h"
#include "render/entity_extents.h"
#include "render/near/block_margins.h"

namespace quodra::engine {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace {

using BgPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using BgBox = bg::model::box<BgPoint>;
using Value = std::pair<BgBox, std::uint64_t>;  // cache id << 32 | local index

// With both corners within 1e150, a side is at most 2e150 and the product of two sides at most
// 4e300, which a double still holds, so areas computed from tree boxes stay finite.
constexpr double kBoundLimit = 1e150;
// One counter serves the whole process, so caches that move between indexes by reuse or cloning
// never meet another cache with their id. It starts at 1, which leaves 0 to a cache that has not
// been numbered.
std::atomic<std::uint32_t> g_next_cache_id{1};

BgBox to_bg(const IndexBox& b) { return BgBox(BgPoint(b.min_x, b.min_y), BgPoint(b.max_x, b.max_y)); }
// The id is widened before the shift, since shifting a 32-bit value by 32 is undefined. Cache 3
// with local 5 gives 3 * 4294967296 + 5 = 12884901893; envelope_positions splits it again.
std::uint64_t pack(std::uint32_t cache_id, std::uint32_t local) { return std::uint64_t{cache_id} << 32 | local; }

IndexBox from_extents(const geom::Extents& e) { return {e.min.x, e.min.y, e.max.x, e.max.y}; }

// Used for loading, inserting and removing alike. Removal finds an entry by equal box and equal
// id, so the same cache must yield the same values each time; this holds because a finished cache
// is only shared as const.
void append_entries(const ChunkBoxCache& cache, std::vector<Value>& out) {
  for (std::size_t i = 0; i < cache.index_boxes.size(); ++i) {
    const IndexBox& b = cache.index_boxes[i];
    // Drops empty and NaN boxes as well as far ones. The skipped entity still uses up its index,
    // so the locals of those after it stay right.
    if (!b.bounded()) continue;
    // Clamps instead of letting the cast wrap, which would make a huge index look like a small,
    // valid one.
    const auto local = i > 0xFFFFFFFEu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(i);
    out.emplace_back(to_bg(b), pack(cache.cache_id, local));
  }
}

// The largest finite real in place of a difference that overflowed.
}  // namespace

// Comparisons with NaN are false, so NaN fails in valid(), and an infinite side fails the limit.
// Exactly 1e150 passes, 2e150 does not.
bool IndexBox::bounded() const {
  return valid() && std::fabs(min_x) <= kBoundLimit && std::fabs(min_y) <= kBoundLimit &&
         std::fabs(max_x) <= kBoundLimit && std::fabs(max_y) <= kBoundLimit;
}

IndexBox IndexBox::empty_box() { return from_extents(geom::Extents::empty_box()); }

// Two boxes start out equal, and only `envelope` is widened below; `box` goes back as the plain
// extents.
std::pair<IndexBox, IndexBox> entity_index_box(const doc::Drawing& drawing, std::uint32_t local,
                                               const doc::Entity& entity, std::vector<std::uint32_t>& unbounded,
                                               render::ExtentsMemo& memo,
                                               std::shared_ptr<render::NearContext>* near) {
  const geom::Extents extents = render::entity_extents(drawing, entity, memo);
  const IndexBox box = from_extents(extents);
  IndexBox envelope = box;
  // A reference is filed where its texts are drawn, which may reach beyond the extents
  // (laid-out boxes hang below the baseline), so a pick on any glyph finds it.
  if (near && box.valid() && entity.kind.is<doc::Insert>()) {
    // Fetched at the first reference that has a valid box and left in the caller's pointer, so
    // later entities of the same run find it ready.
    if (!*near) *near = render::near_context_cached(drawing);
    const double m = render::insert_extents_margin(**near, drawing, entity, extents);
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // An infinite or NaN margin becomes the infinite box, which is valid but not bounded and
    // therefore gets listed as unbounded further down. Calculating with NaN would instead give an
    // invalid box that no query finds. A finite margin of 2 turns 0,0..10,5 into -2,-2..12,7.
    if (!std::isfinite(m)) envelope = {-kInf, -kInf, kInf, kInf};
    else if (m > 0) envelope = {box.min_x - m, box.min_y - m, box.max_x + m, box.max_y + m};
  }
  // A text is picked on its laid-out frame, which hangs below the baseline where the
  // glyphs may not reach, so it is filed under both.
  if (const auto corners = text_box_corners_at_scale(drawing, entity)) {
    geom::Extents frame;
    for (geom::Vec2 p : *corners) frame.add(p);
    const IndexBox f = from_extents(frame);
    // The union is taken only when the envelope is valid; otherwise the frame stands alone, so a
    // text without extents can still be found. Extents with y from 0 to 2 and a frame from -0.7 to
    // 2 are filed from -0.7 to 2.
    if (f.valid())
      envelope = envelope.valid() ? IndexBox{std::min(envelope.min_x, f.min_x), std::min(envelope.min_y, f.min_y),
                                             std::max(envelope.max_x, f.max_x), std::max(envelope.max_y, f.max_y)}
                                  : f;
  }
  // Far boxes cannot go in the tree, so they are listed as unbounded; an entity with no
  // box at all (nothing shown, no extent) lies in no place and no query finds it.
  const bool infinite_kind = entity.kind.is<doc::Ray>() || entity.kind.is<doc::XLine>();
  // Being listed here does not keep an entity out of the tree: a ray whose envelope is bounded
  // ends up in both, and spatial_query_positions removes the double.
  if (infinite_kind || (envelope.valid() && !envelope.bounded())) unbounded.push_back(local);
  return {box, envelope};
}

// Slot i of `extents` and of `index_boxes` belongs to entity i of the chunk. The memo and the near
// context are local to the call, so chunks measured in parallel do not share them.
SharedBoxCache make_chunk_box_cache(const doc::Drawing& drawing, const doc::SharedChunk& chunk) {
  auto cache = std::make_shared<ChunkBoxCache>();
  cache->source = chunk;
  // Relaxed order is enough, as the counter only has to give distinct numbers and publishes no
  // other data. In a parallel build the ids need not follow chunk order.
  cache->cache_id = g_next_cache_id.fetch_add(1, std::memory_order_relaxed);
  const std::size_t n = chunk->entities.size();
  cache->extents.reserve(n);
  cache->index_boxes.reserve(n);
  render::ExtentsMemo memo;
  std::shared_ptr<render::NearContext> near;
  for (std::size_t i = 0; i < n; ++i) {
    auto [ext, box] =
        entity_index_box(drawing, static_cast<std::uint32_t>(i), *chunk->entities[i], cache->unbounded, memo, &near);
    cache->extents.push_back(ext);
    // Invalid boxes are stored too; leaving one out would shift the local index of every entity
    // after it.
    cache->index_boxes.push_back(box);
  }
  return cache;
}

// Applies the same filter and the same clamping as append_entries, so the result mirrors what the
// tree is loaded with.
std::vector<SpatialEntry> spatial_tree_entries(std::span<const SharedBoxCache> caches) {
  std::vector<SpatialEntry> out;
  for (const SharedBoxCache& c : caches)
    for (std::size_t i = 0; i < c->index_boxes.size(); ++i)
      if (c->index_boxes[i].bounded())
        out.push_back({c->index_boxes[i], c->cache_id, i > 0xFFFFFFFEu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(i)});
  return out;
}

// A cache starting at position 1000 with local 3 unbounded yields 1003.
std::vector<std::uint32_t> unbounded_positions(std::span<const std::pair<std::uint32_t, SharedBoxCache>> caches) {
  std::vector<std::uint32_t> out;
  for (const auto& [first, cache] : caches)
    for (std::uint32_t local : cache->unbounded) out.push_back(first + local);
  return out;
}

struct SpatialIndex::Tree {
  bgi::rtree<Value, bgi::quadratic<16>> rtree;
};

// The tree exists from the start, so a default-made index can be queried and simply finds nothing.
SpatialIndex::SpatialIndex() : tree_(std::make_unique<Tree>()) {}
// Defined here because destroying the unique_ptr needs the complete Tree type, which the header
// only declares.
SpatialIndex::~SpatialIndex() = default;
// Moving takes the tree pointer along, so the source must be assigned to again before any method
// that reads the tree is called on it.
SpatialIndex::SpatialIndex(SpatialIndex&&) noexcept = default;
SpatialIndex& SpatialIndex::operator=(SpatialIndex&&) noexcept = default;

// Must run after every change of `caches_`. Tree entries carry a cache id rather than a position,
// so when an early chunk grows, only this map changes and the entries of later chunks stay. Chunks
// of 3, 2 and 4 entities start at 0, 3 and 5; entities without a box count as well.
void SpatialIndex::refresh_positions() {
  first_positions_.clear();
  first_positions_.reserve(caches_.size());
  std::uint32_t pos = 0;
  for (const SharedBoxCache& c : caches_) {
    first_positions_[c->cache_id] = pos;
    pos += static_cast<std::uint32_t>(c->index_boxes.size());
  }
}

namespace {

// The caches of the space's chunks in chunk order: those `reuse` gives, the others
// measured in parallel (texts are laid out, block contents walked).
template <class Reuse>
std::vector<SharedBoxCache> chunk_caches(const doc::Drawing& drawing, const doc::EntityStore& space, Reuse&& reuse) {
  const auto& chunks = space.chunks();
  std::vector<SharedBoxCache> caches(chunks.size());
  // Each task writes only its own slot of a vector sized beforehand, which needs no lock and keeps
  // chunk order. `reuse` is called from several threads at once, so it must only read shared
  // state; a null result means the chunk has to be measured.
  tbb::parallel_for(std::size_t{0}, chunks.size(), [&](std::size_t i) {
    caches[i] = reuse(chunks[i]);
    if (!caches[i]) caches[i] = make_chunk_box_cache(drawing, chunks[i]);
  });
  return caches;
}

}  // namespace

// `count` only sizes the reservation; skipped boxes make the real number smaller.
void SpatialIndex::load(std::vector<SharedBoxCache> caches, std::size_t count) {
  caches_ = std::move(caches);
  std::vector<Value> values;
  values.reserve(count);
  for (const SharedBoxCache& c : caches_) append_entries(*c, values);
  tree_->rtree = bgi::rtree<Value, bgi::quadratic<16>>(values.begin(), values.end());  // packed bulk load
  refresh_positions();
}

SpatialIndex SpatialIndex::build(const doc::Drawing& drawing, const doc::EntityStore& space) {
  SpatialIndex index;
  index.load(chunk_caches(drawing, space, [](const doc::SharedChunk&) { return SharedBoxCache{}; }), space.count());
  return index;
}

SpatialIndex SpatialIndex::build_reusing(const doc::Drawing& drawing, const doc::EntityStore& space,
                                         const SpatialIndex& base) {
  std::unordered_map<const doc::EntityChunk*, SharedBoxCache> old;
  old.reserve(base.caches_.size());
  // Chunks are recognised by address and their contents are never compared, so an edited chunk is
  // measured again only if it is a new object.
  for (const SharedBoxCache& c : base.caches_) old.emplace(c->source.get(), c);
  SpatialIndex index;
  index.load(chunk_caches(drawing, space,
                          [&](const doc::SharedChunk& chunk) {
                            // Uses find rather than operator[], which could insert into the map
                            // while other threads read it.
                            auto it = old.find(chunk.get());
                            return it != old.end() ? it->second : SharedBoxCache{};
                          }),
             space.count());
  return index;
}

// Box caches are immutable and stay shared, while the tree is copied entry by entry, so updating
// the copy leaves this index as it was.
SpatialIndex SpatialIndex::clone() const {
  SpatialIndex copy;
  copy.caches_ = caches_;
  copy.first_positions_ = first_positions_;
  copy.tree_->rtree = tree_->rtree;
  return copy;
}

std::size_t SpatialIndex::kept_chunks(const doc::EntityStore& space) const {
  std::unordered_set<const doc::EntityChunk*> have;
  have.reserve(caches_.size());
  for (const SharedBoxCache& c : caches_) have.insert(c->source.get());
  std::size_t kept = 0;
  for (const doc::SharedChunk& chunk : space.chunks()) kept += have.count(chunk.get());
  return kept;
}

std::size_t SpatialIndex::update(const doc::Drawing& drawing, const doc::EntityStore& space) {
  std::unordered_map<const doc::EntityChunk*, SharedBoxCache> old;
  old.reserve(caches_.size());
  for (const SharedBoxCache& c : caches_) old.emplace(c->source.get(), c);
  std::vector<SharedBoxCache> next;
  next.reserve(space.chunks().size());
  std::vector<SharedBoxCache> added;
  for (const doc::SharedChunk& chunk : space.chunks()) {
    if (auto it = old.find(chunk.get()); it != old.end()) {
      next.push_back(it->second);
      old.erase(it);  // kept: whatever stays in `old` is dropped
    } else {
      // Measured one after another here, whereas build_reusing measures new chunks in parallel.
      next.push_back(make_chunk_box_cache(drawing, chunk));
      added.push_back(next.back());
    }
  }
  std::vector<Value> values;
  for (const auto& [chunk, cache] : old) {
    values.clear();
    append_entries(*cache, values);
    // The values are made anew from the old cache, which is why dropped caches must live until
    // this loop is done.
    for (const Value& v : values) tree_->rtree.remove(v);
  }
  for (const SharedBoxCache& cache : added) {
    values.clear();
    append_entries(*cache, values);
    for (const Value& v : values) tree_->rtree.insert(v);
  }
  caches_ = std::move(next);
  refresh_positions();
  // A chunk that merely disappeared is not counted, so 0 does not prove that the index stayed the
  // same.
  return added.size();
}

std::vector<std::uint32_t> SpatialIndex::envelope_positions(const IndexBox& envelope) const {
  std::vector<std::uint32_t> out;
  if (first_positions_.empty()) return out;
  // Boxes that share just an edge or a corner also intersect.
  for (auto it = tree_->rtree.qbegin(bgi::intersects(to_bg(envelope))); it != tree_->rtree.qend(); ++it) {
    auto found = first_positions_.find(static_cast<std::uint32_t>(it->second >> 32));
    if (found == first_positions_.end()) continue;
    // The high half of the id chose the cache, the low half is the local index: local 5 in a cache
    // that starts at 1000 is position 1005.
    out.push_back(found->second + static_cast<std::uint32_t>(it->second & 0xFFFFFFFFu));
  }
  return out;
}

std::vector<std::uint32_t> SpatialIndex::unbounded() const {
  std::vector<std::pair<std::uint32_t, SharedBoxCache>> with_first;
  with_first.reserve(caches_.size());
  // at() throws for a cache without a position, so the map has to be in step with `caches_`.
  for (const SharedBoxCache& c : caches_) with_first.emplace_back(first_positions_.at(c->cache_id), c);
  return unbounded_positions(with_first);
}

std::size_t SpatialIndex::tree_size() const { return tree_->rtree.size(); }

IndexBox SpatialIndex::tree_envelope() const {
  if (tree_->rtree.empty()) return IndexBox::empty_box();
  BgBox b = tree_->rtree.bounds();
  return {b.min_corner().get<0>(), b.min_corner().get<1>(), b.max_corner().get<0>(), b.max_corner().get<1>()};
}

std::optional<std::vector<std::uint32_t>> spatial_query_positions(const SpatialIndex& index, const IndexBox& box,
                                                                  bool with_unbounded) {
  // No value means the box was refused; an empty list means that nothing was hit.
  if (!box.bounded()) return std::nullopt;
  // The pad grows with the distance from the origin, where doubles lie further apart, and with the
  // box size. For 0,0..1000,1000 it is 2e-9 + 2e-6. The last term keeps it above zero for a point
  // at the origin.
  const double pad = (std::fabs(box.min_x) + std::fabs(box.min_y) + std::fabs(box.max_x) + std::fabs(box.max_y)) * 1e-12 +
                     (finite_or_max(box.max_x - box.min_x) + finite_or_max(box.max_y - box.min_y)) * 1e-9 + 1e-300;
  const IndexBox wide{box.min_x - pad, box.min_y - pad, box.max_x + pad, box.max_y + pad};
  std::vector<std::uint32_t> out;
  // Skips the tree search when the widened box misses everything in it.
  const IndexBox all = index.tree_envelope();
  if (index.tree_size() > 0 && all.min_x <= wide.max_x && wide.min_x <= all.max_x && all.min_y <= wide.max_y &&
      wide.min_y <= all.max_y)
    out = index.envelope_positions(wide);
  if (with_unbounded) {
    std::vector<std::uint32_t> more = index.unbounded();
    out.insert(out.end(), more.begin(), more.end());
  }
  // Sorting gives draw order and also brings equal positions together, since unique removes only
  // neighbouring duplicates.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace quodra::engine
