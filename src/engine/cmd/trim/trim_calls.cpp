/*
 * Carries out the structured trim and extend calls, for one picked object or for many chosen by a
 * fence or a crossing window. Both batch forms first turn their shape into a list of objects with
 * points, and only then start editing. One shared loop works through that list using the same
 * single-object function as the plain call. It follows the pieces each cut leaves and swaps them
 * into the edge list, so later points meet the drawing as it then stands. The outline helpers work
 * on polylines approximated to a tolerance and change nothing.
 */
#include "engine/cmd/trim/trim_calls.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/entity/grips.h"
#include "geom/bulge.h"
#include "geom/intersect.h"
#include "engine/args/call_args.h"
#include "engine/cmd/trim/trim_entry.h"
#include "engine/edges/cutting_edges.h"
#include "engine/pick/area_select.h"
#include "engine/pick/command_queries.h"
#include "engine/pick/curves.h"
#include "engine/pick/hit_geometry.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

using geom::Vec2;

constexpr double kMaxFinite = std::numeric_limits<double>::max();

// One object and the points at which it is to be trimmed or extended, in order.
using BatchList = std::vector<std::pair<doc::Handle, std::vector<Vec2>>>;

// A two-thousandth of the width plus height of the points' box: a fence spanning 30 by 10 gives
// 0.02. The floor keeps the result above zero when all points coincide or there are none.
double batch_tolerance(const std::vector<Vec2>& points) {
  geom::Extents box;
  for (Vec2 p : points) box.add(p);
  double w = 0, h = 0;
  if (!box.is_empty()) {
    w = box.max.x - box.min.x;
    h = box.max.y - box.min.y;
    if (!std::isfinite(w)) w = kMaxFinite;
    if (!std::isfinite(h)) h = kMaxFinite;
  }
  return std::max(w + h, 1e-9) / 2000;
}

// The crossing of the pieces a→b and q0→q1 within a small slack, or none.
std::optional<Vec2> piece_crossing(Vec2 a, Vec2 b, Vec2 q0, Vec2 q1) {
  const Vec2 d1 = b - a, d2 = q1 - q0;
  const double den = geom::cross(d1, d2);
  // The cross product is compared with the product of both lengths, so the parallel test does not
  // depend on scale. The 1e-300 floor also lets a piece of zero length fail here; without it the
  // division below would be by zero.
  if (std::fabs(den) < std::max(geom::length(d1) * geom::length(d2), 1e-300) * 1e-14) return std::nullopt;
  // For (0,0) to (10,0) against (4,-1) to (4,1), den is 20, t is 8/20 = 0.4 and s is 10/20 = 0.5,
  // so the crossing is (4,0).
  const double t = geom::cross(q0 - a, d2) / den, s = geom::cross(q0 - a, d1) / den;
  if (t < -1e-9 || t > 1.000000001 || s < -1e-9 || s > 1.000000001) return std::nullopt;
  return a + d1 * t;
}

// Halves first where the sum could overflow.
Vec2 midpoint(Vec2 a, Vec2 b) {
  constexpr double kHalfMax = kMaxFinite / 2;
  auto mid = [](double u, double v) {
    // With u and v both 1.5e308 the plain sum is infinite, while halving first gives 1.5e308.
    // Ordinary values take the plain form, which does not lose the last bit of very small numbers.
    return std::fabs(u) > kHalfMax || std::fabs(v) > kHalfMax ? u / 2 + v / 2 : (u + v) / 2;
  };
  return {mid(a.x, b.x), mid(a.y, b.y)};
}

SpaceRef batch_space(const std::optional<std::string>& layout) {
  return layout ? SpaceRef(*layout) : SpaceRef();
}

// Gives null for a handle that is not in the drawing, so callers have to test the result.
const doc::Entity* find_entity(const doc::Drawing& d, doc::Handle h) {
  const doc::SharedEntity* e = doc::entity_by_handle(d, h);
  return e ? e->get() : nullptr;
}

// Applies each object's points in turn. One success is enough for the whole batch to succeed; an
// error comes back only when no point worked.
std::expected<BatchResult, CommandError> trim_extend_at_points(Session& session, const BatchList& batch, bool extend,
                                                               const TrimEdges& edges, bool quick, double tol) {
  // A private copy of the edge list that changes as cuts are made and is returned with the count.
  // When no list was given it stays unset throughout.
  std::optional<std::vector<doc::Handle>> working = edges.edges;
  std::size_t count = 0;
  std::optional<CommandError> held;
  for (const auto& [handle, points] : batch) {
    // Starts as the object itself and later holds what its cuts have left, so that each further
    // point can find the piece it lies on.
    std::vector<doc::Handle> pieces{handle};
    for (Vec2 p : points) {
      // Looked up again for each point, because the call further down edits the drawing between
      // rounds.
      const DocumentSlot* slot = session.current_document();
      if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
      // Nothing is left of this object once a cut has returned no pieces, as quick mode does when
      // it erases.
      if (pieces.empty()) continue;
      std::optional<doc::Handle> best;
      double best_d = std::numeric_limits<double>::infinity();
      for (doc::Handle piece : pieces)
        if (const doc::Entity* e = find_entity(*slot->drawing, piece)) {
          const double d = entity_pick_distance(*slot->drawing, *e, p.x, p.y, tol);
          // The points were taken from an outline approximated to tol, so they can lie slightly
          // off the real curve. With a tol of 0.02, pieces up to 0.06 away qualify, and the first
          // found wins a tie.
          if (d <= 3 * tol && d < best_d) best_d = d, best = piece;
        }
      if (!best) continue;
      auto r = trim_or_extend_object(session, *best, p, extend, TrimEdges{working, edges.extend_edges}, quick);
      if (r) {
        // An object can be cut and serve as an edge at the same time. Its handle is then replaced
        // by those of the remaining pieces, so that they still bound later cuts.
        if (working && std::ranges::find(*working, *best) != working->end()) {
          std::erase(*working, *best);
          for (doc::Handle h : *r)
            if (std::ranges::find(*working, h) == working->end()) working->push_back(h);
        }
        std::erase(pieces, *best);
        pieces.insert(pieces.end(), r->begin(), r->end());
        // Counts successful operations, not objects: one object cut at two points adds 2.
        ++count;
      } else {
        // Only the latest error is kept, and it is dropped if any other point succeeds.
        held = r.error();
      }
      // An object is extended once at most. Points that lie near no piece were passed over by the
      // continue above, so the first point that finds the object is the one used, even if
      // extending there fails.
      if (extend) break;
    }
  }
  if (count > 0) return BatchResult{count, std::move(working)};
  if (held) return std::unexpected(*held);
  return std::unexpected(CommandError::message("No objects found."));
}

// Edge mode word: extend, none or noextend in any case, blanks, underscores and hyphens
// left out; or a boolean.
std::expected<bool, CommandError> edge_mode_arg(std::string_view cmd, const Json& args) {
  // A missing or null value means no edge extension. contains() has to come first, because
  // operator[] on a const Json must not be given a missing key.
  if (!args.is_object() || !args.contains("edgeMode") || args["edgeMode"].is_null()) return false;
  const Json& v = args["edgeMode"];
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_string()) {
    const std::string text = v.get<std::string>();
    std::string w;
    // "No-Extend", "NO_EXTEND" and " no extend " all reduce to "noextend".
    for (char c : base::trim_ascii(text))
      if (c != ' ' && c != '_' && c != '-') w += base::ascii_lower(c);
    if (w == "extend") return true;
    if (w == "none" || w == "noextend") return false;
  }
  return std::unexpected(invalid_params_str(cmd, "`edgeMode` must be \"extend\" or \"none\""));
}

// Missing or null means standard. Case and outer blanks are ignored, but unlike the edge mode,
// characters inside the word must match.
std::expected<bool, CommandError> quick_mode_arg(std::string_view cmd, const Json& args) {
  if (!args.is_object() || !args.contains("mode") || args["mode"].is_null()) return false;
  const Json& v = args["mode"];
  if (v.is_string()) {
    const std::string w = base::ascii_to_lower(base::trim_ascii(v.get<std::string>()));
    if (w == "quick") return true;
    if (w == "standard") return false;
  }
  return std::unexpected(invalid_params_str(cmd, "`mode` must be \"quick\" or \"standard\""));
}

// Anything but an array counts as no list given, while an empty array gives an empty list. Entries
// that are not hex handles are skipped without an error.
std::optional<std::vector<doc::Handle>> edges_arg(const Json& args) {
  if (!args.is_object() || !args.contains("edges") || !args["edges"].is_array()) return std::nullopt;
  std::vector<doc::Handle> out;
  for (const Json& e : args["edges"])
    if (e.is_string())
      if (auto h = doc::parse_hex_handle(e.get<std::string>())) out.push_back(*h);
  return out;
}

// A single unreadable point rejects the whole list; skipping it would silently change the shape of
// the fence.
std::optional<std::vector<Vec2>> points_arg(const Json& v) {
  if (!v.is_array()) return std::nullopt;
  std::vector<Vec2> out;
  for (const Json& p : v) {
    auto q = json_point2(p);
    if (!q) return std::nullopt;
    out.push_back(*q);
  }
  return out;
}

// Arguments are tried in a fixed order: a fence wins over a crossing window, and either wins over
// handle and pick. Both modes are checked before that, so a bad word is refused whichever form is
// used.
HandlerResult trim_extend_api(Session& session, const Json& args, bool extend) {
  const std::string_view cmd = extend ? "extend" : "trim";
  const std::optional<std::vector<doc::Handle>> edge_list = edges_arg(args);
  auto edge_mode = edge_mode_arg(cmd, args);
  if (!edge_mode) return std::unexpected(edge_mode.error());
  // Extend reads the mode too, so a misspelt one is refused alike; it never erases.
  auto quick = quick_mode_arg(cmd, args);
  if (!quick) return std::unexpected(quick.error());
  const TrimEdges edges{edge_list, *edge_mode};
  const char* count_key = extend ? "extended" : "trimmed";
  if (args.is_object() && args.contains("fence") && !args["fence"].is_null()) {
    auto fence = points_arg(args["fence"]);
    if (!fence || fence->size() < 2 || fence->size() > 10000)
      return std::unexpected(invalid_params_str(cmd, "`fence` needs two or more points [[x,y], ...]"));
    auto r = trim_extend_by_fence(session, *fence, extend, edges, *quick);
    if (!r) return std::unexpected(r.error());
    return Json{{count_key, r->first}};
  }
  if (args.is_object() && args.contains("crossing") && !args["crossing"].is_null()) {
    auto corners = points_arg(args["crossing"]);
    if (!corners || corners->size() != 2)
      return std::unexpected(invalid_params_str(cmd, "`crossing` needs two corners [[x,y], [x,y]]"));
    // The angle 0 asks for a window parallel to the axes.
    auto r = trim_extend_by_crossing(session, (*corners)[0], (*corners)[1], 0.0, extend, edges, *quick);
    if (!r) return std::unexpected(r.error());
    return Json{{count_key, r->first}};
  }
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  if (handles->empty()) return std::unexpected(invalid_params_str(cmd, "`handle` is required"));
  std::optional<Vec2> pick = args.is_object() && args.contains("pick") ? json_point2(args["pick"]) : std::nullopt;
  if (!pick) return std::unexpected(invalid_params_str(cmd, "`pick` ([x, y]) is required"));
  // Only the first handle is used, since a single pick point can belong to just one object here.
  auto r = trim_or_extend_object(session, handles->front(), *pick, extend, edges, *quick);
  if (!r) return std::unexpected(r.error());
  // An extended object keeps its handle, so there is nothing to report. A trim returns the handles
  // of its pieces, and the list is empty when quick mode erased the object.
  if (extend) return Json(nullptr);
  Json list = Json::array();
  for (doc::Handle h : *r) list.push_back(doc::handle_hex(h));
  return Json{{"handles", std::move(list)}};
}

}  // namespace

// n points give n - 1 lines, and fewer than two give none. Writing i + 1 < size() avoids
// subtracting from an unsigned zero.
std::vector<doc::EntityKind> lines_between_points(const std::vector<Vec2>& points) {
  std::vector<doc::EntityKind> out;
  for (std::size_t i = 0; i + 1 < points.size(); ++i)
    out.emplace_back(doc::Line{{points[i].x, points[i].y, 0}, {points[i + 1].x, points[i + 1].y, 0}});
  return out;
}

// Returns crossings in path order, leaving out those within tol of a point in known. A fence
// corner lying on an object is met by both fence segments and so counts once, provided the caller
// passes the earlier hits. Crossings found within one call are not compared with each other.
std::vector<Vec2> fence_crossings(const std::vector<std::vector<Vec2>>& paths, Vec2 fence_start, Vec2 fence_end,
                                  const std::vector<Vec2>& known, double tol) {
  const bool drop_near = !known.empty() && std::isfinite(tol) && tol >= 0;
  std::vector<Vec2> out;
  for (const std::vector<Vec2>& path : paths)
    for (std::size_t k = 0; k + 1 < path.size(); ++k)
      if (auto x = piece_crossing(fence_start, fence_end, path[k], path[k + 1]))
        if (!drop_near || std::ranges::none_of(known, [&](Vec2 q) { return geom::length(q - *x) <= tol; }))
          out.push_back(*x);
  return out;
}

// Recognises the error by its wording, case included. Trim messages for a missing crossing must
// keep the letters "intersect", or quick mode stops erasing.
bool is_no_intersection_error(const CommandError& error) { return error.text().find("intersect") != std::string::npos; }

// Returns the handles that stand for the object afterwards: its own after extending, the pieces
// after trimming, none after erasing.
std::expected<std::vector<doc::Handle>, CommandError> trim_or_extend_object(Session& session, doc::Handle handle,
                                                                            Vec2 pick, bool extend,
                                                                            const TrimEdges& edges, bool quick) {
  if (extend) {
    auto r = extend_object_at_pick(session, handle, pick, edges);
    if (!r) return std::unexpected(r.error());
    return std::vector<doc::Handle>{handle};
  }
  auto r = trim_object_at_pick(session, handle, pick, edges);
  // Only quick mode combined with a missing intersection goes on to erase; any other failure is
  // returned unchanged and the object stays.
  if (r || !quick || !is_no_intersection_error(r.error())) return r;
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  doc::remove_entity_by_handle(doc::drawing_make_mut(slot->drawing), handle);
  return std::vector<doc::Handle>{};
}

std::expected<BatchResult, CommandError> trim_extend_by_fence(Session& session, const std::vector<Vec2>& fence,
                                                              bool extend, const TrimEdges& edges, bool quick) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  // This reference is used only while the batch is collected. Editing begins in
  // trim_extend_at_points, after the last read through it.
  const doc::Drawing& d = *slot->drawing;
  const std::optional<std::string> layout = current_space(session);
  const double tol = batch_tolerance(fence);
  BatchList batch;
  for (doc::Handle h : select_entities_by_fence(d, batch_space(layout), fence)) {
    const doc::Entity* e = find_entity(d, h);
    if (!e) continue;
    const std::vector<Chain> outline = pick::entity_to_polylines(d, *e, tol, false);
    // Gathers the hits of all fence segments on this object and is passed back in as the known
    // points for the next segment.
    std::vector<Vec2> taken;
    for (std::size_t i = 0; i + 1 < fence.size(); ++i) {
      const Vec2 a = fence[i];
      std::vector<Vec2> here = fence_crossings(outline, a, fence[i + 1], taken, tol);
      // Orders the hits along the fence: hits 7 and 3 away from the segment's start are used as 3,
      // then 7. This fixes which point an extension tries first.
      std::ranges::stable_sort(here, [&](Vec2 p, Vec2 q) { return geom::length(p - a) < geom::length(q - a); });
      taken.insert(taken.end(), here.begin(), here.end());
    }
    batch.emplace_back(h, std::move(taken));
  }
  return trim_extend_at_points(session, batch, extend, edges, quick, tol);
}

// Chooses one point per object, the one inside the window nearest to the first corner p1, and
// trims or extends there.
std::expected<BatchResult, CommandError> trim_extend_by_crossing(Session& session, Vec2 p1, Vec2 p2, double angle,
                                                                 bool extend, const TrimEdges& edges, bool quick) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  const doc::Drawing& d = *slot->drawing;
  const std::optional<std::string> layout = current_space(session);
  const bool turned = std::isfinite(angle) && angle != 0;
  std::array<Vec2, 4> c;
  if (turned) {
    // e1 and e2 are the window's own axes, and the diagonal is projected onto each to find the
    // other two corners. With an angle of pi/2 and a diagonal from (0,0) to (4,2), e1 is (0,-1)
    // and e2 is (1,0), giving the corners (0,0), (0,2), (4,2) and (4,0).
    const Vec2 dd = p2 - p1, e1{std::cos(angle), -std::sin(angle)}, e2{std::sin(angle), std::cos(angle)};
    c = {p1, p1 + e1 * geom::dot(dd, e1), p2, p1 + e2 * geom::dot(dd, e2)};
  } else {
    // The window may be drawn in any direction, so the corners are sorted before the box is built.
    const Vec2 lo{std::min(p1.x, p2.x), std::min(p1.y, p2.y)}, hi{std::max(p1.x, p2.x), std::max(p1.y, p2.y)};
    c = {lo, Vec2{hi.x, lo.y}, hi, Vec2{lo.x, hi.y}};
  }
  const double tol = batch_tolerance({c.begin(), c.end()});
  geom::Extents cbox;
  for (Vec2 q : c) cbox.add(q);
  const PickArea area = turned ? PickArea{PickQuad{c}} : PickArea{PickBox{cbox.min, cbox.max}};
  auto inside = [&](Vec2 q) { return point_in_pick_area(area, q.x, q.y, tol); };
  // A piece crosses the window when it starts or ends inside it or meets one of its sides.
  auto piece_crosses_window = [&](const geom::Segment& piece) {
    if (inside(geom::segment_point_at(piece, 0)) || inside(geom::segment_point_at(piece, 1))) return true;
    // The sides catch a piece that runs right through the window with both ends outside. The
    // modulo joins the fourth corner back to the first.
    for (std::size_t i = 0; i < 4; ++i)
      if (!geom::segment_intersections(piece, geom::LineGeom{c[i], c[(i + 1) % 4]}, false).empty()) return true;
    return false;
  };
  BatchList batch;
  for (doc::Handle h : select_by_window(d, batch_space(layout), p1.x, p1.y, p2.x, p2.y, true, angle)) {
    const doc::Entity* e = find_entity(d, h);
    // Narrows the window selection to objects with a curve that really passes through the window.
    if (!e || !any_curve_edge_passes(entity_curves(d, *e), piece_crosses_window)) continue;
    std::optional<Vec2> best;
    double best_d = std::numeric_limits<double>::infinity();
    auto consider = [&](Vec2 q) {
      if (!inside(q)) return;
      if (const double dd = geom::length(q - p1); dd < best_d) best_d = dd, best = q;
    };
    for (const Chain& ch : pick::entity_to_polylines(d, *e, tol, false)) {
      if (ch.size() < 2) continue;
      for (std::size_t k = 0; k + 1 < ch.size(); ++k) {
        const Vec2 q0 = ch[k], q1 = ch[k + 1], dd = q1 - q0;
        const double len2 = geom::dot(dd, dd);
        consider(q0);
        consider(q1);
        // The point of this piece nearest to p1, held between its ends. With p1 at (3,5) and a
        // piece from (0,0) to (10,0) the factor is 30/100 = 0.3, giving (3,0). A piece without
        // length uses its start, which avoids dividing by zero.
        consider(len2 <= 1e-18 ? q0 : q0 + dd * std::clamp(geom::dot(p1 - q0, dd) / len2, 0.0, 1.0));
        // The nearest point may lie outside the window while the piece still passes through it;
        // the crossings with the sides then supply the candidates.
        for (std::size_t i = 0; i < 4; ++i)
          if (auto x = piece_crossing(c[i], c[(i + 1) % 4], q0, q1)) consider(*x);
      }
    }
    if (best) batch.emplace_back(h, std::vector<Vec2>{*best});
  }
  return trim_extend_at_points(session, batch, extend, edges, quick, tol);
}

// Gives the parts of the outline that no other outline runs along, as open polylines. Each own
// piece is split where another chain ends, and each stretch is then tested at its middle. A line
// from 0 to 10 with a line from 4 to 6 lying on it, at a small tol, yields 0 to 4 and 6 to 10.
std::vector<doc::EntityKind> uncovered_outline(const doc::Drawing& drawing, const doc::EntityKind& geometry,
                                               const std::vector<doc::EntityKind>& others, double tol) {
  std::vector<doc::EntityKind> out;
  // Written as !(tol > 0) so that NaN is refused along with zero and negative values.
  if (!(tol > 0) || !std::isfinite(tol)) return out;
  auto chains_of = [&](const doc::EntityKind& k) {
    return pick::entity_to_polylines(drawing, doc::new_entity_with_defaults(k, doc::Handle{0}), tol, false);
  };
  // One straight piece of another outline. The flags mark a side where an open chain really ends,
  // as opposed to a joint with the next piece.
  struct Cover {
    Vec2 a, b;
    bool open_start = false, open_end = false;
  };
  std::vector<Cover> covers;
  std::vector<Vec2> splits;
  for (const doc::EntityKind& o : others)
    for (const Chain& c : chains_of(o)) {
      if (c.size() < 2) continue;
      // A closed chain returns exactly to its first point and has no free ends, so it contributes
      // no split points.
      const bool open = geom::length(c.front() - c.back()) > 0;
      if (open) {
        splits.push_back(c.front());
        splits.push_back(c.back());
      }
      // In a chain of four points the pieces are 0, 1 and 2: the first carries the start flag and
      // the last, where i + 2 equals 4, the end flag.
      for (std::size_t i = 0; i + 1 < c.size(); ++i)
        covers.push_back({c[i], c[i + 1], open && i == 0, open && i + 2 == c.size()});
    }
  const std::vector<Chain> own = chains_of(geometry);
  std::size_t points = 0;
  for (const Chain& c : own) points += c.size();
  // Limits the work to about four million point and cover pairs; with 2000 covers that is 2000
  // points. Beyond it the result is empty, just as for an outline that is fully covered. Dividing
  // instead of multiplying avoids overflow.
  if (!covers.empty() && points > 4000000 / covers.size()) return out;
  // Both outlines are approximated separately, so even identical curves can differ slightly; three
  // times tol allows for that.
  const double r = 3 * tol;
  auto covered = [&](Vec2 m) {
    for (const Cover& c : covers) {
      const Vec2 d = c.b - c.a;
      const double len2 = geom::dot(d, d);
      const double t = len2 <= 1e-18 ? 0.0 : geom::projection_ratio(m - c.a, d);
      // Beyond a free end nothing is covered. Without this test the clamp below would also hide a
      // stretch up to r past the end. At inner joints the clamp stays in force, which leaves no
      // gap at corners.
      if ((t < 0 && c.open_start) || (t > 1 && c.open_end)) continue;
      if (geom::length(m - (c.a + d * std::clamp(t, 0.0, 1.0))) <= r) return true;
    }
    return false;
  };
  // Collects consecutive uncovered stretches until a covered one or a break ends the run.
  std::vector<Vec2> chain;
  auto emit = [&] {
    // A run is written out only with two or more points, but it is cleared in either case, so the
    // next one starts empty.
    if (chain.size() >= 2) {
      doc::LwPolyline pl;
      for (Vec2 p : chain) pl.vertices.push_back({p, 0.0, 0.0, 0.0});
      out.emplace_back(std::move(pl));
    }
    chain.clear();
  };
  for (const Chain& c : own)
    for (std::size_t i = 0; i + 1 < c.size(); ++i) {
      const Vec2 s0 = c[i], s1 = c[i + 1], d = s1 - s0;
      const double len2 = geom::dot(d, d);
      std::vector<double> ts{0.0};
      if (len2 > 1e-18)
        for (Vec2 q : splits) {
          const double t = geom::projection_ratio(q - s0, d);
          // A free end splits this piece only if it lies within r of it and strictly between its
          // ends. Ends of outlines elsewhere in the drawing are ignored.
          if (t > 0 && t < 1 && geom::length(q - (s0 + d * t)) <= r) ts.push_back(t);
        }
      std::ranges::sort(ts);
      // The split values are all below 1, so 1 can be appended after sorting and the list stays in
      // order.
      ts.push_back(1.0);
      for (std::size_t k = 0; k + 1 < ts.size(); ++k) {
        const Vec2 a = s0 + d * ts[k], b = s0 + d * ts[k + 1];
        // Two outlines ending at the same spot give equal split values; the empty stretch between
        // them is skipped.
        if (!(geom::length(b - a) > 0)) continue;
        if (covered(midpoint(a, b))) {
          emit();
        } else if (!chain.empty() && chain.back() == a) {
          // A stretch that begins exactly where the run stops lengthens it, so neighbouring
          // stretches become one polyline instead of many.
          chain.push_back(b);
        } else {
          emit();
          chain = {a, b};
        }
      }
    }
  // Writes out the run that was still open when the last piece ended.
  emit();
  return out;
}

HandlerResult trim_api(Session& session, const Json& args) { return trim_extend_api(session, args, false); }
HandlerResult extend_api(Session& session, const Json& args) { return trim_extend_api(session, args, true); }

}  // namespace quodra::engine
