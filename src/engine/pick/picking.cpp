// Picking: candidate walk in reverse draw order with a box prefilter and exact hits.
#include "engine/pick/picking.h"

#include <algorithm>
#include <cmath>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/detail/numbers.h"
#include "engine/pick/candidates.h"
#include "engine/pick/hit_geometry.h"
#include "engine/spatial/shown.h"
#include "geom/curve_geometry.h"
#include "render/entity_extents.h"

namespace quodra::engine {

namespace {

using geom::Vec2;

// Unlike grown, also moves the sides of an empty (inverted) box.
geom::Extents widened(geom::Extents b, double by) {
  // A box inverted by less than twice the amount comes out valid: min 1 and max -1 widened by 2
  // become -1 and 1. Where an empty box must stay empty, is_empty() has to be tested before this
  // call.
  b.min = {b.min.x - by, b.min.y - by};
  b.max = {b.max.x + by, b.max.y + by};
  return b;
}

// The square of the aperture around the point (undecided for a point that is not a
// number).
geom::Extents aperture_square(Vec2 p, double aperture) {
  return {{p.x - aperture, p.y - aperture}, {p.x + aperture, p.y + aperture}};
}

}  // namespace

// The class is also the rank of a hit: lower wins. A text whose box holds the point ranks with the
// outlines, and so does one for which no box can be had; only a known box that misses the point
// gives 2.
int pick_class(const doc::Drawing& d, const doc::Entity& e, Vec2 p) {
  if (e.kind.is<doc::Point>()) return 0;
  if (e.kind.is<doc::Text>() || e.kind.is<doc::MText>()) {
    auto box = text_box_corners_at_scale(d, e);
    if (box && !geom::point_in_polygon({box->begin(), box->end()}, p)) return 2;
  }
  return 1;
}

// The near context lives for this one call. A loop over many entities should pass its own to the
// other overload, as pick_hits does.
bool pick_box_test(const doc::Drawing& d, const Candidate& c, Vec2 p, double aperture) {
  NearLookup near;
  return pick_box_test(d, c, p, aperture, near);
}

bool pick_box_test(const doc::Drawing& d, const Candidate& c, Vec2 p, double aperture, NearLookup& near) {
  const doc::Entity& e = *c.entity;
  // These kinds skip the prefilter, so pick_close_test alone decides on them.
  if (e.kind.is<doc::Ray>() || e.kind.is<doc::XLine>() || e.kind.is<doc::Text>() || e.kind.is<doc::MText>()) return true;
  const geom::Extents pick_box = aperture_square(p, aperture);
  // With `raw` set, a reference is measured by `envelope`, which is then dereferenced unchecked:
  // whoever fills a candidate for a reference must set both. Without `raw` the box is worked out
  // from the entity itself.
  const bool insert = e.kind.is<doc::Insert>();
  // A reference's envelope holds the reach of its texts beyond its extents.
  geom::Extents box = c.raw    ? index_box_extents(insert ? *c.envelope : *c.raw)
                      : insert ? pick::reach_box(d, e, render::entity_extents(d, e), near)
                               : render::entity_extents(d, e);
  if (e.kind.is<doc::Point>() && !box.is_empty()) box = widened(box, point_marker_half_size(d));
  // Both this box and the pick square are grown by the aperture, so the test is looser than the
  // pick. With aperture 1, a box ending at x = 10 grows to 11 and meets the square 10.5 to 12.5
  // around x = 11.5, though the gap is 1.5. pick_close_test settles such cases.
  if (!box.is_empty()) box = widened(box, aperture);
  return extents_meet(box, pick_box);
}

bool pick_close_test(const doc::Drawing& d, const doc::Entity& e, Vec2 p, double aperture) {
  NearLookup near;
  return pick_close_test(d, e, p, aperture, near);
}

bool pick_close_test(const doc::Drawing& d, const doc::Entity& e, Vec2 p, double aperture, NearLookup& near) {
  if (e.kind.is<doc::Insert>()) {
    // Only block content near the point can be within the aperture: a chain within it
    // meets the square around the point.
    const geom::Extents square{{p.x - aperture, p.y - aperture}, {p.x + aperture, p.y + aperture}};
    // The outline of its extents counts, so that a sparse block can be picked at its frame.
    for (const Chain& c : pick::entity_to_polylines_in(d, e, aperture / 4, true, square, near)) {
      // A chain of one point has no segment, so the loop below would pass over it.
      if (c.size() == 1 && geom::length(c[0] - p) <= aperture) return true;
      // Written as `i + 1 < size` because `size - 1` would wrap round for an empty chain.
      for (std::size_t i = 0; i + 1 < c.size(); ++i)
        if (geom::segment_distance(c[i], c[i + 1], p) <= aperture) return true;
    }
    // Reached when no chain lies within the aperture: a point deep inside a filled area can be far
    // from every outline and still hit.
    return pick::point_inside_fill(d, e, p, aperture / 4, near);
  }
  return entity_pick_distance(d, e, p.x, p.y, aperture / 4) <= aperture;
}

std::optional<PickHit> pick_hits(PickCandidates& candidates, const doc::Drawing& d, Vec2 p, double aperture) {
  NearLookup own;
  NearLookup& near = candidates.near ? *candidates.near : own;
  while (!candidates.rest.empty()) {
    // The reference is to the element in the caller's array, so it stays valid when the span moves
    // on. The span moves before any test, which is why neither a refused candidate nor a returned
    // hit is seen again on the next call.
    const Candidate& c = candidates.rest.front();
    candidates.rest = candidates.rest.subspan(1);
    const doc::Entity& e = *c.entity;
    // A null filter and an empty one both accept everything; calling an empty std::function would
    // throw. The filter is asked afresh for each candidate, so its answer may change between hits.
    if (!entity_is_selectable(d, e) || (candidates.filter && *candidates.filter && !(*candidates.filter)(e))) continue;
    if (!pick_box_test(d, c, p, aperture, near) || !pick_close_test(d, e, p, aperture, near)) continue;
    return PickHit{e.handle, pick_class(d, e, p)};
  }
  return std::nullopt;
}

std::optional<doc::Handle> pick_nearest_entity(const doc::Drawing& d, SpaceRef space, const CachedSpatialIndex* index,
                                               double x, double y, double aperture, const PickFilter& filter,
                                               bool /*second_pass*/) {
  const doc::EntityStore* store = doc::space_entities(d, space);
  if (!store) return std::nullopt;
  const Vec2 p{x, y};
  const geom::Extents pick_box = aperture_square(p, aperture);
  // pick_box_test grows entity boxes by the marker size and the aperture, so the search must reach
  // as far. With aperture 2 and half marker 3 it extends 2 + 3 + 2 = 7 from the point. An empty
  // square is left alone, since widening could make it valid.
  const geom::Extents search = pick_box.is_empty() ? pick_box : widened(pick_box, point_marker_half_size(d) + aperture);
  const std::vector<Candidate> all = space_candidates(*store, index, search, true, true);
  std::optional<doc::Handle> solid, text;
  // Once an outline is hit only a point object can still win.
  const PickFilter wanted = [&](const doc::Entity& e) {
    // `solid` is read by reference, so the filter tightens in the middle of the walk, and `solid`
    // is set at most once.
    return (!filter || filter(e)) && (!solid || e.kind.is<doc::Point>());
  };
  NearLookup near;
  PickCandidates walk{all, &near, &wanted};
  // If the walk meets a text merely near the point, then a line, then a point object, it keeps the
  // text, then the line, and returns the point object. Without the point object the line wins.
  while (const std::optional<PickHit> hit = pick_hits(walk, d, p, aperture)) {
    switch (hit->pick_class) {
      case 0: return hit->handle;
      case 1: solid = hit->handle; break;
      default: if (!text) text = hit->handle; break;
    }
  }
  return solid ? solid : text;
}

std::vector<doc::Handle> entities_at_point(const doc::Drawing& d, SpaceRef space, Vec2 p, double r) {
  std::vector<doc::Handle> out;
  const doc::EntityStore* store = doc::space_entities(d, space);
  if (!store) return out;
  SharedSpatialIndex index = spatial_index_for_space(d, space);
  const geom::Extents search = widened(aperture_square(p, r), point_marker_half_size(d) + r);
  const std::vector<Candidate> all = space_candidates(*store, index.get(), search, true, false);
  // Position in `out` of the first hit of each class. The class is used as the index, so a new
  // class value needs a larger array.
  std::optional<std::size_t> first[3];
  NearLookup near;
  PickCandidates walk{all, &near, nullptr};
  while (const std::optional<PickHit> hit = pick_hits(walk, d, p, r)) {
    auto& slot = first[hit->pick_class];
    // Taken before the push, so the size is the index the new hit is about to get.
    if (!slot) slot = out.size();
    out.push_back(hit->handle);
  }
  for (const auto& f : first)
    if (f) {
      // Moves one hit to the front and shifts those before it back by one, keeping their order:
      // with f = 2, A B C becomes C A B.
      std::rotate(out.begin(), out.begin() + std::ptrdiff_t(*f), out.begin() + std::ptrdiff_t(*f) + 1);
      break;
    }
  return out;
}

std::optional<doc::Handle> pick_at_point_prefer_outlines(const doc::Drawing& d, SpaceRef space, double x, double y,
                                                         double aperture) {
  SharedSpatialIndex index = spatial_index_for_space(d, space);
  const PickFilter outlines = [](const doc::Entity& e) {
    using K = doc::KindTag;
    const K k = e.kind.tag();
    // A refused kind cannot hide an outline beneath it: a line under a table is found in the first
    // pass. The second pass runs only when the first finds nothing.
    return !(k == K::Text || k == K::MText || k == K::AttDef || k == K::Solid || k == K::Trace || k == K::Table ||
             k == K::Tolerance);
  };
  if (auto h = pick_nearest_entity(d, space, index.get(), x, y, aperture, outlines, false)) return h;
  return pick_nearest_entity(d, space, index.get(), x, y, aperture, nullptr, true);
}

std::optional<doc::Handle> hit_test_point(const doc::Drawing& d, SpaceRef space, double x, double y, double aperture) {
  SharedSpatialIndex index = spatial_index_for_space(d, space);
  return pick_nearest_entity(d, space, index.get(), x, y, aperture, nullptr, false);
}

// A pick box of 10 on a canvas 500 high showing 100 units gives 10 × 0.2 × 1.5 = 3 units. The
// lower bound on the canvas height also prevents a division by zero.
double pick_aperture(double pickbox, double view_height, double canvas_height) {
  return std::max(pickbox, 1.0) * (view_height / std::max(canvas_height, 1.0)) * 1.5;
}

}  // namespace quodra::engine
