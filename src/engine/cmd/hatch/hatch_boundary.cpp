// Boundary search from an internal point: pieces, healing, the region and its islands.
#include "engine/cmd/hatch/hatch_boundary.h"

#include <algorithm>
#include <cmath>

#include "doc/drawing_lookup.h"
#include "doc/entity_store.h"
#include "doc/header_vars.h"
#include "engine/cmd/hatch/hatch_create.h"
#include "engine/cmd/hatch/hatch_internal.h"
#include "engine/cmd/hatch/hatch_outline.h"
#include "engine/session/session.h"
#include "geom/bulge.h"
#include "geom/hatch/boundary_graph.h"
#include "geom/hatch/hatch_region.h"
#include "geom/hatch/snap_chain_ends.h"
#include "render/entity_extents.h"

namespace quodra::engine {

namespace {

using geom::Vec2;
using hatch_detail::kMaxFinite;

// Shared by both late failures of the search: no linework to search, and no usable region around
// the point.
CommandError not_found() { return CommandError::message("Valid hatch boundary not found."); }

// A layer name the drawing does not know counts as shown; only a layer that is found can hide its
// objects.
bool shown(const doc::Drawing& d, const doc::Entity& e) {
  if (!e.common.visible || d.hidden_handles.contains(e.handle.value)) return false;
  const doc::Layer* layer = doc::layer_by_name(d, e.common.layer);
  return !layer || (layer->on && !layer->frozen);
}

// A difference of two finite ends that overflows is taken as the largest double.
double span(double lo, double hi) {
  double d = hi - lo;
  if (std::isinf(d) && std::isfinite(lo) && std::isfinite(hi)) return kMaxFinite;
  return d;
}

// Texts and hatches count here although they never bound a region, so they too influence the
// tolerances derived from the box.
geom::Extents shown_box(const doc::Drawing& d, const doc::EntityStore& store) {
  geom::Extents box;
  store.for_each([&](const doc::Entity& e) {
    if (!shown(d, e)) return;
    geom::Extents b = render::entity_extents(d, e);
    if (b.is_empty()) return;
    box.add(b.min);
    box.add(b.max);
  });
  return box;
}

// A size of 200 gives 0.01; the floor keeps the result above zero for an empty space.
double flattening_of_size(double S) { return std::max(S, 1e-9) / 20000; }

// Makes up for the crossing rule, which may go either way for a point on the outline. Distances
// are taken to the vertices, not to the edges between them.
bool near_any_vertex(const std::vector<Vec2>& outline, Vec2 p, double dist) {
  for (Vec2 v : outline)
    if (geom::length(v - p) <= dist) return true;
  return false;
}

// One object can supply several pieces of a loop, so its handle may repeat; std::unique drops only
// neighbours, hence the sort.
void sort_unique(std::vector<doc::Handle>& v) {
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
}

// Kinds that may be open or closed count as open only when they yield no closed loop of their own.
// The island pass relies on this to avoid adding a closed object twice.
bool open_piece_kind(const doc::EntityKind& k) {
  switch (k.tag()) {
    case doc::KindTag::Line: case doc::KindTag::Arc: case doc::KindTag::Ellipse: case doc::KindTag::LwPolyline:
    case doc::KindTag::Polyline3d: case doc::KindTag::Spline: case doc::KindTag::MLine:
      return !closed_loop_of_entity(k).has_value();
    default:
      return false;
  }
}

// All bulges are zero because the points come from flattened pieces: a curve in such a loop is a
// run of chords.
doc::HatchLoop plain_loop(const std::vector<Vec2>& pts, bool outer, std::vector<doc::Handle> sources) {
  doc::HatchLoop loop;
  loop.vertices.reserve(pts.size());
  for (Vec2 p : pts) loop.vertices.push_back(geom::PolyVertex{p, 0.0, 0.0, 0.0});
  loop.outer = outer;
  sort_unique(sources);
  loop.sources = std::move(sources);
  return loop;
}

}  // namespace

double box_size(const geom::Extents& b) {
  if (b.is_empty()) return 0.0;
  // Each side is capped on its own, so two capped sides can still add up to infinity.
  return span(b.min.x, b.max.x) + span(b.min.y, b.max.y);
}

bool crossing_rule_inside(const std::vector<Vec2>& poly, Vec2 p) {
  const std::size_t n = poly.size();
  if (n < 3) return false;
  bool inside = false;
  // j trails i by one, so the first edge tested is the closing one from the last point to the
  // first.
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const Vec2 a = poly[i], b = poly[j];
    // A vertex level with p counts as not above it, so a crossing through a shared vertex is not
    // counted by both edges. Horizontal edges never pass, which keeps the division below from
    // dividing by zero.
    if ((a.y > p.y) != (b.y > p.y)) {
      double x = (p.y - a.y) * (b.x - a.x) / (b.y - a.y) + a.x;
      if (p.x < x) inside = !inside;
    }
  }
  return inside;
}

double shoelace_area(const std::vector<Vec2>& poly) {
  if (poly.size() < 3) return 0.0;
  double sum = 0;
  // Measuring from the first vertex keeps precision for outlines far from the origin. A square of
  // side 4 gives 16 + 16 = 32, halved to 16.
  const Vec2 o = poly[0];
  for (std::size_t k = 1; k + 1 < poly.size(); ++k) {
    Vec2 a = poly[k] - o, b = poly[k + 1] - o;
    sum += a.x * b.y - a.y * b.x;
  }
  return std::abs(sum) / 2;
}

double hatch_search_flattening(const doc::Drawing& drawing, const doc::EntityStore& space) {
  return flattening_of_size(box_size(shown_box(drawing, space)));
}

double hatch_gap_tolerance(const doc::Drawing& drawing) {
  const doc::HeaderValue* v = doc::header_var(drawing.header, "HPGAPTOL");
  if (!v || std::holds_alternative<geom::Vec3>(*v)) return 0.0;
  auto r = doc::header_value_as_real(*v);
  // NaN would pass through std::clamp unchanged, so it is turned away here; an infinite value also
  // becomes 0, not 5000.
  if (!r || !std::isfinite(*r)) return 0.0;
  return std::clamp(*r, 0.0, 5000.0);
}

std::vector<std::vector<Vec2>> entity_boundary_chains(const doc::Drawing& drawing, const doc::Entity& entity,
                                                         double tolerance, const geom::Extents& space_box) {
  auto chains = boundary_outline_chains(drawing, entity, tolerance, true);
  if (entity.kind.is<doc::Ray>() || entity.kind.is<doc::XLine>()) {
    // A box 10 by 10 has size 20 and gives a reach of 80 each way from the midpoint.
    const double reach = 4.0 * std::max(box_size(space_box), 1.0);
    for (auto& c : chains) {
      if (c.size() != 2) continue;
      Vec2 mid = (c[0] + c[1]) * 0.5;
      Vec2 d = c[1] - c[0];
      double len = geom::length(d);
      // Coincident points give a zero direction, so the line shrinks to its midpoint instead of
      // dividing by zero.
      Vec2 u = len > 1e-9 ? d * (1.0 / len) : Vec2{0, 0};
      c = {mid - u * reach, mid + u * reach};
    }
  }
  return chains;
}

namespace {

// The linework of the space worked in, as the boundary searches take it: the pieces of
// every shown object (ends snapped onto nearby linework) with their owners, and the
// tolerances that the size of the space sets.
struct SearchedLinework {
  // Both pointers are borrowed from the slot's drawing and hold only while that drawing stays
  // alive and unchanged.
  const doc::Drawing* drawing = nullptr;
  const doc::EntityStore* store = nullptr;
  std::vector<std::vector<Vec2>> pieces;
  // Runs parallel to pieces: owners[i] is the object that gave pieces[i].
  std::vector<doc::Handle> owners;
  // S is the size of the space, E the distance below which points coincide, D the reach around
  // outline vertices, A the area difference taken as equal, and G the gap tolerance.
  double S = 0, E = 0, D = 0, A = 0, G = 0;
};

// Dereferences the slot's drawing at once, so callers check it first. An unknown layout and a
// space without linework both give nullopt.
std::optional<SearchedLinework> searched_linework(const DocumentSlot& slot, const Session& session) {
  SearchedLinework w;
  w.drawing = slot.drawing.get();
  const doc::Drawing& d = *slot.drawing;
  std::optional<std::string> layout = current_space(session);
  w.store = layout ? doc::space_entities(d, *layout) : &d.model;
  if (!w.store) return std::nullopt;

  const geom::Extents space_box = shown_box(d, *w.store);
  w.S = box_size(space_box);
  const double T = flattening_of_size(w.S);
  // For S = 200: T = 0.01, E = 2e-7, D = 2e-6 and A = 0.001. A stays at 0.001 until S passes 1000.
  w.E = std::max(w.S * 1e-9, 1e-9);
  w.D = 10 * w.E;
  w.A = 1000 * std::max(w.S * 1e-9, 1e-6);

  w.store->for_each([&](const doc::Entity& e) {
    if (!shown(d, e)) return;
    switch (e.kind.tag()) {
      case doc::KindTag::Text: case doc::KindTag::MText: case doc::KindTag::Dimension: case doc::KindTag::Hatch:
        return;
      default:
        break;
    }
    for (auto& c : entity_boundary_chains(d, e, T, space_box)) {
      w.pieces.push_back(std::move(c));
      w.owners.push_back(e.handle);
    }
  });
  if (w.pieces.empty()) return std::nullopt;
  // Snapping waits until all pieces are gathered, since an end may snap onto any other object's
  // linework. The result must keep the order of the pieces, because owners is indexed alongside
  // it.
  w.pieces = geom::snap_chain_ends(w.pieces, T, w.E);
  w.G = hatch_gap_tolerance(d);
  return w;
}

}  // namespace

HatchBoundaryGaps hatch_boundary_gaps(const Session& session, geom::Vec2 point) {
  HatchBoundaryGaps gaps;
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return gaps;
  std::optional<SearchedLinework> w = searched_linework(*slot, session);
  if (!w) return gaps;
  // Set before the graph is built, so the size is reported even when the graph fails.
  gaps.space_size = w->S;
  std::optional<geom::BoundaryGraph> graph = geom::build_boundary_graph(w->pieces, w->E, w->G);
  if (!graph) return gaps;
  // Connected pieces by a walk over the neighbour lists; a piece counts when its box
  // holds the point.
  const std::size_t n = graph->vertices.size();
  // The value n marks a vertex not yet visited, as no vertex has that index.
  std::vector<std::size_t> piece(n, n);
  for (std::size_t start = 0; start < n; ++start) {
    if (piece[start] != n) continue;
    std::vector<std::size_t> stack{start}, members;
    piece[start] = start;
    geom::Extents box;
    while (!stack.empty()) {
      const std::size_t v = stack.back();
      stack.pop_back();
      members.push_back(v);
      box.add(graph->vertices[v]);
      // Neighbours are marked when pushed, not when popped, so no vertex enters the stack twice.
      for (std::size_t u : graph->adjacency[v])
        if (piece[u] == n) piece[u] = start, stack.push_back(u);
    }
    if (point.x < box.min.x || point.x > box.max.x || point.y < box.min.y || point.y > box.max.y) continue;
    // A vertex with a single neighbour is a free end.
    for (std::size_t v : members)
      if (graph->adjacency[v].size() == 1) gaps.ends.push_back(graph->vertices[v]);
  }
  // Sorting comes before the cut to 64, so the ends dropped are the farthest.
  std::sort(gaps.ends.begin(), gaps.ends.end(),
            [&](Vec2 a, Vec2 b) { return geom::length(a - point) < geom::length(b - point); });
  if (gaps.ends.size() > 64) gaps.ends.resize(64);
  return gaps;
}

std::expected<std::vector<doc::HatchLoop>, CommandError> hatch_boundaries_at_point(const Session& session,
                                                                                   geom::Vec2 point) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  std::optional<SearchedLinework> w = searched_linework(*slot, session);
  if (!w) return std::unexpected(not_found());
  const doc::Drawing& d = *w->drawing;
  const doc::EntityStore* store = w->store;
  const std::vector<std::vector<Vec2>>& pieces = w->pieces;
  const std::vector<doc::Handle>& owners = w->owners;
  const double E = w->E, D = w->D, A = w->A, G = w->G;

  auto region = geom::hatch_region_at_point(pieces, point, E, G);
  if (!region || region->outer.size() < 3) return std::unexpected(not_found());

  // The region names its sources by piece index; this turns them into object handles and drops
  // indexes beyond the owners.
  auto handles_of = [&](const std::vector<std::size_t>& idx) {
    std::vector<doc::Handle> out;
    for (std::size_t i : idx)
      if (i < owners.size()) out.push_back(owners[i]);
    return out;
  };
  std::vector<doc::HatchLoop> loops;
  loops.push_back(plain_loop(region->outer, true, handles_of(region->outer_sources)));

  // The box of the outer loop lets the pass below reject most outside objects before flattening
  // them.
  geom::Extents B;
  for (Vec2 p : region->outer) B.add(p);
  const double outer_area = shoelace_area(region->outer);

  store->for_each([&](const doc::Entity& e) {
    if (!shown(d, e)) return;
    geom::Extents b = render::entity_extents(d, e);
    if (b.is_empty() || b.min.x < B.min.x || b.min.y < B.min.y || b.max.x > B.max.x || b.max.y > B.max.y) return;
    auto own = closed_loop_of_entity(e.kind);
    if (!own) return;
    double w = span(b.min.x, b.max.x);
    // Flattens to a thousandth of the object's width, but no finer than E: a circle 20 wide gets
    // 0.02. The flat copy serves the tests only; the loop stored keeps the object's own bulges.
    double tol = std::max(E, std::isinf(w) ? kMaxFinite * 0.001 : 0.001 * w);
    std::vector<Vec2> flat = geom::polyline_to_points(geom::BulgePolyline{*own, true}, tol);
    // The object that is the outer boundary itself has its area: rejected before the
    // containment test, which costs its points times the outline's.
    if (std::abs(shoelace_area(flat) - outer_area) < A) return;
    // One point outside rejects the object. D is infinite when S is, and would then accept every
    // point, hence the isfinite checks.
    for (Vec2 p : flat) {
      bool ok = region->outer.size() >= 3
                    ? crossing_rule_inside(region->outer, p) || (std::isfinite(D) && near_any_vertex(region->outer, p, D))
                    : std::isfinite(D) && near_any_vertex(region->outer, p, D);
      if (!ok) return;
    }
    // An object that encloses the picked point cannot be an island of the region around that
    // point.
    if (flat.size() >= 3 && crossing_rule_inside(flat, point)) return;
    loops.push_back(doc::HatchLoop{std::move(*own), false, {e.handle}});
  });

  // Islands traced from the linework are kept only if every source is an open piece; those of
  // single closed objects were handled above with their true curves.
  for (const geom::HatchIsland& hole : region->islands) {
    bool usable = !hole.sources.empty();
    for (std::size_t i : hole.sources) {
      if (i >= owners.size()) {
        usable = false;
        break;
      }
      const doc::SharedEntity* src = doc::entity_by_handle(d, owners[i]);
      if (!src || !open_piece_kind((*src)->kind)) {
        usable = false;
        break;
      }
    }
    if (usable) loops.push_back(plain_loop(hole.points, false, handles_of(hole.sources)));
  }
  return loops;
}

}  // namespace quodra::engine
