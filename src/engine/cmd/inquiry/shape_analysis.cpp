// Closed-shape analysis.
#include "engine/cmd/inquiry/shape_analysis.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/handle.h"
#include "engine/args/call_args.h"
#include "engine/cmd/inquiry/entity_query.h"
#include "engine/cmd/inquiry/inquiry_helpers.h"
#include "engine/cmd/inquiry/object_area.h"
#include "engine/inquiry/scan_summary.h"
#include "engine/session/operations.h"
#include "engine/session/space_access.h"
#include "geom/bulge.h"
#include "geom/ellipse.h"
#include "geom/intersect.h"
#include "geom/spline_sampling.h"

namespace quodra::engine {

namespace {

// Classifies the entities of the current space as closed shapes or as skipped ones with a reason,
// and pages the measured shapes out as JSON. The handler reads its arguments, finds the entity
// store, derives one closing tolerance from the extents and passes each matching entity to
// classify, which yields a reason or a ShapeRecord. Polylines and sampled splines share
// polyline_record; circles and full ellipses take area and perimeter from object_area_perimeter. A
// ScanSummary gathers counts, caps and implausible values during the loop, so it must be complete
// before shapes_result turns it into JSON.
constexpr std::string_view kShapesName = "shapes";
// Bounds the pairwise side test in first_self_crossing: 4000 sides already mean about eight
// million pairs. The same number is spelled out in the argument text of shapes_entry.
constexpr std::size_t kMaxCrossingSegments = 4000;

// A missing point becomes null as a whole, while a coordinate that is not finite becomes null
// inside the array.
Json point(const std::optional<geom::Vec2>& p) {
  return p ? Json::array({finite_or_null(p->x), finite_or_null(p->y)}) : Json(nullptr);
}

// Keeps the width of a finite box finite: from -1e308 to 1e308 the subtraction overflows to
// infinity, and the largest double is returned instead. In the extents area this also keeps a zero
// height times such a width at 0, where infinity would give NaN.
double finite_span(double lo, double hi) {
  const double d = hi - lo;
  return std::isinf(d) && std::isfinite(lo) && std::isfinite(hi) ? std::numeric_limits<double>::max() : d;
}

// The entity pointer is borrowed from the store and stays null until shapes_api sets it, which
// must happen before shape_record_json reads it. The signed area serves for the winding alone; the
// reported area is held separately.
struct ShapeRecord {
  const doc::Entity* entity = nullptr;
  std::optional<geom::Vec2> centroid;
  SelfCrossing crossing;
  std::vector<ClosePair> duplicates;
  double perimeter = 0, area = 0, signed_area = 0;
  geom::Extents bounds;
};

// Why an entity is not a shape, or its measures.
using Classified = std::variant<std::string_view, ShapeRecord>;

// Reduces the parameter span to one turn and accepts a remainder near 0 or near a full turn. From
// 0 to 2π the remainder is 0, so the ellipse is full; from 3π/2 to π/2 the span is -π, which wraps
// to π, so it is open. Equal start and end count as full.
bool full_ellipse(const doc::Ellipse& e) {
  const double span = e.end - e.start;
  if (!std::isfinite(span)) return true;
  const double r = std::fmod(span, geom::kTau) + (std::fmod(span, geom::kTau) < 0 ? geom::kTau : 0);
  return r >= geom::kTau || r <= 1e-14 || std::fabs(r - geom::kTau) <= 1e-9;
}

// Expects an outline whose last vertex does not repeat the first, since the closing side is
// implied.
ShapeRecord polyline_record(const geom::BulgePolyline& outline, double tol, bool with_duplicates) {
  ShapeRecord r;
  r.signed_area = geom::polyline_area(outline);
  if (with_duplicates) {
    const std::size_t n = outline.vertices.size();
    r.duplicates = close_vertex_pairs(outline.vertices, n, tol, 0, n);
  }
  r.crossing = first_self_crossing(outline);
  r.perimeter = geom::polyline_length(outline);
  r.centroid = geom::polyline_centroid(outline);
  r.bounds = geom::polyline_bounds(outline);
  r.area = std::fabs(r.signed_area);
  return r;
}

}  // namespace

// The clamped n is also the modulus, so vertex n-1 is paired with vertex 0 even when the ring
// holds more vertices. For (0,0), (0,0), (5,0) and a tiny tolerance the result is one pair, index
// 0 with distance 0. A NaN distance fails the comparison and is not reported.
std::vector<ClosePair> close_vertex_pairs(std::span<const geom::PolyVertex> ring, std::size_t n, double tolerance,
                                          std::size_t first, std::size_t last) {
  n = std::min(n, ring.size());
  std::vector<ClosePair> out;
  for (std::size_t i = first; i < last && i < n; ++i) {
    const double d = geom::length(ring[(i + 1) % n].p - ring[i].p);
    if (d <= tolerance) out.push_back({i, d});
  }
  return out;
}

Json close_vertex_rows(std::span<const ClosePair> pairs) {
  Json rows = Json::array();
  for (const ClosePair& c : pairs) rows.push_back({{"distance", finite_or_null(c.distance)}, {"index", c.index}});
  return rows;
}

namespace {

// Has three outcomes: an error when measuring fails, which ends the whole command, a reason text
// for an entity that is no closed shape, or a filled record. The reasons are string literals, so
// the views stay valid after the return.
std::expected<Classified, CommandError> classify(const Session& session, const doc::Entity& e, double tol) {
  if (const auto* c = e.kind.get_if<doc::Circle>()) {
    auto m = object_area_perimeter(session, e.handle);
    if (!m) return std::unexpected(m.error());
    ShapeRecord r;
    r.area = r.signed_area = m->first;
    r.perimeter = m->second;
    r.centroid = geom::Vec2{c->center.x, c->center.y};
    r.bounds.add({c->center.x - c->radius, c->center.y - c->radius});
    r.bounds.add({c->center.x + c->radius, c->center.y + c->radius});
    return r;
  }
  if (e.kind.is<doc::Arc>()) return Classified("open");
  if (const auto* el = e.kind.get_if<doc::Ellipse>()) {
    if (!full_ellipse(*el)) return Classified("open");
    auto m = object_area_perimeter(session, e.handle);
    if (!m) return std::unexpected(m.error());
    ShapeRecord r;
    r.area = r.signed_area = m->first;
    r.perimeter = m->second;
    r.centroid = geom::Vec2{el->center.x, el->center.y};
    r.bounds = geom::ellipse_bounds({{el->center.x, el->center.y}, {el->major.x, el->major.y}, el->ratio, 0, geom::kTau});
    return r;
  }
  if (const auto* p = e.kind.get_if<doc::LwPolyline>()) {
    const std::size_t k = p->vertices.size();
    // A polyline flagged closed needs just two vertices, because bulged sides between them can
    // enclose an area.
    if (k <= 1) return Classified(p->closed ? "fewer than two vertices" : "open");
    geom::BulgePolyline outline{p->vertices, true};
    if (!p->closed) {
      // An open polyline whose ends meet within the tolerance counts as closed. Its repeated last
      // vertex is dropped, or it would add a needless side and a false duplicate: (0,0), (4,0),
      // (4,3), (0,0) becomes a triangle of area 6 and perimeter 12. With two vertices a single one
      // would remain, hence the check before it.
      if (geom::length(p->vertices.back().p - p->vertices.front().p) > tol) return Classified("open");
      if (k == 2) return Classified("fewer than two vertices");
      outline.vertices.pop_back();
    }
    return polyline_record(outline, tol, true);
  }
  if (const auto* s = e.kind.get_if<geom::Spline>()) {
    std::vector<geom::Vec2> pts = geom::spline_to_points(*s, 0.001);
    if (pts.size() <= 2) return Classified(s->closed ? "degenerate" : "open");
    // The gap between the end samples decides closure, with a floor of 1e-9 under the tolerance. A
    // spline flagged closed keeps all its samples when the gap is wider, and the polygon's closing
    // side bridges it; otherwise the repeated last sample goes, which needs at least four samples
    // to leave a triangle.
    if (geom::length(pts.back() - pts.front()) > std::max(tol, 1e-9)) {
      if (!s->closed) return Classified("open");
    } else {
      if (pts.size() == 3) return Classified("degenerate");
      pts.pop_back();
    }
    // Duplicates are not looked for here, as the points are samples and not vertices stored in the
    // drawing. Area and perimeter are replaced below by the polygon's values, so the signed area
    // from this call matters only for its sign.
    ShapeRecord r = polyline_record(geom::polyline_from_points(pts, true), tol, false);
    r.bounds = {};
    for (geom::Vec2 q : pts) r.bounds.add(q);
    std::tie(r.area, r.perimeter) = polygon_area_perimeter(pts);
    return r;
  }
  return Classified("not a closed shape");
}

// A signed area of exactly zero is reported as "ccw".
Json shape_record_json(const ShapeRecord& r) {
  Json dups = close_vertex_rows(r.duplicates);
  return {{"area", finite_or_null(r.area)},
          {"centroid", point(r.centroid)},
          {"duplicateVertices", dups},
          {"handle", doc::handle_hex(r.entity->handle)},
          {"layer", r.entity->common.layer},
          {"perimeter", finite_or_null(r.perimeter)},
          {"selfIntersection", point(r.crossing.point)},
          {"type", std::string(entity_display_name(r.entity->kind))},
          {"winding", r.signed_area < 0 ? "cw" : "ccw"}};
}

Json shapes_result(std::uint64_t count, std::uint64_t offset, bool truncated, Json shapes, const ScanSummary& s) {
  // Read before the array is moved into the result below.
  const std::size_t returned = shapes.size();
  return {{"count", count},
          {"offset", offset},
          {"returned", returned},
          {"schema", 1},
          {"selfCheck", scan_summary_json(s)},
          {"shapes", std::move(shapes)},
          {"skipped", reason_summary_json(s.skipped)},
          {"truncated", truncated}};
}

// The answer for a current layout that no longer exists: nothing found, nothing skipped.
Json empty_shapes_result(std::uint64_t offset) { return shapes_result(0, offset, false, Json::array(), ScanSummary{}); }

}  // namespace

double default_shape_tolerance(const geom::Extents& box) {
  // A reversed box has to be caught first, because hypot drops the signs and would give it a
  // positive diagonal. A box of 300 by 400 has the diagonal 500 and so the tolerance 5e-7.
  if (box.max.x < box.min.x || box.max.y < box.min.y) return 1e-12;
  return std::max(std::hypot(box.max.x - box.min.x, box.max.y - box.min.y) * 1e-9, 1e-12);
}

// Tests sides in index order, so "first" means the lowest pair of side numbers, not the nearest
// point. Neighbours share a vertex and are left out by starting at i + 2. For (0,0), (2,2), (2,0),
// (0,2), sides 0 and 2 meet at (1,1). A triangle has no pair to test.
SelfCrossing first_self_crossing(const geom::BulgePolyline& closed) {
  const std::vector<geom::Segment> segs = geom::polyline_segments(closed);
  const std::size_t s = segs.size();
  if (s > kMaxCrossingSegments) return {std::nullopt, true};
  for (std::size_t i = 0; i < s; ++i)
    for (std::size_t j = i + 2; j < s; ++j) {
      if (i == 0 && j == s - 1) continue;  // they meet at the closing vertex
      std::vector<geom::Vec2> hits = geom::segment_intersections(segs[i], segs[j], false);
      if (!hits.empty()) return {hits.front(), false};
    }
  return {};
}

HandlerResult shapes_api(Session& session, const Json& args) {
  auto type = read_lower_text_arg(args, "type", kShapesName, true);
  if (!type) return std::unexpected(type.error());
  auto layer = read_lower_text_arg(args, "layer", kShapesName, true);
  if (!layer) return std::unexpected(layer.error());
  auto window = read_window_arg(args, kShapesName);
  if (!window) return std::unexpected(window.error());
  auto crossing = read_flag_arg(args, "crossing", true, kShapesName);
  if (!crossing) return std::unexpected(crossing.error());
  auto limit = read_count_arg(args, "limit", 200, kShapesName);
  if (!limit) return std::unexpected(limit.error());
  auto offset = read_count_arg(args, "offset", 0, kShapesName);
  if (!offset) return std::unexpected(offset.error());
  std::optional<double> tolerance;
  // An explicit null counts as no tolerance given.
  if (args.is_object() && args.contains("tolerance") && !args["tolerance"].is_null()) {
    const Json& t = args["tolerance"];
    if (!t.is_number() || !std::isfinite(t.get<double>()) || !(t.get<double>() > 0))
      return std::unexpected(invalid_params(kShapesName, "`tolerance` must be a positive number"));
    tolerance = t.get<double>();
  }

  const DocumentSlot* slot = session.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document());
  const doc::Drawing& d = *slot->drawing;
  SpaceRef space;
  if (slot->current_layout) space = std::string_view(*slot->current_layout);
  const doc::EntityStore* store = doc::space_entities(d, space);
  if (!store) return empty_shapes_result(*offset);

  const geom::Extents extents = inquiry_extents(*slot, *store);
  // Without extents the bound is infinite, which no finite area exceeds.
  const double extents_area = extents.is_empty() ? std::numeric_limits<double>::infinity()
                                                 : finite_span(extents.min.x, extents.max.x) *
                                                       finite_span(extents.min.y, extents.max.y);
  // The default comes from the extents of the whole store, so narrowing the filter does not change
  // which outlines count as closed.
  const double tol = tolerance ? *tolerance : default_shape_tolerance(extents);
  const EntityQueryFilter filter = entity_scan_filter(d, space, *type, *layer, *window, *crossing);

  ScanSummary summary;
  std::vector<ShapeRecord> records;
  for (const doc::SharedChunk& chunk : store->chunks())
    for (const doc::SharedEntity& e : chunk->entities) {
      if (!entity_query_matches(filter, *e)) continue;
      // Each match counted here ends up as skipped or analyzed, unless an error ends the command.
      summary.found = saturating_add(summary.found, 1);
      auto classified = classify(session, *e, tol);
      if (!classified) return std::unexpected(classified.error());
      const std::string_view type_name = entity_display_name(e->kind);
      if (const auto* reason = std::get_if<std::string_view>(&*classified)) {
        record_skip(summary, type_name, *reason);
        continue;
      }
      ShapeRecord r = std::get<ShapeRecord>(std::move(*classified));
      r.entity = e.get();
      summary.analyzed = saturating_add(summary.analyzed, 1);
      if (r.crossing.skipped) record_cap(summary, "crossingSegments", kMaxCrossingSegments);
      // The factor 10 leaves room for winding outlines: a 3 by 4 rectangle has perimeter 14
      // against a bound of 50.
      const double diagonal = r.bounds.is_empty() ? 0 : 10 * std::hypot(r.bounds.max.x - r.bounds.min.x,
                                                                          r.bounds.max.y - r.bounds.min.y);
      record_implausible(summary, e->handle, type_name, "perimeter", r.perimeter, diagonal,
                         "perimeter is more than 10 x the bounding-box diagonal");
      record_implausible(summary, e->handle, type_name, "area", r.area, extents_area,
                         "area is larger than the drawing extents");
      records.push_back(std::move(r));
    }

  const std::uint64_t count = records.size();
  Json page = Json::array();
  // Subtracting the offset avoids the overflow that offset + limit could cause. With 450 shapes,
  // offset 200 and limit 200, the page holds 200 of the 250 left and is truncated; an offset at or
  // past the count gives an empty page that is not.
  for (std::uint64_t i = *offset; i < count && i - *offset < *limit; ++i) page.push_back(shape_record_json(records[i]));
  const bool truncated = page.size() < (*offset >= count ? 0 : count - *offset);
  if (truncated) record_cap(summary, "limit", *limit);
  return shapes_result(count, *offset, truncated, std::move(page), summary);
}

QUODRA_CATALOG_LIST CommandSpec shapes_entry() {
  CommandSpec s;
  s.id = "shapes";
  s.title = "Analyze Shapes";
  // The defaults and the side limit quoted here are plain text and must be kept in step with the
  // code above.
  s.argument_text =
      "{type?, layer?, window?: [[x,y],[x,y]], crossing?: bool (default true; false = entirely inside), limit? "
      "(default 200), offset?, tolerance?: positive number (default 1e-9 \u00d7 the extents diagonal; near-duplicate "
      "vertices and a first vertex equal to the last)} \u2192 {schema: 1, count (all closed shapes), returned, offset, "
      "truncated, shapes: [{handle, type, layer, perimeter, area (\u2265 0), winding: ccw|cw, centroid: [x,y] | null "
      "(zero area), selfIntersection: [x,y] | null (the first crossing of two non-adjacent edges; null past 4000 "
      "edges), duplicateVertices: [{index, distance} (vertices index and index+1, wrapping)]}], skipped: {<type>: "
      "{count, reason}} (the other matches), selfCheck: {schema, found, analyzed, skipped: {<type>: {count, "
      "reason}}, caps: {<name>: <value>}, implausible: [{handle, type, field, value, bound, reason}]} (what the "
      "analysis covered, the caps it hit, and values that point at a bug)}: closed polylines, circles, full "
      "ellipses and closed splines, arcs and bulges exact";
  s.precondition = &require_document;
  s.handler = &shapes_api;
  return s;
}

}  // namespace quodra::engine
