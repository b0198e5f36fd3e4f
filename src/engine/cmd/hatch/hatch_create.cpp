// Hatch creation: closed loops of objects, duplicate loops, hatch geometry, adding.
#include "engine/cmd/hatch/hatch_create.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <tuple>

#include "doc/drawing_lookup.h"
#include "doc/entity_store.h"
#include "engine/cmd/hatch/hatch_edit_call.h"
#include "engine/cmd/hatch/hatch_internal.h"
#include "engine/cmd/hatch/hatch_outline.h"
#include "engine/cmd/hatch/hatch_patterns.h"
#include "engine/session/current_properties.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

using geom::PolyVertex;
using geom::Vec2;

constexpr double kLoopTol = 1e-6;

bool near(Vec2 a, Vec2 b) { return geom::length(a - b) <= kLoopTol; }

constexpr std::int64_t kCellMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kCellMin = std::numeric_limits<std::int64_t>::min();

// The 0.001 cell of a coordinate, saturated at the integer limits (NaN gives 0).
std::int64_t cell_of(double v) {
  // Two corners within tolerance can still get different cells: 0.0019999 falls in cell 1 and
  // 0.0020001 in cell 2.
  const double f = std::floor(v / 0.001);
  if (std::isnan(f)) return 0;
  // The bound lies just under the largest 64-bit value, about 9.22e18. Converting a larger double
  // to an integer would be undefined behaviour, so such values are caught before the cast.
  if (f >= 9.2e18) return kCellMax;
  if (f <= -9.2e18) return kCellMin;
  return static_cast<std::int64_t>(f);
}

// Signed overflow is undefined, so a step past a limit stays where it is. Testing for the exact
// limit is enough because the steps are only -1, 0 and 1. At a limit the walk meets the same cell
// more than once, which does not change what the searches below find.
std::int64_t saturating_add(std::int64_t a, int d) {
  if (d > 0 && a == kCellMax) return a;
  if (d < 0 && a == kCellMin) return a;
  return a + d;
}

// Loops can only be equal when they have the same vertex count and nearly the same
// lower-left corner: the count and the corner's grid cell. Equal loops whose corners
// straddle a cell border land in neighbouring cells, so searches look at all nine.
// Calls visit(index) for the indices below `known` in those cells, in a fixed order,
// until it returns true.
template <class Visit>
void walk_nearby(const LoopGrid& grid, const LoopCellKey& key, std::size_t known, Visit visit) {
  // The count stays fixed and only the cell moves. Hits come in cell order, not index order, so
  // the first match need not have the lowest index.
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy) {
      const auto cell = grid.find({key.count, saturating_add(key.cell_x, dx), saturating_add(key.cell_y, dy)});
      if (cell == grid.end()) continue;
      for (std::size_t i : cell->second)
        if (i < known && visit(i)) return;
    }
}

PolyVertex plain(Vec2 p) { return PolyVertex{p, 0.0, 0.0, 0.0}; }

}  // namespace

// An empty optional means the object has no closed outline. Callers test only for that, not for
// the number of vertices.
std::optional<std::vector<PolyVertex>> closed_loop_of_entity(const doc::EntityKind& geometry) {
  if (const auto* c = geometry.get_if<doc::Circle>()) {
    Vec2 ctr = c->center.xy();
    // Two vertices describe the whole circle, since a bulge of 1 is a half turn (the tangent of a
    // quarter of 180 degrees). Centre (5,0) with radius 2 gives (3,0) and (7,0), each starting one
    // half.
    return std::vector<PolyVertex>{{{ctr.x - c->radius, ctr.y}, 1.0, 0.0, 0.0},
                                   {{ctr.x + c->radius, ctr.y}, 1.0, 0.0, 0.0}};
  }
  if (const auto* e = geometry.get_if<doc::Ellipse>()) {
    // The sweep is reduced to one turn before it is judged. From 0 to a full turn it becomes 0,
    // which counts as full, as do equal start and end angles; from 0 to half a turn it stays at
    // about 3.14 and is refused. The second test accepts a sweep that rounding left just short of
    // a turn. A sweep that is not finite also counts as full.
    double d = e->end - e->start;
    bool full = true;
    if (std::isfinite(d)) {
      d = std::fmod(d, geom::kTau);
      if (d < 0) d += geom::kTau;
      full = d <= 1e-14 || std::abs(d - geom::kTau) <= 1e-9;
    }
    if (!full) return std::nullopt;
    std::vector<Vec2> pts = hatch_ellipse_points(*e, 0.001 * geom::length(e->major.xy()));
    // A loop closes by itself from its last vertex to its first, so a final point repeating the
    // start would only add an edge of no length.
    if (!pts.empty()) pts.pop_back();
    std::vector<PolyVertex> out;
    out.reserve(pts.size());
    for (Vec2 p : pts) out.push_back(plain(p));
    return out;
  }
  if (const auto* p = geometry.get_if<doc::LwPolyline>()) {
    // The size test keeps front and back off an empty list and stops a single vertex from meeting
    // itself. The vertices are returned as stored, bulges and widths included.
    bool ends_meet = p->vertices.size() >= 2 && geom::length(p->vertices.front().p - p->vertices.back().p) <= 1e-9;
    if (p->closed || ends_meet) return p->vertices;
    return std::nullopt;
  }
  if (const auto* s = geometry.get_if<geom::Spline>()) {
    if (!s->closed) return std::nullopt;
    std::vector<PolyVertex> out;
    for (Vec2 q : hatch_spline_points(*s, 0.001)) out.push_back(plain(q));
    return out;
  }
  return std::nullopt;
}

bool is_closed_loop_object(const doc::Drawing& drawing, doc::Handle handle) {
  const doc::SharedEntity* e = doc::entity_by_handle(drawing, handle);
  return e && closed_loop_of_entity((*e)->kind).has_value();
}

std::expected<HatchGroup, CommandError> loops_from_handles(const Session& session, std::span<const doc::Handle> handles) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  HatchGroup loops;
  for (doc::Handle h : handles) {
    const doc::SharedEntity* e = doc::entity_by_handle(*slot->drawing, h);
    // Handles that match nothing and objects without a closed outline are passed over; it is an
    // error only when no loop remains at the end.
    if (!e) continue;
    auto loop = closed_loop_of_entity((*e)->kind);
    if (!loop) continue;
    // The outer flag goes to the first loop kept, not to the first handle: a line followed by two
    // circles makes the first circle outer. The handle is stored as the loop's source, which an
    // associative hatch keeps.
    loops.push_back(doc::HatchLoop{std::move(*loop), loops.empty(), {h}});
  }
  if (loops.empty()) return std::unexpected(CommandError::message("No closed boundary objects selected."));
  return loops;
}

// The fields are mixed in one after another, so swapping the x and y cells generally gives another
// hash. Collisions cost only time, because the map still compares whole keys.
std::size_t LoopCellKeyHash::operator()(const LoopCellKey& k) const noexcept {
  const std::hash<std::int64_t> h;
  std::size_t seed = h(k.count);
  for (std::int64_t v : {k.cell_x, k.cell_y}) seed ^= h(v) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  return seed;
}

// The lowest corner does not depend on the start vertex or the direction, so equal loops get the
// same or a neighbouring key however they are read. For four vertices with lowest x 0.0005 and
// lowest y 2.0005 the key is (4, 0, 2000). fmin passes over coordinates that are not numbers.
LoopCellKey loop_key(std::span<const PolyVertex> v) {
  if (v.empty()) return {0, kCellMax, kCellMax};
  double mx = std::numeric_limits<double>::infinity(), my = mx;
  for (const PolyVertex& p : v) {
    mx = std::fmin(mx, p.p.x);
    my = std::fmin(my, p.p.y);
  }
  return {static_cast<std::int64_t>(v.size()), cell_of(mx), cell_of(my)};
}

std::size_t lowest_equal_loop_nearby(const LoopGrid& grid, std::span<const FoundLoop> known,
                                     std::span<const PolyVertex> loop, const LoopCellKey& key, std::size_t initial) {
  std::size_t lowest = initial;
  // The visitor returns false even on a match, so all nine cells are searched; stopping early
  // could miss a lower index in a later cell.
  walk_nearby(grid, key, known.size(), [&](std::size_t i) {
    if (i < lowest && loops_equal(known[i].vertices, loop)) lowest = i;
    return false;
  });
  return lowest;
}

std::optional<std::size_t> first_equal_loop_nearby(const LoopGrid& grid, std::span<const FoundLoop> known,
                                                   std::span<const PolyVertex> loop, const LoopCellKey& key) {
  std::optional<std::size_t> first;
  walk_nearby(grid, key, known.size(), [&](std::size_t i) {
    if (loops_equal(known[i].vertices, loop)) first = i;
    return first.has_value();
  });
  return first;
}

bool any_equal_loop_set_nearby(const LoopGrid& grid, std::span<const HatchGroup> known, const HatchGroup& set,
                               const LoopCellKey& key) {
  bool found = false;
  walk_nearby(grid, key, known.size(), [&](std::size_t k) {
    // Equal sizes are required before the loops are compared by index. The order counts too: the
    // same loops in another order make a different set, and the key comes from the first loop
    // alone.
    if (known[k].size() != set.size()) return false;
    bool all = true;
    for (std::size_t i = 0; i < set.size() && all; ++i) all = loops_equal(known[k][i].vertices, set[i].vertices);
    found = all;
    return found;
  });
  return found;
}

bool loops_equal(std::span<const PolyVertex> a, std::span<const PolyVertex> b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  if (n == 0) return true;
  // Each vertex of b is tried as the partner of a[0], once in each direction. With a as A B C D
  // and b as C D A B, the forward reading matches at s = 2.
  for (std::size_t s = 0; s < n; ++s) {
    bool fwd = true;
    for (std::size_t i = 0; i < n && fwd; ++i) {
      const PolyVertex& x = a[i];
      const PolyVertex& y = b[(s + i) % n];
      fwd = near(x.p, y.p) && std::abs(x.bulge - y.bulge) < kLoopTol;
    }
    if (fwd) return true;
    bool back = true;
    for (std::size_t i = 0; i < n && back; ++i) {
      // Adding n before subtracting keeps the unsigned index from wrapping below zero. With n = 4
      // and s = 1 the order is 1, 0, 3, 2.
      std::size_t j = (s + n - i) % n;
      const PolyVertex& x = a[i];
      const PolyVertex& y = b[j];
      // A bulge belongs to the edge leaving its vertex. Read backwards, the edge leaving b[j] is
      // stored on the vertex before it and curves the other way, so matching bulges add up to
      // zero.
      const PolyVertex& before = b[(j + n - 1) % n];
      back = near(x.p, y.p) && std::abs(x.bulge + before.bulge) < kLoopTol;
    }
    if (back) return true;
  }
  return false;
}

// The loops are taken in order, and each is compared only with those already kept, so the earliest
// copy supplies the vertices and the outer flag.
void merge_duplicate_loops(HatchGroup& group) {
  HatchGroup kept;
  LoopGrid grid;
  for (FoundLoop& loop : group) {
    const LoopCellKey key = loop_key(loop.vertices);
    if (const auto first = first_equal_loop_nearby(grid, kept, loop.vertices, key)) {
      // Equality within a tolerance does not carry over from pair to pair, so a loop can match
      // several kept ones. If it matches 0 and 3, and 3 lies in a cell visited sooner, the first
      // search gives 3 and this one corrects it to 0.
      FoundLoop& into = kept[lowest_equal_loop_nearby(grid, kept, loop.vertices, key, *first)];
      for (doc::Handle h : loop.sources)
        if (std::find(into.sources.begin(), into.sources.end(), h) == into.sources.end()) into.sources.push_back(h);
      continue;
    }
    // The size before the push is the index the loop is about to get, so filing has to come first.
    grid[key].push_back(kept.size());
    kept.push_back(std::move(loop));
  }
  group = std::move(kept);
}

doc::EntityKind build_hatch_entity(const HatchSettings& settings, HatchGroup group) {
  doc::Hatch h;
  // Without sources the hatch holds no link back to the objects it was made from.
  if (!settings.associative)
    for (doc::HatchLoop& l : group) l.sources.clear();
  if (settings.gradient) {
    h.pattern = "SOLID";
    h.solid = true;
  } else {
    h.pattern = settings.pattern;
    h.solid = settings.pattern == "SOLID";
  }
  // The origin can depend on the loops, so it has to be worked out before the group is moved into
  // the hatch on the next line.
  h.origin = hatch_origin_for_mode(settings.origin_mode, group, settings.origin);
  h.loops = std::move(group);
  h.gradient = settings.gradient;
  h.scale = settings.scale;
  h.angle = settings.angle;
  h.associative = settings.associative;
  h.style = settings.style;
  h.elevation = 0.0;
  h.background.reset();
  // The settings' pattern keeps its lines under a gradient, which shows as SOLID.
  h.pattern_lines = user_pattern_lines(settings.pattern);
  return h;
}

std::expected<doc::Handle, CommandError> add_hatch_geometry(Session& session, doc::EntityKind geometry) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  // The properties are derived from the geometry, so they are fetched before it is moved away. A
  // failure up to this point returns before the drawing is opened for change.
  auto common = new_entity_properties(session, geometry);
  if (!common) return std::unexpected(common.error());
  // No layout name means that the user is working in model space.
  std::optional<std::string> layout = current_space(session);
  doc::Space space = layout ? doc::Space::paper(*layout) : doc::Space::model();
  doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
  auto h = doc::add_entity(d, space, std::move(*common), std::move(geometry));
  if (!h) return std::unexpected(command_error_from_display(h.error()));
  return *h;
}

std::vector<HatchGroup> separate_loops(HatchGroup loops) {
  std::vector<HatchGroup> out;
  out.reserve(loops.size());
  for (doc::HatchLoop& l : loops) {
    // Alone in its hatch, a loop can no longer be an island inside another, so it becomes an outer
    // boundary whatever it was before.
    l.outer = true;
    out.push_back(HatchGroup{std::move(l)});
  }
  return out;
}

std::vector<HatchGroup> collect_hatch_boundaries(std::vector<HatchGroup> groups, bool separate) {
  std::vector<HatchGroup> kept;
  if (separate) {
    LoopGrid grid;
    for (HatchGroup& g : groups) {
      merge_duplicate_loops(g);
      if (g.empty()) continue;
      // Duplicates within the group are merged first, so the key and the comparison see the final
      // loops. The skip above guarantees that front exists.
      const LoopCellKey key = loop_key(g.front().vertices);
      if (any_equal_loop_set_nearby(grid, kept, g, key)) continue;
      grid[key].push_back(kept.size());
      kept.push_back(std::move(g));
    }
  } else {
    // The groups are joined in their given order, so a loop found in two groups survives in the
    // earlier one's form, with the sources of both. No loops at all gives an empty result, not an
    // empty group.
    HatchGroup all;
    for (HatchGroup& g : groups) all.insert(all.end(), std::make_move_iterator(g.begin()), std::make_move_iterator(g.end()));
    merge_duplicate_loops(all);
    if (!all.empty()) kept.push_back(std::move(all));
  }
  return kept;
}

std::expected<std::vector<doc::Handle>, CommandError> create_hatches(Session& session, const HatchSettings& settings,
                                                                     std::vector<HatchGroup> groups) {
  if (!session.current_document()) return std::unexpected(CommandError::no_active_document());
  std::vector<HatchGroup> kept = collect_hatch_boundaries(std::move(groups), settings.separate);
  std::vector<doc::Handle> handles;
  for (HatchGroup& g : kept) {
    // An error ends the run at once, and nothing here takes back the hatches added in earlier
    // rounds.
    auto h = add_hatch_geometry(session, build_hatch_entity(settings, std::move(g)));
    if (!h) return std::unexpected(h.error());
    DocumentSlot* slot = session.current_document();
    // This has to name the same space that add_hatch_geometry chose, because the new handle is
    // looked for in that space's store. The lookup for a layout gives a pointer, which is tested
    // before use.
    std::optional<std::string> layout = current_space(session);
    doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
    doc::EntityStore* store = layout ? doc::space_entities_mut(d, doc::Space::paper(*layout)) : &d.model;
    if (store) doc::store_send_to_back(*store, *h);
    handles.push_back(*h);
  }
  return handles;
}

}  // namespace quodra::engine
