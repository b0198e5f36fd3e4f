// Rebuilding associative hatch loops from their boundary objects after an edit.
#include "engine/cmd/hatch/hatch_follow.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>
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
// A pass checks at most this many new associative hatches; later ones lose their
// association rather than each costing a boundary search.
constexpr std::size_t kMaxNewHatchesChecked = 1000;
// Loops of a changed hatch are matched against its old ones only up to this many pairs.
constexpr std::size_t kMaxLoopPairs = 4'000'000;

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

// The hatch as it was, no longer associative; the report of why is for a change of its
// objects, and a hatch made or changed off its objects loses its association silently.
FollowResult unlinked(const doc::Hatch& hatch, std::optional<std::string> message = std::nullopt) {
  FollowResult out{hatch, std::move(message)};
  out.hatch.associative = false;
  for (doc::HatchLoop& l : out.hatch.loops) l.sources.clear();
  return out;
}

FollowResult lost_association(const doc::Hatch& hatch, doc::Handle handle, LoopRefreshFailure why) {
  return unlinked(hatch, lost_message(handle, why));
}

// Whether the loop's objects, as they are now, still enclose the loop's region. The loop
// may have been flattened when it was found (as finely as the space's boundary search
// flattens) and the rebuild flattens a lone ellipse or spline by its own measure: both
// may stand that far from the curves.
bool loop_fits_sources(const doc::Drawing& d, const doc::HatchLoop& loop, double search_flattening) {
  if (loop.sources.empty()) return false;
  auto rebuilt = refresh_hatch_loop(d, d, loop);
  if (!rebuilt) return false;
  geom::Extents box;
  for (const geom::PolyVertex& v : loop.vertices) box.add(v.p);
  return boundaries_match(loop.vertices, *rebuilt, search_flattening + 1e-3 * (box_size(box) + 1));
}

// What one pass keeps from hatch to hatch: how many new hatches it checked, and the
// flattening of each space it needed.
struct PassState {
  std::size_t new_checked = 0;
  std::unordered_map<const doc::EntityStore*, double> flattening;
};

// Whether a hatch that the command made or changed itself, while its objects stayed,
// may stay associative: each loop it did not keep exactly must still be what its
// objects enclose.
bool changed_hatch_fits(const doc::Drawing& after, doc::Handle handle, const doc::Hatch* old,
                        const doc::Hatch& hatch, PassState& pass) {
  if (!old && ++pass.new_checked > kMaxNewHatchesChecked) return false;
  auto same = [](const doc::HatchLoop& a, const doc::HatchLoop& b) { return a.vertices == b.vertices; };
  if (old) {
    if (std::equal(hatch.loops.begin(), hatch.loops.end(), old->loops.begin(), old->loops.end(), same)) return true;
    if (old->loops.size() * hatch.loops.size() > kMaxLoopPairs) return false;
  }
  const std::optional<doc::Space> space = doc::space_of_entity(after, handle);
  const auto* paper = space ? std::get_if<doc::Space::Paper>(&space->v) : nullptr;
  const doc::EntityStore* store =
      doc::space_entities(after, paper ? std::optional<std::string_view>(paper->layout) : std::nullopt);
  return std::all_of(hatch.loops.begin(), hatch.loops.end(), [&](const doc::HatchLoop& l) {
    if (old ? std::any_of(old->loops.begin(), old->loops.end(), [&](const doc::HatchLoop& o) { return same(o, l); })
            : l.sources.empty())
      return true;
    auto [at, found_now] = pass.flattening.try_emplace(store, 0.0);
    if (found_now && store) at->second = hatch_search_flattening(after, *store);
    return loop_fits_sources(after, l, at->second);
  });
}

std::optional<FollowResult> follow_hatch(const doc::Drawing& before, const doc::Drawing& after,
                                         const doc::SharedEntity& entity, const doc::Hatch& hatch, PassState& pass) {
  const doc::Handle handle = entity->handle;
  const doc::SharedEntity* old_entity = doc::entity_by_handle(before, handle);
  const doc::Hatch* old = old_entity && *old_entity ? (*old_entity)->kind.get_if<doc::Hatch>() : nullptr;
  bool changed = false;
  for (const doc::HatchLoop& loop : hatch.loops)
    for (doc::Handle s : loop.sources) changed = changed || hatch_source_changed(before, after, s);
  if (!changed) {
    // Moved or reshaped alone, or new, the hatch must still lie on its objects; else a
    // later edit of them would pull it back onto them.
    const bool touched = !old_entity || *old_entity != entity;
    if (!touched || changed_hatch_fits(after, handle, old, hatch, pass)) return std::nullopt;
    return unlinked(hatch);
  }

  FollowResult out{hatch, std::nullopt};
  out.hatch.loops.clear();
  for (std::size_t i = 0; i < hatch.loops.size(); ++i) {
    const doc::HatchLoop& loop = hatch.loops[i];
    if (loop.sources.empty()) {
      out.hatch.loops.push_back(doc::clone_hatch_loop(loop));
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
    for (auto& c : entity_boundary_chains(after, *live[i], T, now)) {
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
  PassState pass;
  for (doc::Handle handle : hatches) {
    const doc::SharedEntity* e = doc::entity_by_handle(after, handle);
    const auto* h = e && *e ? (*e)->kind.get_if<doc::Hatch>() : nullptr;
    if (!h || !h->associative || !has_sources(*h)) continue;
    if (auto r = follow_hatch(before, after, *e, *h, pass)) updates.emplace_back(handle, std::move(*r));
  }
  if (updates.empty()) return;
  doc::Drawing& d = doc::drawing_make_mut(doc->drawing);
  for (auto& [handle, r] : updates) {
    (void)doc::edit_entity(d, handle, doc::set_entity_hatch(std::move(r.hatch)));
    if (r.message) session_echo(session, *r.message);
  }
}

}  // namespace quodra::engine
