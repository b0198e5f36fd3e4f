// Building and caching block pick boxes; the window and disjointness tests their
// callers use.
#include "render/near/block_geometry.h"

#include <cmath>
#include <limits>
#include <unordered_map>

#include "doc/drawing_lookup.h"
#include "doc/extents/extents.h"
#include "render/near/block_margins.h"

namespace quodra::render {

namespace {

using geom::Extents;
using geom::Vec2;

// Content deeper than this expands no further references: a reference met in content at
// depth 16 or deeper is not expanded (depth counts from a top-level reference's contents,
// which are at depth 1).
constexpr std::uint64_t kLastDepth = 15;

using PadMemo = std::unordered_map<BlockDepthKey, double, BlockDepthKeyHash>;
using UnboundedMemo = std::unordered_map<BlockDepthKey, bool, BlockDepthKeyHash>;

// Checks only for infinities and NaN, not for emptiness, which is why the callers here also ask
// is_empty().
bool box_finite(const Extents& b) {
  return std::isfinite(b.min.x) && std::isfinite(b.min.y) && std::isfinite(b.max.x) && std::isfinite(b.max.y);
}

Extents grown(Extents b, double by) {
  b.min = {b.min.x - by, b.min.y - by};
  b.max = {b.max.x + by, b.max.y + by};
  return b;
}

// One of these kinds anywhere in a block's expanded content leaves that block's geometry
// incomplete, so insert_outside_window never passes over a reference to it.
bool unbounded_kind(const doc::Entity& e) {
  return e.kind.is<doc::Ray>() || e.kind.is<doc::XLine>() || e.kind.is<doc::Leader>() || e.kind.is<doc::MLeader>() ||
         e.kind.is<doc::Tolerance>();
}

// The block a reference or a dimension expands, with the factor its content's point
// markers are scaled by; none for other kinds and missing blocks.
doc::SharedBlock expanded_block(const doc::Drawing& d, const doc::Entity& e, double* factor) {
  if (const auto* ins = e.kind.get_if<doc::Insert>()) {
    // The root of the summed squares is at least as large as the stretch in any direction,
    // whatever the rotation: scales 3 and 4 give 5.
    if (factor) *factor = std::sqrt(ins->scale.x * ins->scale.x + ins->scale.y * ins->scale.y);
    return doc::block_by_name(d, ins->block);
  }
  if (const auto* dim = e.kind.get_if<doc::Dimension>(); dim && dim->block) {
    if (factor) *factor = 1.0;
    return doc::block_by_name(d, *dim->block);
  }
  return nullptr;
}

// Returns the marker padding in the coordinates that hold `e`: the largest padding among its
// block's members, times the reference's factor at each level. The memo's key holds neither
// drawing nor marker size, so one memo serves one drawing and one marker size.
double point_pad(const doc::Drawing& d, const doc::Entity& e, std::uint64_t depth, double marker, PadMemo& memo) {
  if (e.kind.is<doc::Point>()) return marker;
  double factor = 0;
  const doc::SharedBlock block = expanded_block(d, e, &factor);
  // Ends the recursion, also for a block that refers to itself, since each level raises the depth.
  if (!block || depth > kLastDepth) return 0;
  const BlockDepthKey key{block.get(), depth + 1};
  double p = 0;
  if (auto it = memo.find(key); it != memo.end()) {
    p = it->second;
  } else {
    // The memo keeps the padding before scaling, so references with different scales to the same
    // block can share it.
    block->entities.for_each([&](const doc::Entity& inner) { p = max_margin(p, point_pad(d, inner, depth + 1, marker, memo)); });
    memo.emplace(key, p);
  }
  // An infinite factor times zero would be NaN, so a block without points returns a plain 0.
  return p == 0 ? 0 : factor * p;
}

// Looks only at what `e` expands to, never at `e` itself; entity_near_box tests the entity's own
// kind first.
bool has_unbounded_content(const doc::Drawing& d, const doc::Entity& e, std::uint64_t depth, UnboundedMemo& memo) {
  if (depth > kLastDepth) return false;
  const doc::SharedBlock block = expanded_block(d, e, nullptr);
  if (!block) return false;
  const BlockDepthKey key{block.get(), depth + 1};
  if (auto it = memo.find(key); it != memo.end()) return it->second;
  bool found = false;
  block->entities.for_each([&](const doc::Entity& inner) {
    // The walk goes on after a hit, so the remaining members are passed over here.
    if (found) return;
    // Members lie one level below `e`. With `e` at depth 15 they are at 16, where a dimension
    // counts as unbounded even if its block exists, while a plain reference there merely ends the
    // search.
    if (unbounded_kind(inner)) {
      found = true;
    } else if (const auto* dim = inner.kind.get_if<doc::Dimension>();
               dim && (depth + 1 > kLastDepth || !dim->block || !doc::block_by_name(d, *dim->block))) {
      found = true;
    } else {
      found = has_unbounded_content(d, inner, depth + 1, memo);
    }
  });
  memo.emplace(key, found);
  return found;
}

// The working state of one block_geometry_cached call. The memos are shared by all members of the
// block, and `margins` must come from the same definition and depth, because its entries are
// matched to entities by position.
struct Build {
  const doc::Drawing& d;
  std::uint64_t depth;
  double marker;
  const BlockTextMargins& margins;
  doc::BlockExtentsCache& scratch;
  PadMemo pads;
  UnboundedMemo unbounded;
  BlockNearGeometry& out;

  // The empty box still takes the entity's place in `boxes`, so positions keep matching the entity
  // order.
  Extents fail() {
    out.incomplete = true;
    return {};
  }

  Extents entity_near_box(const doc::Entity& e, std::size_t i) {
    Extents box = doc::entity_extents_at_scale(d, e, depth, false, scratch);
    if (marker > 0) {
      const double pad = point_pad(d, e, depth, marker, pads);
      // An empty box is left empty, so that the text's own box can take its place further down.
      if (!box.is_empty()) box = grown(box, pad);
    }
    if (i < margins.entries.size()) {
      const TextReach& r = margins.entries[i];
      // An infinite or NaN margin means the text cannot be bounded from the extents.
      if (!std::isfinite(r.margin)) return fail();
      if (!box.is_empty()) box = grown(box, r.margin);
      if (!r.box.is_empty()) box = !box.is_empty() ? geom::extents_union(box, r.box) : r.box;
    }
    // These tests overrule a box already found: extents alone do not prove that everything drawn
    // lies inside.
    if (unbounded_kind(e)) return fail();
    if (const auto* dim = e.kind.get_if<doc::Dimension>();
        dim && (depth > kLastDepth || !dim->block || !doc::block_by_name(d, *dim->block)))
      return fail();
    if (has_unbounded_content(d, e, depth, unbounded)) return fail();
    // Missing extents count as unknown, not as nothing to draw, so a single such member makes the
    // whole block incomplete.
    if (box.is_empty() || !box_finite(box)) return fail();
    out.extents = geom::extents_union(out.extents, box);
    return box;
  }
};

}  // namespace

std::shared_ptr<const BlockNearGeometry> block_geometry_cached(NearContext& ctx, const doc::Drawing& d,
                                                               const doc::BlockDefinition& def, std::uint64_t depth) {
  const BlockDepthKey key{&def, depth};
  const bool known = ctx.known_blocks.contains(&def);
  if (known) {
    // The lock ends with this scope and is not held while building. Two threads may therefore
    // build the same block at once.
    std::lock_guard lock(ctx.geometry_mu);
    if (auto it = ctx.geometry_cache.find(key); it != ctx.geometry_cache.end()) return it->second;
  }
  doc::BlockExtentsCache scratch;
  BlockMarginsTable table;
  const std::shared_ptr<const BlockTextMargins> margins = block_text_margins(d, def, depth, scratch, ctx, table);
  auto built = std::make_shared<BlockNearGeometry>();
  built->boxes.reserve(def.entities.count());
  Build b{d, depth, point_marker_size(d), *margins, scratch, {}, {}, *built};
  std::size_t i = 0;
  // The running index pairs each entity with its margin record, so both walks must meet the
  // entities in the same order.
  def.entities.for_each([&](const doc::Entity& e) { built->boxes.push_back(b.entity_near_box(e, i++)); });
  if (!known) return built;
  std::lock_guard lock(ctx.geometry_mu);
  // If another thread stored its result first, that one is returned and this one dropped, so
  // callers share one object per key.
  return ctx.geometry_cache.try_emplace(key, std::move(built)).first->second;
}

std::optional<Extents> window_in_block_space(const Extents& w, const geom::Affine2& t) {
  if (w.is_empty() || !box_finite(w)) return std::nullopt;
  const double det = t.a * t.d - t.b * t.c;
  // Written as a negated comparison so that a NaN determinant is refused too.
  if (!(std::fabs(det) >= 1e-300) || !std::isfinite(det)) return std::nullopt;
  Extents out;
  // All four corners are taken back through the inverse, since a turn can make any of them an
  // extreme. With scale 2 and offset (10, 0), corner (12, 0) becomes (2·2 − 0)/4 = 1 in x.
  for (Vec2 p : {w.min, Vec2{w.max.x, w.min.y}, w.max, Vec2{w.min.x, w.max.y}}) {
    const double x = p.x - t.e, y = p.y - t.f;
    const Vec2 q{(t.d * x - t.c * y) / det, (-t.b * x + t.a * y) / det};
    if (!std::isfinite(q.x) || !std::isfinite(q.y)) return std::nullopt;
    out.add(q);
  }
  constexpr double kLargest = std::numeric_limits<double>::max();
  double wd = out.max.x - out.min.x, ht = out.max.y - out.min.y;
  if (std::isinf(wd)) wd = kLargest;
  if (std::isinf(ht)) ht = kLargest;
  // Grows with the coordinates and with the size. The window (1, 2) to (3, 4) under the identity
  // gets 10·1e-12 + 4·1e-9, about 4e-9; the last term keeps it above zero.
  const double tol = (std::fabs(out.min.x) + std::fabs(out.min.y) + std::fabs(out.max.x) + std::fabs(out.max.y)) * 1e-12 +
                     (wd + ht) * 1e-9 + 1e-300;
  out.min = {out.min.x - tol, out.min.y - tol};
  out.max = {out.max.x + tol, out.max.y + tol};
  if (out.is_empty() || !box_finite(out)) return std::nullopt;
  return out;
}

bool boxes_disjoint(const Extents& a, const Extents& b) {
  // False is the cautious answer: insert_outside_window takes true as leave to skip the reference.
  if (a.is_empty() || b.is_empty() || !box_finite(a) || !box_finite(b)) return false;
  return a.min.x > b.max.x || a.min.y > b.max.y || a.max.y < b.min.y || a.max.x < b.min.x;
}

// Every doubt returns false, which means the reference has to be drawn or tested in full.
bool insert_outside_window(NearContext& ctx, const doc::Drawing& d, const doc::Entity& e, const Extents& window) {
  const auto* ins = e.kind.get_if<doc::Insert>();
  if (!ins) return false;
  const doc::SharedBlock block = doc::block_by_name(d, ins->block);
  if (!block) return false;
  const std::shared_ptr<const BlockNearGeometry> g = block_geometry_cached(ctx, d, *block, 1);
  if (g->incomplete || g->boxes.size() != block->entities.count()) return false;
  const Extents ext = doc::entity_extents(d, e);
  if (ext.is_empty()) return false;
  double pad = insert_extents_margin(ctx, d, e, ext);
  if (!std::isfinite(pad)) return false;
  if (const double marker = point_marker_size(d); marker > 0) {
    PadMemo memo;
    // The reference itself stands at depth 0, so its contents are looked up at depth 1, and its
    // own scale factor is already in the result.
    const double p = point_pad(d, e, 0, marker, memo);
    if (!std::isfinite(p)) return false;
    pad += p;
  }
  return boxes_disjoint(grown(ext, pad), window);
}

}  // namespace quodra::render
