// The spline edit operations and their argument readers.
#include "engine/cmd/splinedit/splinedit_ops.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/args/call_args.h"
#include "engine/cmd/splinedit/splinedit_internal.h"
#include "engine/curves/piece_gathering.h"
#include "geom/spline_construction.h"
#include "geom/spline_edit.h"
#include "geom/spline_join.h"
#include "geom/spline_eval.h"
#include "geom/spline_fit.h"
#include "geom/spline_nearest.h"

namespace quodra::engine {

namespace {

using geom::Spline;
using geom::Vec2;
using Json = nlohmann::json;
using Result = std::expected<doc::EntityKind, CommandError>;

// Caps on the size of what an edit can build: fit points after an insert or a given `fit` list,
// and segments of a sampled polyline. An order is the degree plus one, so the highest degree that
// can be asked for is 25.
constexpr std::size_t kMaxFit = 20000;
constexpr std::size_t kMaxSegments = 20000;
constexpr std::uint64_t kMaxOrder = 26;
// The bound for points that repeat each other, as in a kink. Tests of whether a curve's two ends
// meet, or a pick lands on a fit point, use the looser 1e-9.
constexpr double kSamePlace = 1e-12;

CommandError invalid(std::string message) { return invalid_params("splinedit", std::move(message)); }
std::unexpected<CommandError> no_fit_data() { return std::unexpected(command_failed("The spline has no fit data.")); }

bool same_place(Vec2 a, Vec2 b) { return geom::length(a - b) < kSamePlace; }

// A closed curve counts as periodic when its knots do not start with a clamped run. With degree 3,
// knots 0 0 0 0 1 give false and -3 -2 -1 0 1 give true. A closed curve with too few knots to look
// at index `degree` also counts as periodic, which avoids reading past the end.
bool periodic(const Spline& s) {
  return !s.closed ? false : !s.knots.empty() && (s.degree >= s.knots.size() || s.knots[0] != s.knots[s.degree]);
}

std::expected<std::size_t, CommandError> arg_index(const Json& args, std::string_view key = "index") {
  if (auto v = arg_unsigned(args, key)) return *v;
  return std::unexpected(invalid(fmt::format("`{}` is required", key)));
}

// Three outcomes: nullopt when the key is absent or null, an error when the value is no usable
// direction, else a vector. Lengths above 1e-12 and up to 1e-9 come back as zero, longer ones as a
// unit vector. Writing the test as !(len > 1e-12) also refuses NaN.
std::expected<std::optional<Vec2>, CommandError> arg_direction(const Json& args, std::string_view key) {
  const Json* v = args.is_object() && args.contains(key) ? &args.at(key) : nullptr;
  if (!v || v->is_null()) return std::nullopt;
  std::optional<Vec2> d = json_point2(*v);
  const double len = d ? geom::length(*d) : 0.0;
  if (!d || !(len > 1e-12)) return std::unexpected(invalid(fmt::format("`{}` must be a direction [dx, dy]", key)));
  if (len <= 1e-9) return Vec2{0, 0};
  return Vec2{d->x / len, d->y / len};
}

// The curve through the points. Repeats make kinks but no shape: too few distinct places
// would give a record that no evaluation can read, so that is refused instead.
Result refit(std::span<const Vec2> points, bool closed, const geom::FitOptions& opts) {
  const std::size_t minimum = closed ? 3 : 2;
  // Distinct places are counted on a deduped copy, while the full list goes on to the fit below,
  // so repeats still make their kinks.
  if (geom::dedupe_fit_points(points, closed).first.size() < minimum)
    return std::unexpected(command_failed(fmt::format("A spline needs at least {} fit points.", minimum)));
  Spline s = geom::spline_through_points(points, closed, opts);
  if (!geom::spline_is_valid(s)) return std::unexpected(command_failed("The spline is invalid."));
  return s;
}

Vec2 point_or_first(const Spline& s, double t) {
  if (geom::spline_is_valid(s)) return geom::spline_eval(s, t);
  return s.control.empty() ? Vec2{0, 0} : s.control.front();
}

// Falls back to the start of the domain when no nearest parameter is found, so callers have a
// parameter in every case.
double closest_param(const Spline& s, Vec2 p) {
  if (std::optional<double> t = geom::spline_nearest_param(s, p)) return *t;
  return geom::spline_domain(s).first;
}

// Drops one closing repeat at most, and leaves a list of two points alone so that an open curve
// can still be made from the result.
std::vector<Vec2> points_without_closing_duplicate(std::vector<Vec2> points) {
  if (points.size() > 2 && geom::length(points.back() - points.front()) <= 1e-9) points.pop_back();
  return points;
}

// Control vertex edits go through this because fit edits rebuild the curve from `fit`: points left
// over from before would bring the old shape back. The spline is taken by value, so the caller's
// stays as it was.
Spline without_fit(Spline s) {
  s.fit.clear();
  s.fit_opts = geom::FitOptions{};
  return s;
}

std::expected<void, CommandError> fit_index_ok(const Spline& s, std::size_t index) {
  if (s.fit.empty()) return no_fit_data();
  if (index >= s.fit.size()) return std::unexpected(invalid("fit point index out of range"));
  return {};
}

// Fit data wins over control points when there is any to rebuild from. A spline that is already
// open is returned unchanged.
Result open_spline(const Spline& s) {
  if (!s.closed) return s;
  if (s.fit.size() >= 2) return refit(points_without_closing_duplicate(s.fit), false, s.fit_opts);
  // The logical control points: a periodic curve's wrapped copies would run the open
  // curve round its old closing span a second time.
  std::vector<Vec2> pts(s.control.begin(), s.control.begin() + static_cast<std::ptrdiff_t>(distinct_control_count(s)));
  return geom::spline_from_control_points(points_without_closing_duplicate(std::move(pts)), s.degree);
}

Result close_spline(const Spline& s) {
  if (s.closed) return s;
  if (s.fit.size() >= 2) return refit(s.fit, true, s.fit_opts);
  std::vector<Vec2> pts = s.control;
  // Ending on the first point brings the curve back to its start. Four corners become five control
  // points, the last of which distinct_control_count leaves out when the result is not periodic.
  if (!pts.empty()) pts.push_back(pts.front());
  Spline c = geom::spline_from_control_points(std::move(pts), s.degree);
  c.closed = true;
  return c;
}

Result to_polyline(const Spline& s, const Json& args) {
  std::size_t precision = 10;
  if (auto p = arg_unsigned(args, "precision")) precision = std::clamp<std::size_t>(*p, 1, 99);
  const std::size_t n = s.control.size();
  // Precision counts segments per control point, with a floor of two points. Five control points
  // at the default 10 give 50 segments; 300 at 99 would give 29700 and are cut to 20000.
  const std::size_t segments = std::min(precision * (n < 3 ? 2 : n), kMaxSegments);
  // The curve is defined from knots[degree] to knots[n], so the lead-in and tail knots of a
  // periodic curve are not sampled. Where the knot list is too short, 0 and 1 stand in.
  const double t0 = s.knots.size() > s.degree ? s.knots[s.degree] : 0.0;
  const double t1 = s.knots.size() > n ? s.knots[n] : 1.0;
  doc::LwPolyline pl;
  pl.closed = s.closed;
  pl.vertices = spline_sample_vertices(s, 0, segments, t0, t1, segments);
  // On a closed curve the last sample falls on the first, and the polyline's closed flag already
  // draws that last segment.
  if (s.closed && pl.vertices.size() > 2) pl.vertices.pop_back();
  return pl;
}

Result spline_fit_add(const Spline& s, std::size_t index, Vec2 to, bool before) {
  if (s.fit.empty()) return no_fit_data();
  if (index >= s.fit.size()) return std::unexpected(invalid("fit point index out of range"));
  if (s.fit.size() >= kMaxFit) return std::unexpected(command_failed("Too many fit points."));
  std::size_t at = index;
  // Adding after a point steps over its repeats, so that a kink is not split. With fit points A B
  // B C and index 1, `at` goes from 2 to 3 and the new point lands between B and C.
  if (!before) {
    at = index + 1;
    while (at < s.fit.size() && same_place(s.fit[at], s.fit[index])) ++at;
  }
  std::vector<Vec2> pts = s.fit;
  pts.insert(pts.begin() + static_cast<std::ptrdiff_t>(std::min(at, pts.size())), to);
  return refit(pts, s.closed, s.fit_opts);
}

Result spline_fit_move(const Spline& s, std::size_t index, Vec2 to) {
  if (auto ok = fit_index_ok(s, index); !ok) return std::unexpected(ok.error());
  std::vector<Vec2> pts = s.fit;
  const Vec2 old = pts[index];
  pts[index] = to;
  // Repeats that follow move along, so a kink stays a kink: A B B C with index 1 becomes A T T C.
  // The search looks forward, so a run moves whole when the index names its first point. It
  // compares with `old` because pts[index] is already overwritten.
  for (std::size_t i = index + 1; i < pts.size() && same_place(pts[i], old); ++i) pts[i] = to;
  return refit(pts, s.closed, s.fit_opts);
}

// Removes all fit points at that place, wherever they stand in the list, so a kink goes in one
// step. Deleting index 0 of A B B C A leaves B B C. The count here includes repeats; refit then
// counts distinct places.
Result fit_delete(const Spline& s, std::size_t index) {
  if (auto ok = fit_index_ok(s, index); !ok) return std::unexpected(ok.error());
  const Vec2 gone = s.fit[index];
  std::vector<Vec2> pts;
  for (Vec2 p : s.fit)
    if (!same_place(p, gone)) pts.push_back(p);
  const std::size_t minimum = s.closed ? 3 : 2;
  if (pts.size() < minimum) return std::unexpected(command_failed(fmt::format("A spline needs at least {} fit points.", minimum)));
  return refit(pts, s.closed, s.fit_opts);
}

// A kink is a fit point given twice. The pick is first brought onto the curve, then either an
// existing fit point there is doubled or two copies of the new place are inserted. That can add
// two points, hence the limit of kMaxFit - 2.
Result spline_fit_kink(const Spline& s, Vec2 at) {
  if (s.fit.empty()) return no_fit_data();
  if (s.fit.size() > kMaxFit - 2) return std::unexpected(command_failed("Too many fit points."));
  const double t = closest_param(s, at);
  const Vec2 k = point_or_first(s, t);
  std::vector<Vec2> pts = s.fit;
  auto on = std::find_if(pts.begin(), pts.end(), [&](Vec2 p) { return geom::length(p - k) <= 1e-9; });
  if (on != pts.end()) {
    // Already a kink when the next point repeats this one; else the point is doubled.
    if (const Vec2 here = *on; on + 1 == pts.end() || !same_place(*(on + 1), here)) pts.insert(on, here);
    return refit(pts, s.closed, s.fit_opts);
  }
  // The list is known to be non-empty from the check at the top, so the optional holds a value.
  std::size_t j = *nearest_point_index(pts, k);
  // The nearest fit point may lie on either side of the kink, and the parameters decide which. If
  // the fit points sit at 0, 1 and 2 and the nearest is the middle one, a kink at 1.3 goes in at
  // index 2 and one at 0.8 at index 1.
  if (t > closest_param(s, pts[j])) {
    const Vec2 base = pts[j];
    ++j;
    while (j < pts.size() && same_place(pts[j], base)) ++j;
  }
  const std::size_t n = pts.size();
  // An open curve keeps its first and last fit points as its ends.
  j = s.closed ? std::min(j, n) : std::max<std::size_t>(std::min(j, n - 1), 1);
  pts.insert(pts.begin() + static_cast<std::ptrdiff_t>(std::min(j, n)), 2, k);
  return refit(pts, s.closed, s.fit_opts);
}

// Both tangents are replaced together: leaving out `start` or `end` clears that one rather than
// keeping its old value. Bad arguments are reported before the state of the spline is looked at.
Result spline_set_end_tangents(const Spline& s, const Json& args) {
  auto start = arg_direction(args, "start");
  if (!start) return std::unexpected(start.error());
  auto end = arg_direction(args, "end");
  if (!end) return std::unexpected(end.error());
  if (s.fit.empty()) return no_fit_data();
  if (s.closed) return std::unexpected(command_failed("A closed spline has no end tangents."));
  geom::FitOptions opts = s.fit_opts;
  opts.start_tangent = *start;
  opts.end_tangent = *end;
  return refit(s.fit, false, opts);
}

Result spline_set_fit_tolerance(const Spline& s, double tolerance) {
  if (s.fit.empty()) return no_fit_data();
  if (!std::isfinite(tolerance) || tolerance < 0) return std::unexpected(command_failed("Requires a non-negative fit tolerance."));
  geom::FitOptions opts = s.fit_opts;
  // Negative zero passes the check above, and this turns it into plain zero.
  opts.tolerance = tolerance == 0 ? 0.0 : tolerance;
  return refit(s.fit, s.closed, opts);
}

// Given `fit` points take the place of the spline's own, which is how a spline without fit data
// can gain some. The closed flag and fit options carry over from the spline.
Result refit_option(const Spline& s, const Json& args) {
  std::optional<std::vector<Vec2>> given = arg_points(args, "fit");
  const std::vector<Vec2>& pts = given ? *given : s.fit;
  if (pts.size() < 2 || pts.size() > kMaxFit) return std::unexpected(command_failed("The spline has no fit data; give `fit` points."));
  return refit(pts, s.closed, s.fit_opts);
}

// Removes one control point and one knot of a periodic curve, keeping its wrapped copies.
Result delete_periodic_control(const Spline& s, std::size_t index) {
  // The control list holds d distinct points followed by copies of the first p. The edit works on
  // the distinct part and one period of knots, then rebuilds the copies.
  const std::size_t p = s.degree, d = distinct_control_count(s);
  // After the deletion d - 1 distinct points remain, and that must still be at least p + 1.
  if (!(d > p + 1))
    return std::unexpected(command_failed(fmt::format("A closed spline of degree {} needs more than {} control points.", p, p + 1)));
  if (!(p + d < s.knots.size())) return std::unexpected(command_failed("The spline is invalid."));
  // One period of knots, d + 1 values from knots[p] to knots[p + d]. The period is measured before
  // the erase.
  std::vector<double> base(s.knots.begin() + static_cast<std::ptrdiff_t>(p),
                           s.knots.begin() + static_cast<std::ptrdiff_t>(p + d + 1));
  const double period = base.back() - base.front();
  std::size_t r = (index + p - p / 2) % d;
  // Index 0 is the start of the period and has to stay. With p = 3, d = 6 and index 4, r is (4 + 3
  // - 1) % 6 = 0 and becomes 1. The remainder stops at d - 1, so the closing knot at index d is
  // not removed either.
  if (r == 0) r = 1;
  base.erase(base.begin() + static_cast<std::ptrdiff_t>(r));
  const auto m = static_cast<std::int64_t>(d - 1);
  Spline w = without_fit(s);
  // The new curve has d - 1 + p control points, and so needs d + 2p knots.
  w.knots = periodic_knot_values(0, static_cast<std::int64_t>(d + 2 * p), static_cast<std::int64_t>(p), m, period, base);
  // Erases from the distinct entries, then appends the first p again. With p = 3, deleting index 1
  // of a b c d e f gives a c d e f a c d. Weights take the same path, which keeps them in step
  // with the points.
  auto wrap = [&](auto list) {
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    for (std::size_t i = 0; i < p; ++i) list.push_back(list[i]);
    return list;
  };
  w.control = wrap(std::vector<Vec2>(s.control.begin(), s.control.begin() + static_cast<std::ptrdiff_t>(d)));
  if (!s.weights.empty()) {
    // A weight list shorter than d is filled up with 1.0, so that the erase and the copies find an
    // entry for each point.
    std::vector<double> ws(d, 1.0);
    for (std::size_t i = 0; i < d && i < s.weights.size(); ++i) ws[i] = s.weights[i];
    w.weights = wrap(std::move(ws));
  }
  return w;
}

// The index counts distinct control points, so a wrapped or closing copy can't be named. Validity
// is checked before the edit, which indexes into the knots, and again on the result.
Result delete_control(const Spline& s, std::size_t index) {
  if (index >= distinct_control_count(s)) return std::unexpected(invalid("control point index out of range"));
  if (!geom::spline_is_valid(s)) return std::unexpected(command_failed("The spline is invalid."));
  Result r = [&]() -> Result {
    if (periodic(s)) return delete_periodic_control(s, index);
    const std::size_t p = s.degree, n = s.control.size();
    if (!(n > p + 1))
      return std::unexpected(command_failed(fmt::format("A spline of degree {} needs at least {} control points.", p, p + 1)));
    // Here the last control point repeats the first. Removing the first alone would leave its copy
    // behind and pull the ends apart.
    if (index == 0 && s.closed && distinct_control_count(s) < n)
      return std::unexpected(command_failed("The start point of a closed spline can't be deleted."));
    Spline w = without_fit(s);
    w.control.erase(w.control.begin() + static_cast<std::ptrdiff_t>(index));
    if (!w.weights.empty())
      w.weights.erase(w.weights.begin() + static_cast<std::ptrdiff_t>(std::min(index, w.weights.size() - 1)));
    // One knot goes with the point, to keep knots = control points + degree + 1. The clamp picks
    // an interior knot and spares the end runs: with p = 3 and n = 7 the range is 4 to 6, so index
    // 0 gives 2 and becomes 4, index 3 gives 5, and index 6 gives 8 and becomes 6.
    const std::size_t knot = std::min(std::max(index + p - p / 2, p + 1), n - 1);
    w.knots.erase(w.knots.begin() + static_cast<std::ptrdiff_t>(knot));
    return w;
  }();
  if (r && !geom::spline_is_valid(*r->get_if<Spline>())) return std::unexpected(command_failed("Cannot delete that control point."));
  return r;
}

// The order can be raised but not lowered. A cubic has order 4, so asking for 6 elevates it to
// degree 5, and asking for 4 returns it unchanged with its fit data.
Result spline_set_order(const Spline& s, std::size_t order) {
  if (order < s.degree + 1 || order > kMaxOrder)
    return std::unexpected(command_failed(fmt::format("Requires an order between {} and {}.", s.degree + 1, kMaxOrder)));
  if (order == s.degree + 1) return s;
  std::optional<Spline> e = geom::spline_elevate_degree(s, order - 1);
  if (!e) return std::unexpected(command_failed("Cannot elevate the order of this spline."));
  e->closed = s.closed;
  return *e;
}

// Turns a result holding a Spline into one holding an entity, so that the control vertex functions
// can share a return type with the fit functions.
template <class T>
Result lift(std::expected<T, CommandError> r) {
  if (!r) return std::unexpected(r.error());
  return doc::EntityKind(std::move(*r));
}

}  // namespace

// Counts control points without their copies. A periodic curve of degree 3 with 9 points has 6; a
// clamped closed one whose fifth point repeats the first has 4. A periodic curve with no more
// points than its degree gives 0.
std::size_t distinct_control_count(const Spline& s) {
  const std::size_t n = s.control.size();
  if (periodic(s)) return n > s.degree ? n - s.degree : 0;
  if (s.closed && n >= 3 && geom::length(s.control.back() - s.control.front()) <= kSamePlace) return n - 1;
  return n;
}

// Lists each stored position of one distinct point, so that an edit can change them together and
// the seam stays joined. With n = 9 and d = 6, index 1 gives 1 and 7, while index 4 gives just 4.
// An empty list means the index is out of range; that also covers d = 0, where the loop's step
// would be zero.
std::vector<std::size_t> control_point_copies(const Spline& s, std::size_t index) {
  const std::size_t d = distinct_control_count(s), n = s.control.size();
  std::vector<std::size_t> out;
  if (index >= d) return out;
  out.push_back(index);
  if (d < n)
    for (std::size_t i = index + d; i < n; i += d) out.push_back(i);
  return out;
}

std::optional<std::size_t> nearest_point_index(std::span<const Vec2> points, Vec2 p) {
  if (points.empty()) return std::nullopt;
  std::size_t best = 0;
  double best_d = geom::length(points[0] - p);
  // The strict comparison keeps the first of equal distances, so for a run of repeated points the
  // index is that of its first.
  for (std::size_t i = 1; i < points.size(); ++i)
    if (const double d = geom::length(points[i] - p); d < best_d) {
      best = i;
      best_d = d;
    }
  return best;
}

std::expected<Spline, CommandError> spline_set_weight(const Spline& s, std::size_t index, double weight) {
  if (!std::isfinite(weight) || !(weight > 0)) return std::unexpected(command_failed("Requires a positive weight."));
  const std::vector<std::size_t> copies = control_point_copies(s, index);
  if (copies.empty()) return std::unexpected(invalid("control point index out of range"));
  Spline r = without_fit(s);
  // A weight list that does not match the control points is replaced by ones before the new weight
  // is set.
  if (r.weights.size() != r.control.size()) r.weights.assign(r.control.size(), 1.0);
  for (std::size_t i : copies) r.weights[i] = weight;
  // Weights that are all exactly 1.0 have no effect on the curve, so the list goes back to empty.
  if (std::all_of(r.weights.begin(), r.weights.end(), [](double w) { return w == 1.0; })) r.weights.clear();
  return r;
}

std::expected<Spline, CommandError> spline_move_control_point(const Spline& s, std::size_t index, Vec2 to) {
  const std::vector<std::size_t> copies = control_point_copies(s, index);
  if (copies.empty()) return std::unexpected(invalid("control point index out of range"));
  Spline r = without_fit(s);
  for (std::size_t i : copies) r.control[i] = to;
  return r;
}

// Adds the point by knot insertion, which leaves the shape of the curve as it is. `p` therefore
// chooses where along the curve to insert and is not the position of the new control point.
std::expected<Spline, CommandError> spline_add_control_point(const Spline& s, Vec2 p) {
  const CommandError cannot = command_failed("Cannot add a control point to this spline.");
  std::optional<Spline> base = periodic(s) ? geom::spline_clamp_ends(s) : std::optional<Spline>(s);
  if (!base) return std::unexpected(cannot);
  // The parameter is looked up on `base`, the same curve the knot goes into, since a periodic
  // spline has been clamped by then.
  std::optional<Spline> r = geom::spline_insert_knot(*base, closest_param(*base, p));
  if (!r) return std::unexpected(cannot);
  r->closed = s.closed;
  return *r;
}

// Maps an option name to its edit. The input spline is not changed: each branch returns a new
// entity or an error, and `polyline` returns another kind of entity. The two lambdas read the
// shared arguments first, so a missing index or point is reported before the edit runs.
Result splinedit_apply_option(const Spline& s, std::string_view option, const Json& args) {
  auto index_to = [&](auto op) -> Result {
    auto index = arg_index(args);
    if (!index) return std::unexpected(index.error());
    auto to = require_point_arg(args, "to", "splinedit");
    if (!to) return std::unexpected(to.error());
    return op(*index, *to);
  };
  auto at_point = [&](auto op) -> Result {
    auto at = require_point_arg(args, "at", "splinedit");
    if (!at) return std::unexpected(at.error());
    return op(*at);
  };
  if (option == "open") return open_spline(s);
  if (option == "close") return close_spline(s);
  if (option == "reverse") return geom::spline_reverse(s);
  if (option == "refit") return refit_option(s, args);
  if (option == "purge") return without_fit(s);
  if (option == "polyline") return to_polyline(s, args);
  if (option == "fitadd") {
    return index_to([&](std::size_t i, Vec2 to) { return spline_fit_add(s, i, to, arg_bool(args, "before", false)); });
  }
  if (option == "fitmove") return index_to([&](std::size_t i, Vec2 to) { return spline_fit_move(s, i, to); });
  if (option == "fitdelete") {
    auto index = arg_index(args);
    if (!index) return std::unexpected(index.error());
    return fit_delete(s, *index);
  }
  if (option == "kink") return at_point([&](Vec2 at) { return spline_fit_kink(s, at); });
  if (option == "tangents") return spline_set_end_tangents(s, args);
  if (option == "tolerance") {
    auto tol = require_number_arg(args, "tolerance", "splinedit");
    if (!tol) return std::unexpected(tol.error());
    return spline_set_fit_tolerance(s, *tol);
  }
  // What the index refers to depends on the spline: a fit point when there is fit data, else a
  // control point. `vertexmove` goes to the control point in both cases and drops the fit data.
  if (option == "move") {
    return index_to([&](std::size_t i, Vec2 to) {
      return s.fit.empty() ? lift(spline_move_control_point(s, i, to)) : spline_fit_move(s, i, to);
    });
  }
  if (option == "vertexadd") return at_point([&](Vec2 at) { return lift(spline_add_control_point(s, at)); });
  if (option == "vertexmove")
    return index_to([&](std::size_t i, Vec2 to) { return lift(spline_move_control_point(s, i, to)); });
  if (option == "vertexdelete") {
    auto index = arg_index(args);
    if (!index) return std::unexpected(index.error());
    return delete_control(s, *index);
  }
  if (option == "weight") {
    auto index = arg_index(args);
    if (!index) return std::unexpected(index.error());
    auto w = require_number_arg(args, "weight", "splinedit");
    if (!w) return std::unexpected(w.error());
    return lift(spline_set_weight(s, *index, *w));
  }
  if (option == "elevate") {
    auto order = arg_index(args, "order");
    if (!order) return std::unexpected(order.error());
    return spline_set_order(s, *order);
  }
  return std::unexpected(invalid("unknown option"));
}

}  // namespace quodra::engine
