// Implied loops: ends clustered by distance, joined into chains and loops.
#include "engine/cmd/inquiry/implied_loops.h"

#include <cmath>
#include <map>
#include <numbers>
#include <set>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "doc/drawing_lookup.h"
#include "doc/extents/extents.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// Joins the lines and arcs of the current space into closed loops and open chains. loops_handler
// compares every pair of segment ends, groups those within the tolerance, and links the two ends
// of a group of exactly two. Larger groups are reported as junctions, and their segments take no
// part in chains or loops. Chains must be walked before loops: both use the same visited marks,
// and only once the chains are marked can a segment with two links be taken as part of a ring.
constexpr std::string_view kId = "loops";
constexpr double kTwoPi = 2 * std::numbers::pi;

// One line or arc in plan view, with z dropped. For an arc, a and b lie at the start and end angle
// and the curve runs counter-clockwise from a to b. Center, radius and angles, in radians, have no
// meaning for a line.
struct Segment {
  bool arc = false;
  geom::Vec2 center;
  double radius = 0, start_angle = 0, end_angle = 0;
  doc::Handle handle;
  geom::Vec2 a, b;
};

// The set keeps a reason once, however many entities share it.
struct SkipCount {
  std::uint64_t count = 0;
  std::set<std::string> reasons;
};
using SkipTally = std::map<std::string, SkipCount>;

bool finite(geom::Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Brings a finite angle into the range from 0 up to, but not including, 2π. fmod keeps the sign of
// its input, so -π/2 is first negative and then becomes 3π/2. Adding 2π to a tiny negative value
// can round to 2π itself, which the last test turns into 0.
double reduce_angle(double a) {
  double r = std::fmod(a, kTwoPi);
  if (r < 0) r += kTwoPi;
  if (r >= kTwoPi) r = 0;
  return r;
}

// The counter-clockwise angle from start to end: from 3π/2 to π/2 the difference is -π, which
// reduces to π. Equal angles stand for a full circle, not for an empty arc.
double sweep_of(const Segment& s) {
  double w = s.end_angle - s.start_angle;
  if (!std::isfinite(w)) return 0;
  w = reduce_angle(w);
  return w <= 1e-14 ? kTwoPi : w;
}

double length_of(const Segment& s) { return s.arc ? s.radius * sweep_of(s) : std::hypot(s.b.x - s.a.x, s.b.y - s.a.y); }

// None has two meanings: a kind other than line or arc, which is not tallied, or a degenerate line
// or arc, which is counted under its kind.
std::optional<Segment> segment_of(const doc::Entity& e, SkipTally& tally) {
  if (const auto* l = e.kind.get_if<doc::Line>()) {
    const geom::Vec2 a{l->a.x, l->a.y}, b{l->b.x, l->b.y};
    // Length is measured in x and y alone, so a line parallel to the z axis is skipped. Ends that
    // are not finite are tallied under the same reason.
    if (finite(a) && finite(b) && std::hypot(b.x - a.x, b.y - a.y) > 1e-9) return Segment{false, {}, 0, 0, 0, e.handle, a, b};
    SkipCount& c = tally["Line"];
    ++c.count;
    c.reasons.insert("zero length");
    return std::nullopt;
  }
  if (const auto* arc = e.kind.get_if<doc::Arc>()) {
    Segment s;
    s.arc = true;
    s.center = {arc->center.x, arc->center.y};
    // A negative radius is taken by its size.
    s.radius = std::fabs(arc->radius);
    s.start_angle = reduce_angle(arc->start);
    s.end_angle = reduce_angle(arc->end);
    s.handle = e.handle;
    s.a = {s.center.x + s.radius * std::cos(s.start_angle), s.center.y + s.radius * std::sin(s.start_angle)};
    s.b = {s.center.x + s.radius * std::cos(s.end_angle), s.center.y + s.radius * std::sin(s.end_angle)};
    if (finite(s.center) && std::isfinite(s.radius) && s.radius > 1e-9 && std::isfinite(arc->start) &&
        std::isfinite(arc->end) && finite(s.a) && finite(s.b))
      return s;
    SkipCount& c = tally["Arc"];
    ++c.count;
    c.reasons.insert("degenerate");
  }
  return std::nullopt;
}

// One row per kind in map order: its count and its reasons, byte-wise ascending, joined.
std::vector<std::pair<std::string, Json>> skipped_rows(const SkipTally& tally) {
  std::vector<std::pair<std::string, Json>> rows;
  for (const auto& [type, c] : tally) {
    std::string reason;
    for (const std::string& r : c.reasons) reason += (reason.empty() ? "" : "; ") + r;
    rows.emplace_back(type, Json{{"count", c.count}, {"reason", reason}});
  }
  return rows;
}

Json skipped_json(const SkipTally& tally) {
  Json out = Json::object();
  for (auto& [type, row] : skipped_rows(tally)) out[type] = std::move(row);
  return out;
}

// The full result shape with empty lists, used when no layout has the current name and when the
// pair limit stops the scan. `capped` tells the two apart, and pairTests is 0 because no pair was
// compared.
Json empty_result(std::uint64_t offset, double tolerance, std::uint64_t needed, std::uint64_t limit, bool capped,
                  const SkipTally& tally) {
  return Json{{"schema", 1},
              {"tolerance", tolerance},
              {"pairTests", 0},
              {"pairTestsNeeded", needed},
              {"pairLimit", limit},
              {"capped", capped},
              {"count", 0},
              {"returned", 0},
              {"offset", offset},
              {"truncated", false},
              {"loops", Json::array()},
              {"openChains", Json{{"count", 0}, {"truncated", false}, {"chains", Json::array()}}},
              {"junctions", Json{{"count", 0}, {"truncated", false}, {"junctions", Json::array()}}},
              {"skipped", skipped_json(tally)}};
}

// Only an unsigned JSON integer passes, so -1, 2.0 and "5" are refused. A value built in C++ from
// a signed int is not unsigned to nlohmann and is refused as well.
std::expected<std::uint64_t, CommandError> whole_arg(const Json& args, const char* key, std::uint64_t fallback) {
  auto it = args.is_object() ? args.find(key) : args.end();
  if (!args.is_object() || it == args.end() || it->is_null()) return fallback;
  if (!it->is_number_unsigned())
    return std::unexpected(CommandError::invalid_params(std::string(kId), fmt::format("`{}` must be a whole number, 0 or more", key)));
  return it->get<std::uint64_t>();
}

Json point_json(geom::Vec2 p) { return Json::array({p.x, p.y}); }

}  // namespace

HandlerResult loops_handler(Session& session, const Json& args) {
  auto limit = whole_arg(args, "limit", 200);
  if (!limit) return std::unexpected(limit.error());
  auto offset = whole_arg(args, "offset", 0);
  if (!offset) return std::unexpected(offset.error());
  auto max_pairs = whole_arg(args, "maxPairs", 1000000);
  if (!max_pairs) return std::unexpected(max_pairs.error());
  // A larger maxPairs is lowered without an error, and the result gives the lowered value as
  // pairLimit.
  const std::uint64_t pair_limit = std::min<std::uint64_t>(*max_pairs, 100000000);
  std::optional<double> tolerance;
  if (auto it = args.is_object() ? args.find("tolerance") : args.end(); args.is_object() && it != args.end() && !it->is_null()) {
    if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() <= 0)
      return std::unexpected(CommandError::invalid_params(std::string(kId), "`tolerance` must be a positive number"));
    tolerance = it->get<double>();
  }
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  const doc::Drawing& d = *slot->drawing;
  const std::optional<std::string_view> layout =
      slot->current_layout ? std::optional<std::string_view>(*slot->current_layout) : std::nullopt;
  // The default grows with the drawing: a diagonal of 1000 gives 1e-6. The floor of 1e-12 stays in
  // force for a tiny diagonal, one that is not finite, or a box whose min lies above its max.
  if (!tolerance) {
    tolerance = 1e-12;
    const geom::Extents box = doc::space_extents(d, layout);
    if (box.min.x <= box.max.x && box.min.y <= box.max.y) {
      const double diag = std::hypot(box.max.x - box.min.x, box.max.y - box.min.y);
      if (std::isfinite(diag)) tolerance = std::max(1e-9 * diag, 1e-12);
    }
  }
  const doc::EntityStore* space = &d.model;
  if (layout) {
    // Null marks a layout name not found yet; leaving the model space here would search the wrong
    // space for an unknown name.
    space = nullptr;
    for (const doc::DrawingLayout& l : d.layouts)
      if (l.name == *layout) {
        space = &l.entities;
        break;
      }
    if (!space) return empty_result(*offset, *tolerance, 0, pair_limit, false, {});
  }
  SkipTally tally;
  std::vector<Segment> segs;
  space->for_each([&](const doc::Entity& e) {
    if (auto s = segment_of(e, tally)) segs.push_back(*s);
  });
  // Each segment has two ends, and n ends make n(n - 1) / 2 pairs: 4 segments give 8 ends and 28
  // pairs.
  const std::uint64_t n = 2 * segs.size();
  std::uint64_t needed = 0;
  if (n > 1) {
    // The product is formed in 128 bits so that it cannot overflow; one above INT64_MAX is
    // reported as INT64_MAX.
    unsigned __int128 product = static_cast<unsigned __int128>(n) * (n - 1);
    needed = product > static_cast<unsigned __int128>(INT64_MAX) ? INT64_MAX : static_cast<std::uint64_t>(product / 2);
  }
  // Decided before the first comparison, so a capped call does no pair work. A need equal to the
  // limit still runs.
  if (needed > pair_limit) return empty_result(*offset, *tolerance, needed, pair_limit, true, tally);

  // Even numbers are the a ends and odd ones the b ends, with k / 2 as the segment: end 7 is b of
  // segment 3.
  auto end_point = [&](std::size_t k) { return k % 2 == 0 ? segs[k / 2].a : segs[k / 2].b; };
  std::vector<std::size_t> parent(n);
  for (std::size_t k = 0; k < n; ++k) parent[k] = k;
  // Follows parents up to the group's root, the entry that is its own parent. Each step points k
  // at its grandparent, which shortens later lookups.
  auto find = [&](std::size_t k) {
    while (parent[k] != k) {
      parent[k] = parent[parent[k]];
      k = parent[k];
    }
    return k;
  };
  for (std::size_t i = 0; i + 1 < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j) {
      const geom::Vec2 p = end_point(i), q = end_point(j);
      if (!(std::hypot(p.x - q.x, p.y - q.y) <= *tolerance)) continue;
      const std::size_t ri = find(i), rj = find(j);
      // Touching carries over: if end 0 meets end 2 and end 2 meets end 5, all three share a
      // group, even when 0 and 5 are farther apart than the tolerance.
      if (ri != rj) parent[ri] = rj;
    }
  std::map<std::size_t, std::vector<std::size_t>> clusters;
  for (std::size_t k = 0; k < n; ++k) clusters[find(k)].push_back(k);

  std::vector<bool> at_junction(segs.size(), false), visited(segs.size(), false);
  // The end that each end is joined to, set in both directions. None marks a free end, or one
  // whose join was refused because of a junction.
  std::vector<std::optional<std::size_t>> link(n);
  Json junctions = Json::array();
  std::uint64_t junction_count = 0;
  std::vector<std::pair<std::size_t, std::size_t>> candidates;
  for (const auto& [root, ends] : clusters) {
    // Held back until every group has been seen, because at_junction is complete only then.
    if (ends.size() == 2) candidates.emplace_back(ends[0], ends[1]);
    if (ends.size() < 3) continue;
    geom::Vec2 at{0, 0};
    // A segment with both ends in the group is listed once as a member, while `ends` counts it
    // twice.
    std::set<std::size_t> owners;
    for (std::size_t k : ends) {
      const geom::Vec2 p = end_point(k);
      // Dividing each term and not the sum keeps large coordinates from overflowing the total.
      at.x += p.x / ends.size();
      at.y += p.y / ends.size();
      owners.insert(k / 2);
    }
    Json members = Json::array();
    for (std::size_t s : owners) {
      at_junction[s] = true;
      members.push_back(doc::handle_hex(segs[s].handle));
    }
    // The count goes on past the limit while the list stops there; `truncated` is worked out from
    // the difference.
    if (junction_count++ < *limit) junctions.push_back(Json{{"at", point_json(at)}, {"ends", ends.size()}, {"members", members}});
  }
  for (auto [a, b] : candidates) {
    const std::size_t sa = a / 2, sb = b / 2;
    // A line whose own two ends meet is not linked to itself, but an arc may be, which is how a
    // full circle becomes a loop. A neighbour of a junction segment keeps a free end there and so
    // can start a chain.
    if ((sa == sb && !segs[sa].arc) || at_junction[sa] || at_junction[sb]) continue;
    link[a] = b;
    link[b] = a;
  }
  // Walks from segment m entering at its start (forward) or its end; the members with
  // their direction, and whether the walk came back to m's start.
  struct Walk {
    std::vector<std::pair<std::size_t, bool>> members;
    bool closed = false;
  };
  auto walk = [&](std::size_t m, bool forward) {
    Walk w;
    std::size_t s = m;
    bool fwd = forward;
    while (w.members.size() < segs.size()) {
      visited[s] = true;
      w.members.emplace_back(s, fwd);
      // A segment is left by the end opposite to the one it was entered by.
      const std::size_t leave = fwd ? 2 * s + 1 : 2 * s;
      if (!link[leave]) break;
      const std::size_t e = *link[leave];
      // A forward walk entered m at end 2 * m, so arriving there again completes the ring. A full
      // circle does so on its first step.
      if (e == 2 * m && forward) {
        w.closed = true;
        break;
      }
      const std::size_t next = e / 2;
      if (visited[next]) break;
      s = next;
      // Entering at the even end means running from a to b; entering at the odd end means running
      // backwards.
      fwd = e == 2 * next;
    }
    return w;
  };
  Json chains = Json::array();
  std::uint64_t chain_count = 0;
  for (std::size_t m = 0; m < segs.size(); ++m) {
    if (visited[m] || at_junction[m]) continue;
    bool forward;
    // A chain starts at a free end. With a free the walk runs forward, with only b free it runs
    // backwards. A segment linked at both ends is inside a chain, to be reached from that chain's
    // end, or on a ring, which is left for the loop pass.
    if (!link[2 * m])
      forward = true;
    else if (!link[2 * m + 1])
      forward = false;
    else
      continue;
    const Walk w = walk(m, forward);
    const auto [first, first_fwd] = w.members.front();
    const auto [last, last_fwd] = w.members.back();
    const geom::Vec2 start = first_fwd ? segs[first].a : segs[first].b;
    const geom::Vec2 end = last_fwd ? segs[last].b : segs[last].a;
    Json members = Json::array();
    double length = 0;
    for (auto [s, f] : w.members) {
      members.push_back(doc::handle_hex(segs[s].handle));
      length += length_of(segs[s]);
    }
    // A segment with no neighbours is a chain of one: a line from (0, 0) to (3, 4) has gap 5,
    // length 5 and its middle at (1.5, 2).
    if (chain_count++ < *limit)
      chains.push_back(Json{{"members", members},
                            {"gap", std::hypot(end.x - start.x, end.y - start.y)},
                            {"at", point_json({0.5 * start.x + 0.5 * end.x, 0.5 * start.y + 0.5 * end.y})},
                            {"ends", Json::array({point_json(start), point_json(end)})},
                            {"length", length}});
  }
  std::vector<Json> loops;
  for (std::size_t m = 0; m < segs.size(); ++m) {
    // Whatever is still unvisited with both ends linked lies on a ring, so any member will do as
    // the start, and the lowest index is taken.
    if (visited[m] || at_junction[m] || !link[2 * m] || !link[2 * m + 1]) continue;
    const Walk w = walk(m, true);
    if (!w.closed) continue;
    // The area is summed relative to the loop's first point, which keeps the products small for a
    // loop far from the drawing's origin.
    const geom::Vec2 origin = segs[w.members.front().first].a;
    double perimeter = 0, twice = 0;
    geom::Vec2 last_end = origin;
    Json members = Json::array();
    for (auto [s, fwd] : w.members) {
      const Segment& g = segs[s];
      members.push_back(doc::handle_hex(g.handle));
      perimeter += length_of(g);
      const geom::Vec2 from = fwd ? g.a : g.b, to = fwd ? g.b : g.a;
      last_end = to;
      if (!g.arc) {
        // Adds twice the signed area of the triangle formed with the origin point. A unit square
        // walked counter-clockwise from its corner gives 0 + 1 + 1 + 0 = 2, hence area 1.
        twice += (from.x - origin.x) * (to.y - origin.y) - (from.y - origin.y) * (to.x - origin.x);
      } else {
        const double sweep = sweep_of(g);
        // An arc walked backwards runs clockwise, from its end angle back by the sweep, so delta
        // is negative and its share of the area changes sign.
        const double t0 = fwd ? g.start_angle : g.end_angle, t1 = fwd ? g.start_angle + sweep : g.end_angle - sweep;
        const double delta = fwd ? sweep : -sweep;
        // The exact integral of x dy - y dx along the arc. For a full circle of radius 2 the sine
        // and cosine differences vanish and 4 · 2π = 8π is left, twice the area of 4π.
        twice += g.radius * ((std::sin(t1) - std::sin(t0)) * (g.center.x - origin.x) -
                             (std::cos(t1) - std::cos(t0)) * (g.center.y - origin.y)) +
                 g.radius * g.radius * delta;
      }
    }
    // Adds the gap between the last end and the first point, which is at most the tolerance.
    perimeter += std::hypot(last_end.x - origin.x, last_end.y - origin.y);
    const double area = twice / 2;
    // The sign of the sum gives the direction of the walk; an area of exactly 0 is reported as
    // ccw.
    loops.push_back(Json{{"members", members}, {"perimeter", perimeter}, {"area", std::fabs(area)}, {"winding", area < 0 ? "cw" : "ccw"}});
  }
  Json page = Json::array();
  // All loops are built before paging, since `count` covers them all. An offset past the last one
  // gives an empty page.
  for (std::size_t i = *offset; i < loops.size() && page.size() < *limit; ++i) page.push_back(loops[i]);
  const std::uint64_t count = loops.size();
  // The test keeps the unsigned subtraction from wrapping. With 10 loops, offset 4 and limit 5, 6
  // remain and 5 are returned, so `truncated` is true.
  const std::uint64_t after_offset = *offset >= count ? 0 : count - *offset;
  return Json{{"schema", 1},
              {"tolerance", *tolerance},
              {"pairTests", needed},
              {"pairTestsNeeded", needed},
              {"pairLimit", pair_limit},
              {"capped", false},
              {"count", count},
              {"returned", page.size()},
              {"offset", *offset},
              {"truncated", page.size() < after_offset},
              {"loops", page},
              {"openChains", Json{{"count", chain_count}, {"truncated", chains.size() < chain_count}, {"chains", chains}}},
              {"junctions", Json{{"count", junction_count}, {"truncated", junctions.size() < junction_count}, {"junctions", junctions}}},
              {"skipped", skipped_json(tally)}};
}

// edits_drawing is not set here, as the handler only reads the drawing.
QUODRA_CATALOG_LIST CommandSpec loops_entry() {
  CommandSpec s;
  s.id = "loops";
  s.title = "Implied Loops";
  s.argument_text =
      "{tolerance?: positive number (default 1e-9 × the extents diagonal), maxPairs? (endpoint pairs compared, default "
      "1000000, at most 100000000), limit? (default 200), offset?} → {schema: 1, tolerance, pairTests, pairTestsNeeded, "
      "pairLimit, capped, count (all closed loops), returned, offset, truncated, loops: [{members: [handle], perimeter, "
      "area, winding: ccw|cw}], openChains: {count, truncated, chains: [{members, gap, at: [x, y], ends: [[x, y], [x, "
      "y]], length}]}, junctions: {count, truncated, junctions: [{at: [x, y], ends, members}]}, skipped: {<type>: "
      "{count, reason}}}: chains LINE and ARC endpoints that meet within the tolerance; junctions (three or more ends "
      "meeting) are reported, not resolved";
  s.precondition = &require_document;
  s.handler = &loops_handler;
  return s;
}

}  // namespace quodra::engine
