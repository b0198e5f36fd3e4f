// Rebuilding associative hatch loops from their boundary objects after an edit.
#include "engine/cmd/hatch/hatch_follow.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "doc/drawing_lookup.h"
#include "doc/entity_edits.h"
#include "engine/cmd/hatch/hatch_boundary.h"
#include "engine/cmd/hatch/hatch_create.h"
#include "engine/cmd/hatch/hatch_loop_edit.h"
#include "engine/session/associative_update.h"
#include "engine/session/session.h"
#include "geom/bulge.h"
#include "geom/hatch/hatch_region.h"
#include "geom/hatch/selection_outline.h"
#include "geom/hatch/snap_chain_ends.h"
#include "render/entity_extents.h"

namespace quodra::engine {

namespace {

using geom::Vec2;

// A rebuild looks at no more objects than this, whatever the loop lists.
constexpr std::size_t kMaxLoopSources = 4096;

// The loop's objects still in the drawing, hatches left out, in the loop's order.
std::vector<doc::SharedEntity> live_sources(const doc::Drawing& d, const std::vector<doc::Handle>& sources) {
  std::vector<doc::SharedEntity> out;
  for (doc::Handle h : sources) {
    if (out.size() == kMaxLoopSources) break;
    const doc::SharedEntity* e = doc::entity_by_handle(d, h);
    if (e && *e && !(*e)->kind.is<doc::Hatch>()) out.push_back(*e);
  }
  return out;
}

void add_extents(geom::Extents& box, const doc::Drawing& d, const doc::Entity& e) {
  const geom::Extents b = render::entity_extents(d, e);
  if (b.is_empty()) return;
  box.add(b.min);
  box.add(b.max);
}

double width(const geom::Extents& b) { return b.max.x - b.min.x; }
double height(const geom::Extents& b) { return b.max.y - b.min.y; }

// A coordinate carried from its place in the old range to the same place in the new one;
// a range without size (or a new one too large to measure) only shifts it.
double carried(double v, double old_min, double old_size, double new_min, double new_size) {
  if (std::abs(old_size) > 1e-12 && std::isfinite(new_size)) return new_min + (v - old_min) / old_size * new_size;
  return v + (new_min - old_min);
}

std::vector<geom::PolyVertex> plain_vertices(const std::vector<Vec2>& points) {
  std::vector<geom::PolyVertex> out;
  out.reserve(points.size());
  for (Vec2 p : points) out.push_back(geom::PolyVertex{p, 0.0, 0.0, 0.0});
  return out;
}

std::string lost_message(doc::Handle hatch, LoopRefreshFailure why) {
  return fmt::format("Hatch {}: its boundary {}; the hatch is no longer associative.", doc::handle_hex(hatch),
                     why == LoopRefreshFailure::Erased ? "was erased" : "no longer encloses an area");
}

bool has_sources(const doc::Hatch& h) {
  return std::any_of(h.loops.begin(), h.loops.end(), [](const doc::HatchLoop& l) { return !l.sources.empty(); });
}

// The hatch as it should be now, with a message when it stopped being associative;
// none when it needs no change.
struct FollowResult {
  doc::Hatch hatch;
  std::optional<std::string> message;
};

// The hatch as it was, no longer associative, with the report of why.
FollowResult lost_association(const doc::Hatch& hatch, doc::Handle handle, LoopRefreshFailure why) {
  FollowResult lost{hatch, lost_message(handle, why)};
  lost.hatch.associative = false;
  for (doc::HatchLoop& l : lost.hatch.loops) l.sources.clear();
  return lost;
}

std::optional<FollowResult> follow_hatch(const doc::Drawing& before, const doc::Drawing& after, doc::Handle handle,
                                         const doc::Hatch& hatch) {
  bool changed = false;
  for (const doc::HatchLoop& loop : hatch.loops)
    for (doc::Handle s : loop.sources) changed = changed || hatch_source_changed(before, after, s);
  if (!changed) return std::nullopt;

  const doc::SharedEntity* old_entity = doc::entity_by_handle(before, handle);
  const doc::Hatch* old = old_entity && *old_entity ? (*old_entity)->kind.get_if<doc::Hatch>() : nullptr;
  FollowResult out{hatch, std::nullopt};
  out.hatch.loops.clear();
  for (std::size_t i = 0; i < hatch.loops.size(); ++i) {
    const doc::HatchLoop& loop = hatch.loops[i];
    if (loop.sources.empty()) {
      out.hatch.loops.push_back(loop);
      continue;
    }
    // The inside point is taken from the loop as it was against the old objects: when
    // the command moved the hatch too, its loop is already at the new place.
    const bool same_loop = old && old->loops.size() == hatch.loops.size() && old->loops[i].sources == loop.sources;
    auto rebuilt = refresh_hatch_loop(old ? before : after, after, same_loop ? old->loops[i] : loop);
    if (!rebuilt) {
      if (rebuilt.error() == LoopRefreshFailure::Erased && !loop.outer) continue;  // the island is gone
      return lost_association(hatch, handle, rebuilt.error());
    }
    doc::HatchLoop next = loop;
    next.sources.clear();
    for (const doc::SharedEntity& e : live_sources(after, loop.sources)) next.sources.push_back(e->handle);
    // A boundary that still encloses the same region keeps its exact curves.
    if (!boundaries_match(loop.vertices, *rebuilt)) {
      next.vertices = std::move(*rebuilt);
      next.edges.clear();
    }
    out.hatch.loops.push_back(std::move(next));
  }
  // A hatch is never left without a loop, even one made of islands only.
  if (out.hatch.loops.empty()) return lost_association(hatch, handle, LoopRefreshFailure::Erased);
  if (out.hatch == hatch) return std::nullopt;
  return out;
}

}  // namespace

std::vector<Vec2> closed_loop_points(std::span<const geom::PolyVertex> vertices, double tolerance) {
  return geom::polyline_to_points(geom::BulgePolyline{{vertices.begin(), vertices.end()}, true}, tolerance);
}

std::expected<std::vector<geom::PolyVertex>, LoopRefreshFailure> refresh_hatch_loop(const doc::Drawing& before,
                                                                                     const doc::Drawing& after,
                                                                                     const doc::HatchLoop& loop) {
  const std::vector<doc::SharedEntity> live = live_sources(after, loop.sources);
  if (live.empty()) return std::unexpected(LoopRefreshFailure::Erased);
  if (live.size() == 1)
    if (auto own = closed_loop_of_entity(live.front()->kind)) return std::move(*own);

  geom::Extents now;
  for (const doc::SharedEntity& e : live) add_extents(now, after, *e);
  if (now.is_empty()) return std::unexpected(LoopRefreshFailure::NoArea);
  const double S = box_size(now);
  const double T = std::max(S, 1e-9) / 20000;
  const double E = std::max(S * 1e-9, 1e-9);
  std::vector<std::vector<Vec2>> pieces;
  std::vector<std::size_t> owner;  // the live source each piece comes from
  for (std::size_t i = 0; i < live.size(); ++i)
    for (auto& c : boundary_pieces_of_entity(after, *live[i], T, now)) {
      pieces.push_back(std::move(c));
      owner.push_back(i);
    }
  pieces = geom::snap_chain_ends(pieces, T, E);
  const double G = hatch_gap_tolerance(after);

  std::optional<std::vector<Vec2>> outline;
  if (loop.outer) {
    geom::Extents was;
    for (const doc::SharedEntity& e : live)
      if (const doc::SharedEntity* o = doc::entity_by_handle(before, e->handle); o && *o) add_extents(was, before, **o);
    if (was.is_empty()) was = now;
    const double flat = std::max(box_size(was), 1e-9) / 20000;
    if (std::optional<Vec2> seed = geom::polygon_interior_point(closed_loop_points(loop.vertices, flat))) {
      const Vec2 at{carried(seed->x, was.min.x, width(was), now.min.x, width(now)),
                    carried(seed->y, was.min.y, height(was), now.min.y, height(now))};
      outline = geom::boundary_at_point(pieces, at, E, G);
    }
  }
  if (!outline) {
    // The outside of the linework stands for the loop only when every object of the loop
    // that has a curve takes part in it: once some no longer close with the rest, what
    // is left may be another region entirely (a closed object the loop shared an edge
    // with), and taking it would pile this hatch onto that one.
    auto whole = geom::selection_outline(pieces, E, G);
    if (!whole) return std::unexpected(LoopRefreshFailure::NoArea);
    std::vector<char> left_out(live.size(), 0);
    for (std::size_t o : owner) left_out[o] = 1;
    for (std::size_t c : whole->sources)
      if (c < owner.size()) left_out[owner[c]] = 0;
    if (std::find(left_out.begin(), left_out.end(), 1) != left_out.end())
      return std::unexpected(LoopRefreshFailure::NoArea);
    outline = std::move(whole->points);
  }
  return plain_vertices(*outline);
}

void update_associative_hatches(Session& session, const doc::Drawing& before, std::span<const doc::Handle> hatches) {
  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return;
  const doc::Drawing& after = *doc->drawing;
  std::vector<std::pair<doc::Handle, FollowResult>> updates;
  for (doc::Handle handle : hatches) {
    const doc::SharedEntity* e = doc::entity_by_handle(after, handle);
    const auto* h = e && *e ? (*e)->kind.get_if<doc::Hatch>() : nullptr;
    if (!h || !h->associative || !has_sources(*h)) continue;
    if (auto r = follow_hatch(before, after, handle, *h)) updates.emplace_back(handle, std::move(*r));
  }
  if (updates.empty()) return;
  doc::Drawing& d = doc::drawing_make_mut(doc->drawing);
  for (auto& [handle, r] : updates) {
    (void)doc::set_entity_geometry(d, handle, doc::EntityKind(std::move(r.hatch)));
    if (r.message) session_echo(session, *r.message);
  }
}

}  // namespace quodra::engine
