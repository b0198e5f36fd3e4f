// The polyline options, the join, and the fit and spline vertex lists.
#include "engine/cmd/pedit/pedit_edit.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/entity_edits.h"
#include "doc/header_vars.h"
#include "engine/args/arg_helpers.h"
#include "engine/args/call_args.h"
#include "engine/cmd/pedit/pedit_internal.h"
#include "engine/curves/piece_gathering.h"
#include "engine/entities/current_space_edits.h"
#include "engine/session/session.h"
#include "geom/bulge.h"
#include "geom/spline_construction.h"
#include "geom/spline_eval.h"
#include "engine/state/command_messages.h"
#include "engine/curves/segment_checks.h"

namespace quodra::engine {

namespace {

using geom::PolyVertex;
using geom::Vec2;

// Passed to the argument helpers with each message, so that bad-argument errors are reported under
// this command.
constexpr std::string_view kName = "pedit";

CommandError bad_args(std::string_view m) { return invalid_params_str(kName, m); }
CommandError locked() { return command_failed("The object is on a locked layer."); }
CommandError out_of_range() { return bad_args("vertex index out of range"); }

// A zero vector comes back as zero instead of dividing by its length; fit_default_tangent relies
// on that to notice coincident neighbours.
Vec2 unit(Vec2 v) { return geom::unit_or_zero(v); }
using geom::cross;

// A finite number that is at least 0, else 0; the default when absent.
double width_arg(const Json& args, std::string_view key, double fallback) {
  // The fallback covers only a missing key. A width that is present but negative becomes 0, so
  // {"startWidth": 2, "endWidth": -1} gives a taper from 2 to 0, while leaving out endWidth keeps
  // 2 at both ends.
  if (!args.is_object() || !args.contains(key)) return fallback;
  const double w = json_arg_f64_or(args, key, 0);
  return w >= 0 ? w : 0;
}

Json handle_result(doc::Handle h) { return Json{{"handle", doc::handle_hex(h)}}; }

// Pieces per control polygon side for the spline option, always from 1 to 64: a header value of 0
// or below also gives 1, 500 gives 64, and without a drawing or the variable it is 8.
std::uint64_t spline_segments(const Session& session) {
  const DocumentSlot* slot = session.current_document();
  double n = slot && slot->drawing ? doc::header_real_or(slot->drawing->header, "SPLINESEGS", 8) : 8;
  if (n < 2) return 1;
  return static_cast<std::uint64_t>(std::min(n, 64.0));
}

// The option words and their one-letter forms.
std::optional<std::string_view> option_word(std::string_view w) {
  // kWords and kLetters are matched by position, so an option must be added to both at the same
  // place. The letter is not always the initial: "vertex" is reached by "e". Matching is
  // case-sensitive and the result is always the full word.
  static constexpr std::string_view kWords[] = {"close", "open",    "join",    "width",   "fit",
                                                "spline", "decurve", "reverse", "ltypegen", "vertex"};
  static constexpr char kLetters[] = {'c', 'o', 'j', 'w', 'f', 's', 'd', 'r', 'l', 'e'};
  for (std::size_t i = 0; i < std::size(kWords); ++i)
    if (w == kWords[i] || (w.size() == 1 && w[0] == kLetters[i])) return kWords[i];
  return std::nullopt;
}

// Edits the caller's working copy pl and stores it at the end. Move, insert, straighten, width and
// regen share that final write; break stores its own result and returns early.
std::expected<Json, CommandError> vertex_action(Session& session, doc::Handle h, doc::LwPolyline& pl,
                                                const Json& args) {
  const std::optional<std::uint64_t> index = arg_unsigned(args, "index");
  if (!index) return std::unexpected(bad_args("`index` is required"));
  if (*index >= pl.vertices.size()) return std::unexpected(out_of_range());
  const std::size_t i = static_cast<std::size_t>(*index);
  std::string_view action = "move";
  // A missing action means "move", but one that is present and not a string becomes "", which
  // matches no branch and ends in the error below.
  if (args.is_object() && args.contains("action"))
    action = args.at("action").is_string() ? std::string_view(args.at("action").get_ref<const std::string&>()) : "";
  // Without index2 both marks are the same vertex: straighten then only removes the bulge after
  // it, and break splits there without dropping a segment. Only index has been range-checked here;
  // the straighten and break helpers check i2 themselves.
  const std::size_t i2 = static_cast<std::size_t>(arg_unsigned(args, "index2").value_or(i));
  if (action == "move") {
    auto to = require_point_arg(args, "to", kName);
    if (!to) return std::unexpected(to.error());
    pl.vertices[i].p = *to;
  } else if (action == "insert") {
    auto to = require_point_arg(args, "to", kName);
    if (!to) return std::unexpected(to.error());
    if (pl.vertices.size() >= kMaxPolylineVertices) return std::unexpected(bad_args("too many vertices"));
    // The bulge at vertex i describes the segment that is about to be split, so it is cleared and
    // both new segments are straight. The new vertex goes after i: inserting at index 1 of four
    // vertices makes it number 2, and at the last index it becomes the new last vertex.
    pl.vertices[i].bulge = 0;
    pl.vertices.insert(pl.vertices.begin() + static_cast<std::ptrdiff_t>(i) + 1, PolyVertex{*to, 0, 0, 0});
  } else if (action == "straighten") {
    auto v = straighten_polyline_vertices(pl.vertices, i, i2);
    if (!v) return std::unexpected(v.error());
    pl.vertices = std::move(*v);
  } else if (action == "break") {
    auto made = break_polyline_at_vertices(session, h, pl, i, i2);
    if (!made) return std::unexpected(made.error());
    Json list = Json::array();
    for (doc::Handle m : *made) list.push_back(doc::handle_hex(m));
    Json r = handle_result(h);
    r["handles"] = std::move(list);
    // Returning here matters: the write at the end of the function would put the unbroken vertices
    // in pl back over the first piece.
    return r;
  } else if (action == "width") {
    const double start = width_arg(args, "startWidth", 0);
    pl.vertices[i].start_width = start;
    pl.vertices[i].end_width = width_arg(args, "endWidth", start);
  } else if (action != "regen") {
    return std::unexpected(bad_args("action must be move, insert, straighten, break, width or regen"));
  }
  if (auto r = active_doc_set_entity_geometry(session, h, pl); !r) return std::unexpected(r.error());
  return handle_result(h);
}

// Reads the pieces to join from "handles2", or from "join" when "handles2" is not an array.
// Entries that cannot be a handle, such as negative numbers or fractions, are skipped without an
// error, so the list may come back empty.
std::vector<doc::Handle> join_candidates(const Json& args) {
  std::vector<doc::Handle> out;
  if (!args.is_object()) return out;
  const Json* list = nullptr;
  if (auto it = args.find("handles2"); it != args.end() && it->is_array()) list = &*it;
  else if (auto j = args.find("join"); j != args.end() && j->is_array()) list = &*j;
  if (!list) return out;
  for (const Json& v : *list)
    if ((v.is_string() || v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0)))
      if (std::optional<doc::Handle> h = json_value_as_handle(v)) out.push_back(*h);
  return out;
}

}  // namespace

// Applies one option to each handle in turn and stops at the first error. A single handle returns
// its result object directly; several are wrapped in a "results" array in the order of the
// handles.
HandlerResult pedit_api(Session& session, const Json& args) {
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  if (handles->empty()) return std::unexpected(bad_args("`handle` is required"));
  const std::optional<std::string_view> option = arg_str(args, "option");
  if (!option) return std::unexpected(bad_args("`option` is required"));
  std::string word(*option);
  // option_word knows only lower-case words, and pedit_apply_option does not fold case itself, so
  // "Close" has to become "close" here.
  for (char& c : word)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  Json results = Json::array();
  for (doc::Handle h : *handles) {
    auto r = pedit_apply_option(session, h, word, args);
    if (!r) return std::unexpected(r.error());
    results.push_back(std::move(*r));
  }
  if (results.size() == 1) return results.front();
  return Json{{"results", std::move(results)}};
}

// Works on pl, a polyline copy of the entity, and writes it back once at the end, so an error
// found on the way leaves the entity as it was. Lines and arcs are converted first unless
// "convert" is false. Join and vertex store their own results and return before the final write.
std::expected<Json, CommandError> pedit_apply_option(Session& session, doc::Handle h, std::string_view option,
                                                     const Json& args) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  const doc::SharedEntity* found = doc::entity_by_handle(*slot->drawing, h);
  if (!found || !*found) return std::unexpected(command_failed("no such object"));
  if (entity_is_locked(session, h)) return std::unexpected(locked());
  const doc::EntityKind& kind = (*found)->kind;
  const bool curve = kind.is<doc::Line>() || kind.is<doc::Arc>();
  if (curve && args.is_object() && args.contains("convert") && args.at("convert") == false)
    return std::unexpected(command_failed("Object selected is not a polyline."));
  std::optional<doc::LwPolyline> as_polyline = entity_as_polyline(kind);
  if (!as_polyline) return std::unexpected(command_failed("Object selected is not a polyline."));
  doc::LwPolyline pl = std::move(*as_polyline);

  // The longest option word, "ltypegen", has 8 letters, so anything longer cannot match.
  const std::optional<std::string_view> word =
      option.empty() || option.size() > 8 ? std::nullopt : option_word(option);
  if (!word) return std::unexpected(bad_args("unknown option"));
  if (*word == "close") {
    // A polyline of a single vertex has nothing to close and stays open.
    pl.closed = pl.vertices.size() > 1;
  } else if (*word == "open") {
    pl.closed = false;
  } else if (*word == "join") {
    // A line or arc stays a polyline whether or not anything joins it; a polyline is
    // left untouched when nothing does.
    if (curve)
      if (auto r = active_doc_set_entity_geometry(session, h, pl); !r) return std::unexpected(r.error());
    // pedit_join works from the handle and the stored entity, not from pl. It writes the joined
    // geometry itself, so this branch must not fall through to the final write, which would
    // replace it with the vertices from before the join.
    auto joined = pedit_join(session, h, join_candidates(args), json_arg_f64_or(args, "fuzz", 0));
    if (!joined) return std::unexpected(joined.error());
    Json r = handle_result(h);
    r["joined"] = *joined;
    return r;
  } else if (*word == "width") {
    auto w = require_number_arg(args, "width", kName);
    if (!w) return std::unexpected(w.error());
    if (*w < 0) return std::unexpected(bad_args("width must be non-negative"));
    pl.const_width = *w;
    // Per-vertex widths are cleared, so that tapers set earlier do not remain beside the new
    // constant width.
    for (PolyVertex& v : pl.vertices) v.start_width = v.end_width = 0;
  } else if (*word == "fit") {
    auto tangents = parse_fit_tangents(args.is_object() && args.contains("tangents") ? args.at("tangents") : Json(),
                                       pl.vertices.size());
    if (!tangents) return std::unexpected(tangents.error());
    pl.vertices = polyline_curve_fit(pl.vertices, pl.closed, *tangents);
  } else if (*word == "spline") {
    pl.vertices = polyline_spline_fit(pl.vertices, pl.closed, spline_segments(session));
  } else if (*word == "decurve") {
    // Only the bulges go; vertices added by an earlier fit stay. Three open vertices fitted to
    // five remain five, joined by straight segments.
    for (PolyVertex& v : pl.vertices) v.bulge = 0;
  } else if (*word == "reverse") {
    pl.vertices = reverse_polyline_vertices(pl.vertices, pl.closed);
  } else if (*word == "ltypegen") {
    // Without "on" the flag is toggled.
    pl.plinegen = arg_bool(args, "on", !pl.plinegen);
  } else {
    return vertex_action(session, h, pl, args);
  }
  if (auto r = active_doc_set_entity_geometry(session, h, pl); !r) return std::unexpected(r.error());
  return handle_result(h);
}

// Joins whichever candidates connect to the open target within fuzz and returns how many were
// absorbed. The target keeps its handle and takes the whole chain; absorbed pieces are deleted.
// Unsuitable candidates (missing, locked, closed or of another type) are skipped, not reported.
std::expected<std::uint64_t, CommandError> pedit_join(Session& session, doc::Handle target,
                                                      const std::vector<doc::Handle>& candidates, double fuzz) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  const doc::Drawing& drawing = *slot->drawing;
  const doc::SharedEntity* found = doc::entity_by_handle(drawing, target);
  std::optional<doc::LwPolyline> pl = found && *found ? entity_as_polyline((*found)->kind) : std::nullopt;
  if (!pl) return std::unexpected(command_failed("Select a polyline."));
  if (pl->closed) return std::unexpected(command_failed("Cannot join to a closed polyline."));
  // Joining removes the pieces it absorbs: neither the target nor a piece may be locked.
  if (entity_is_locked(session, target)) return std::unexpected(locked());
  // A deque, because pieces are added at both ends.
  std::deque<geom::Segment> chain;
  for (geom::Segment& s : geom::polyline_segments({pl->vertices, false})) chain.push_back(std::move(s));
  // Without a segment there is no end to join to; this is a result of 0, not an error.
  if (chain.empty()) return 0;

  struct Candidate {
    doc::Handle handle;
    std::vector<geom::Segment> segments;
  };
  std::vector<Candidate> pool;
  // ends and pool are filled together and share their indexes: chain_pieces sees only ends, and
  // step.piece is then used to look up pool. A candidate must be pushed to both or to neither.
  std::vector<PieceEnds> ends;
  // Starting with the target keeps it from being joined to itself, and a handle given twice is
  // used once. Without this the same piece could be added to the chain and removed twice.
  std::unordered_set<std::uint64_t> seen{target.value};
  for (doc::Handle h : candidates) {
    if (!seen.insert(h.value).second) continue;
    const doc::SharedEntity* e = doc::entity_by_handle(drawing, h);
    if (!e || !*e) continue;
    const doc::EntityKind& k = (*e)->kind;
    const auto* cpl = k.get_if<doc::LwPolyline>();
    if (!(k.is<doc::Line>() || k.is<doc::Arc>() || (cpl && !cpl->closed))) continue;
    if (entity_is_locked(session, h)) continue;
    std::optional<SegmentChain> segs = entity_to_segments(k);
    if (!segs) continue;
    ends.push_back({geom::path_segment_start_point(segs->segments.front()), geom::path_segment_end_point(segs->segments.back())});
    pool.push_back({h, std::move(segs->segments)});
  }
  // A fuzz of 0 still allows 1e-6, so ends that differ by rounding connect. NaN is handled
  // separately because std::max(NaN, 1e-6) would return NaN, and every distance comparison with it
  // would be false.
  const double f = std::isnan(fuzz) ? 1e-6 : std::max(fuzz, 1e-6);
  const std::vector<ChainStep> steps =
      chain_pieces(ends, geom::path_segment_start_point(chain.front()), geom::path_segment_end_point(chain.back()), f, StartSideOrder::StartFirst);
  if (steps.empty()) return 0;
  // The steps must be applied in order, since a later piece may attach to an earlier one. A
  // reversed piece is turned round first, so that its segments always run in the direction of the
  // chain, also when they are put in front.
  for (const ChainStep& step : steps) {
    std::vector<geom::Segment>& segs = pool[step.piece].segments;
    const bool reverse = step.attach == Attach::AppendReversed || step.attach == Attach::PrependReversed;
    if (reverse) {
      std::vector<geom::Segment> back;
      reverse_segment_path(segs, back);
      segs = std::move(back);
    }
    if (step.attach == Attach::Append || step.attach == Attach::AppendReversed) chain.insert(chain.end(), segs.begin(), segs.end());
    else chain.insert(chain.begin(), segs.begin(), segs.end());
  }
  // The same tolerance decides whether the finished chain closes: ends 0.5 apart close with a fuzz
  // of 1 but stay open with 0.1.
  const bool closed = geom::length(geom::path_segment_start_point(chain.front()) - geom::path_segment_end_point(chain.back())) <= f;
  doc::LwPolyline joined{segments_to_polyline({chain.begin(), chain.end()}, closed), closed, pl->const_width,
                         pl->elevation, pl->plinegen};
  // The new geometry and the removals are made on working and reach the document together when
  // slot->drawing is assigned. An error before that leaves the slot's drawing in place.
  DrawingPtr working = slot->drawing;
  doc::Drawing& d = doc::drawing_make_mut(working);
  if (auto r = doc::set_entity_geometry(d, target, std::move(joined)); !r) return std::unexpected(command_error_from_display(r.error()));
  for (const ChainStep& step : steps) doc::remove_entity_by_handle(d, pool[step.piece].handle);
  slot->drawing = std::move(working);
  return steps.size();
}

// The tangent at an inner vertex, or at any vertex of a closed polyline, is parallel to the chord
// between its two neighbours; at an open end it follows the end segment. Where those points
// coincide it falls back to (1, 0), so the result always has a direction.
Vec2 fit_default_tangent(const std::vector<Vec2>& p, std::size_t i, bool closed) {
  const std::size_t n = p.size();
  Vec2 t{0, 0};
  if (n == 0) return {1, 0};
  if (closed) t = unit(p[(i + 1) % n] - p[(i + n - 1) % n]);
  else if (i == 0) t = n > 1 ? unit(p[1] - p[0]) : Vec2{0, 0};
  else if (i + 1 >= n) t = unit(p[i] - p[i - 1]);
  else t = unit(p[i + 1] - p[i - 1]);
  return geom::length(t) == 0 ? Vec2{1, 0} : t;
}

// A tangent set for the vertex wins. For (0,0), (10,0), (10,10) the default at vertex 1 is (0.707,
// 0.707); mirrored about the first chord (1, 0) it gives (0.707, -0.707) at vertex 0.
Vec2 fit_vertex_tangent(const std::vector<Vec2>& p, std::size_t i, bool closed, const FitTangents& tangents) {
  if (i < tangents.size() && tangents[i]) return *tangents[i];
  const std::size_t n = p.size();
  if (closed || n < 2 || (i > 0 && i + 1 < n)) return fit_default_tangent(p, i, closed);
  // At an open end the neighbour's tangent is mirrored about the end chord, so the
  // curve leaves the end as it would arrive from a symmetric continuation.
  Vec2 b, u;
  if (i == 0) {
    b = fit_default_tangent(p, 1, closed);
    u = unit(p[1] - p[0]);
  } else {
    // The last end is treated like the first one seen backwards: tangent and chord both point back
    // into the polyline, and the mirrored result is negated below to face forward again.
    b = fit_default_tangent(p, n - 2, closed) * -1.0;
    u = unit(p[n - 2] - p[n - 1]);
  }
  Vec2 t = u * (2 * geom::dot(b, u)) - b;
  if (i != 0) t = t * -1.0;
  return geom::length(t) < 1e-12 ? u : t / geom::length(t);
}

// Replaces each segment by two arcs that meet at a new vertex j and share a tangent there.
// Original vertex i lands at index 2i, so 3 open vertices become 5 and 3 closed ones become 6. Old
// bulges are ignored, and with fewer than 3 vertices they are just cleared.
std::vector<PolyVertex> polyline_curve_fit(const std::vector<PolyVertex>& vertices, bool closed,
                                           const FitTangents& tangents) {
  const std::size_t n = vertices.size();
  if (n < 3) {
    std::vector<PolyVertex> out = vertices;
    for (PolyVertex& v : out) v.bulge = 0;
    return out;
  }
  std::vector<Vec2> p;
  for (const PolyVertex& v : vertices) p.push_back(v.p);
  std::vector<Vec2> t(n);
  for (std::size_t i = 0; i < n; ++i) t[i] = fit_vertex_tangent(p, i, closed, tangents);
  auto finite_or_zero = [](double b) { return std::isfinite(b) ? b : 0.0; };
  std::vector<PolyVertex> out;
  const std::size_t segments = closed ? n : n - 1;
  out.reserve(2 * segments + 1);
  for (std::size_t i = 0; i < segments; ++i) {
    const Vec2 p0 = p[i], p1 = p[(i + 1) % n], t0 = t[i], t1 = t[(i + 1) % n];
    const Vec2 d = p1 - p0;
    // Finds the length a for which the points p0 + t0*a and p1 - t1*a lie exactly 2a apart, which
    // makes their midpoint j the joint of two tangent arcs. That is c*a*a + 2*s*a - dd = 0, and it
    // holds only for unit tangents. From (0,0) to (10,10) with tangents (1,0) and (0,1): c is 2, s
    // is 20, dd is 200, a is 4.142 and j is (7.071, 2.929), halfway along the quarter circle.
    const double dd = geom::dot(d, d), c = 2 * (1 - geom::dot(t0, t1));
    double a;
    // With parallel tangents c is 0 and the quadratic becomes linear, leaving dd / (4g). If the
    // chord is also square to them g is 0 too; j is then the chord's midpoint whatever a is, and
    // the arcs are two half circles.
    if (std::abs(c) < 1e-12) {
      const double g = geom::dot(d, t1);
      a = std::abs(g) < 1e-12 ? std::sqrt(dd) / 2 : dd / (4 * g);
    } else {
      const double s = geom::dot(d, t0 + t1);
      a = (std::sqrt(std::max(c * dd + s * s, 0.0)) - s) / c;
    }
    const Vec2 j = (p0 + t0 * a + p1 - t1 * a) / 2;
    double b1 = 0, b2 = 0;
    if (geom::length(j - p0) >= 1e-9 && geom::length(t0) > 1e-9) {
      const Vec2 q = j - p0;
      // The angle between tangent and chord is half the arc's included angle, and a bulge is the
      // tangent of a quarter of it, hence the division by 2. In the quarter-circle example the
      // angle is 22.5 degrees and the bulge 0.199.
      b1 = std::tan(std::atan2(cross(t0, q), geom::dot(t0, q)) / 2);
    }
    if (geom::length(j - p1) >= 1e-9 && geom::length(t1) > 1e-9) {
      // The second arc is measured backwards from p1, which flips the turning direction, so the
      // sign is flipped back.
      const Vec2 q = j - p1, m = t1 * -1.0;
      b2 = -std::tan(std::atan2(cross(m, q), geom::dot(m, q)) / 2);
    }
    // The whole taper of the old segment falls on the first arc; the second keeps the end width
    // throughout.
    out.push_back({p0, finite_or_zero(b1), vertices[i].start_width, vertices[i].end_width});
    out.push_back({j, finite_or_zero(b2), vertices[i].end_width, vertices[i].end_width});
  }
  if (!closed) out.push_back({p[n - 1], 0, 0, 0});
  return out;
}

// Samples a curve that uses the vertices as control points, so it generally does not pass through
// the inner ones. Bulges and widths are not carried over. Fewer than 3 vertices come back
// unchanged.
std::vector<PolyVertex> polyline_spline_fit(const std::vector<PolyVertex>& vertices, bool closed,
                                            std::uint64_t pieces) {
  const std::size_t n = vertices.size();
  if (n < 3) return vertices;
  // Limits the pieces per side so that n * k stays within kMaxPolylineVertices, with at least one
  // piece each.
  const std::uint64_t per = n > kMaxPolylineVertices ? 1 : std::max<std::uint64_t>(kMaxPolylineVertices / n, 1);
  const std::uint64_t k = std::max<std::uint64_t>(std::min(per, pieces), 1);
  std::vector<Vec2> p;
  for (const PolyVertex& v : vertices) p.push_back(v.p);
  std::vector<PolyVertex> out;
  if (closed) {
    out.reserve(n * k);
    for (std::size_t j = 0; j < n; ++j) {
      const Vec2 q0 = p[(j + n - 1) % n], q1 = p[j], q2 = p[(j + 1) % n], q3 = p[(j + 2) % n];
      for (std::uint64_t l = 0; l < k; ++l) {
        // Uniform cubic B-spline weights, which add up to 6. At w = 0 the point is (q0 + 4*q1 +
        // q2) / 6. w never reaches 1, because that point is the first one of the next span and
        // would be doubled.
        const double w = static_cast<double>(l) / static_cast<double>(k), w2 = w * w, w3 = w2 * w;
        const Vec2 pt = (q0 * ((1 - w) * (1 - w) * (1 - w)) + q1 * (3 * w3 - 6 * w2 + 4) +
                         q2 * (-3 * w3 + 3 * w2 + 3 * w + 1) + q3 * w3) /
                        6;
        out.push_back({pt, 0, 0, 0});
      }
    }
    return out;
  }
  // Three control points allow only degree 2; four or more give a cubic.
  const geom::Spline s = geom::spline_from_control_points(p, std::min<std::uint64_t>(3, n - 1));
  const std::uint64_t count = std::min<std::uint64_t>(k * (n - 1), kMaxPolylineVertices);
  const auto [a, b] = geom::spline_domain(s);
  out.reserve(count + 1);
  // Both ends of the domain are included, so count pieces give count + 1 points: 3 vertices at 8
  // pieces per side give 17.
  for (std::uint64_t m = 0; m <= count; ++m)
    out.push_back({geom::spline_point_at(s, a + static_cast<double>(m) * (b - a) / static_cast<double>(count)), 0, 0, 0});
  return out;
}

// Returns one slot per vertex, empty where no tangent was given; null input leaves all of them
// empty. If an index occurs twice, the later entry wins.
std::expected<FitTangents, CommandError> parse_fit_tangents(const Json& value, std::size_t n) {
  FitTangents out(n);
  if (value.is_null()) return out;
  if (!value.is_array()) return std::unexpected(bad_args("`tangents` must be an array of {index, angle | direction}"));
  for (const Json& item : value) {
    const std::optional<std::uint64_t> index = item.is_object() ? arg_unsigned(item, "index") : std::nullopt;
    if (!index) return std::unexpected(bad_args("each tangent needs an `index`"));
    // A direction given as a point wins over an angle given beside it.
    std::optional<Vec2> dir;
    if (auto d = item.find("direction"); d != item.end()) dir = json_point2(*d);
    if (auto a = item.find("angle"); !dir && a != item.end() && a->is_number() && std::isfinite(a->get<double>())) {
      // Degrees to radians: an angle of 45 gives (0.707, 0.707).
      const double rad = a->get<double>() * 0.017453292519943295;
      dir = Vec2{std::cos(rad), std::sin(rad)};
    }
    if (!dir) return std::unexpected(bad_args("each tangent needs an `angle` (degrees) or a `direction`"));
    const double len = geom::length(*dir);
    // Written as a negated comparison so that a NaN length is refused too.
    if (!(len > 1e-12)) return std::unexpected(bad_args("a tangent direction can't be zero"));
    if (*index >= n) return std::unexpected(bad_args("tangent vertex index out of range"));
    // polyline_curve_fit needs unit tangents, so (3, 4) is stored as (0.6, 0.8).
    dir = *dir * (1 / len);
    out[static_cast<std::size_t>(*index)] = *dir;
  }
  return out;
}

// Removes the vertices strictly between the two marks, given in either order, and makes the
// segment after the lower mark straight. With five vertices and marks 1 and 3, vertices 0, 1, 3
// and 4 remain. The higher mark keeps its bulge, which belongs to the segment after it.
std::expected<std::vector<PolyVertex>, CommandError> straighten_polyline_vertices(const std::vector<PolyVertex>& v,
                                                                                  std::size_t i, std::size_t j) {
  if (i >= v.size() || j >= v.size()) return std::unexpected(out_of_range());
  const std::size_t lo = std::min(i, j), hi = std::max(i, j);
  std::vector<PolyVertex> out(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(lo) + 1);
  out.back().bulge = 0;
  // With equal marks, lo + 1 keeps the marked vertex from being copied twice.
  out.insert(out.end(), v.begin() + static_cast<std::ptrdiff_t>(std::max(hi, lo + 1)), v.end());
  return out;
}

// Cuts out the stretch between the marks. The first piece keeps handle h and any other becomes a
// new entity; the returned list starts with h.
std::expected<std::vector<doc::Handle>, CommandError> break_polyline_at_vertices(Session& session, doc::Handle h,
                                                                                const doc::LwPolyline& pl,
                                                                                std::size_t i, std::size_t j) {
  if (entity_is_locked(session, h)) return std::unexpected(locked());
  const std::vector<PolyVertex>& v = pl.vertices;
  const std::size_t n = v.size();
  if (i >= n || j >= n) return std::unexpected(out_of_range());
  const std::size_t lo = std::min(i, j), hi = std::max(i, j);
  using Run = std::optional<std::vector<PolyVertex>>;
  std::vector<Run> runs;
  auto slice = [&](std::size_t from, std::size_t to) {  // inclusive, from <= to
    return std::vector<PolyVertex>(v.begin() + static_cast<std::ptrdiff_t>(from),
                                   v.begin() + static_cast<std::ptrdiff_t>(to) + 1);
  };
  if (!pl.closed) {
    if (lo == hi && (lo == 0 || lo + 1 == n)) return std::unexpected(command_failed("Cannot break a polyline at its end vertex."));
    // Equal marks put the vertex in both runs: four vertices broken at 1 give 0-1 and 1-2-3. Marks
    // 1 and 2 give 0-1 and 2-3, dropping the segment between them.
    runs = {slice(0, lo), slice(hi, n - 1)};
  } else {
    // A closed polyline opens: what runs from the higher mark round to the lower stays.
    std::vector<PolyVertex> run = slice(hi, n - 1);
    const std::vector<PolyVertex> head = slice(0, lo);
    run.insert(run.end(), head.begin(), head.end());
    runs = {std::move(run)};
  }
  std::vector<doc::LwPolyline> pieces = open_polyline_pieces(runs, pl);
  if (pieces.empty()) return std::unexpected(command_failed("Breaking there would remove the whole polyline."));
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  const doc::SharedEntity* found = doc::entity_by_handle(*slot->drawing, h);
  const std::optional<doc::Space> space = doc::space_of_entity(*slot->drawing, h);
  if (!found || !*found || !space) return std::unexpected(command_failed(no_such_object()));
  // Copied by value, so that the new pieces can take over the original's common properties after
  // the drawing has been edited.
  const doc::Common common = (*found)->common;
  DrawingPtr working = slot->drawing;
  doc::Drawing& d = doc::drawing_make_mut(working);
  if (auto r = doc::set_entity_geometry(d, h, std::move(pieces.front())); !r) return std::unexpected(command_error_from_display(r.error()));
  std::vector<doc::Handle> made{h};
  for (std::size_t k = 1; k < pieces.size(); ++k) {
    auto added = doc::add_entity(d, *space, common, std::move(pieces[k]));
    if (!added) return std::unexpected(command_error_from_display(added.error()));
    made.push_back(*added);
  }
  // All pieces appear in the document at once; a failure while adding one returns earlier and
  // leaves the slot's drawing as it was.
  slot->drawing = std::move(working);
  return made;
}

}  // namespace quodra::engine
