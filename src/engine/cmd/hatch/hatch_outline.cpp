// Flattening objects into point chains for boundary searches.
#include "engine/cmd/hatch/hatch_outline.h"

#include <algorithm>
#include <cmath>

#include "geom/arc.h"
#include "geom/bulge.h"
#include "geom/curve_geometry.h"
#include "render/entity_extents.h"
#include "render/explode.h"

namespace quodra::engine {

namespace {

using geom::Vec2;
using Chains = std::vector<std::vector<Vec2>>;

// Turns one drawing object into lists of 2D points. boundary_outline_chains starts a recursive
// walk that switches on the entity kind, flattens curves by the tolerance and appends chains to
// one output vector; 3D points are reduced to x and y. Composite objects are exploded and their
// parts go through the same walk. One budget counter is passed by reference through all levels,
// and together with the depth and chain limits it bounds the work. Ellipses and splines use the
// two public samplers, which can also be called by themselves.
constexpr int kMaxDepth = 8;
// A block reference whose parts would give more chains than this is taken by its box.
constexpr std::size_t kMaxChainsPerObject = 200000;
// Parts visited for one object, nested blocks included; nesting multiplies the parts,
// so without a budget a small file could ask for an astronomical walk.
constexpr std::size_t kPartBudget = 1000000;

// A chord spanning angle s on radius r strays r * (1 - cos(s / 2)) from the arc; solving that for
// the tolerance gives the step below. Radius 10, tolerance 0.1 and a half turn: 2 * acos(0.99) is
// about 0.283, and 3.1416 / 0.283 = 11.1 rounds up to 12 steps.
std::size_t steps_for(double radius, double sweep, double tolerance) {
  radius = std::abs(radius);
  // The negated comparison catches a NaN radius as well as zero.
  if (!(radius > 0) || !std::isfinite(radius) || !std::isfinite(sweep)) return 1;
  // A zero or negative tolerance is raised to a tiny positive one, so the step cannot become zero.
  // One above the radius is lowered to it, which limits a step to half a turn.
  double tol = std::clamp(tolerance, radius * 1e-9, radius);
  double step = 2.0 * std::acos(std::clamp(1.0 - tol / radius, -1.0, 1.0));
  if (!(step > 0)) return 4096;
  // Never zero, because the ellipse sampler divides by this count.
  return std::clamp<std::size_t>(static_cast<std::size_t>(std::ceil(std::abs(sweep) / step)), 1, 4096);
}

// The comparison is exact, so a chain that already ends on its first point gets no second copy.
// The size test also keeps front() from being read on an empty chain.
void close_chain(std::vector<Vec2>& pts) {
  if (pts.size() >= 2 && pts.front() != pts.back()) pts.push_back(pts.front());
}

// Walks the rectangle counter-clockwise from its lower left corner and repeats that corner. Empty
// or non-finite extents add no chain at all.
void box_chain(const geom::Extents& b, Chains& out) {
  if (b.is_empty() || !std::isfinite(b.min.x) || !std::isfinite(b.min.y) || !std::isfinite(b.max.x) ||
      !std::isfinite(b.max.y))
    return;
  out.push_back({b.min, {b.max.x, b.min.y}, b.max, {b.min.x, b.max.y}, b.min});
}

// Appends to the output instead of returning chains. Siblings and nested parts draw on the same
// budget, one unit per entity entered; once it is used up, the remaining parts add nothing.
void outline(const doc::Drawing& d, const doc::Entity& e, double tol, bool with_boxes, int depth, std::size_t& budget,
             Chains& out) {
  if (budget == 0) return;
  --budget;
  const doc::EntityKind& k = e.kind;
  switch (k.tag()) {
    case doc::KindTag::Line: {
      const auto& l = *k.get_if<doc::Line>();
      out.push_back({l.a.xy(), l.b.xy()});
      return;
    }
    case doc::KindTag::Circle: {
      const auto& c = *k.get_if<doc::Circle>();
      std::vector<Vec2> pts;
      geom::arc_points(geom::ArcGeom{c.center.xy(), std::abs(c.radius), 0.0, 0.0}, tol, pts);
      // If the last sampled point is not exactly the first, this adds the exact start, so the
      // chain counts as closed under plain equality.
      close_chain(pts);
      out.push_back(std::move(pts));
      return;
    }
    case doc::KindTag::Arc: {
      const auto& a = *k.get_if<doc::Arc>();
      std::vector<Vec2> pts;
      geom::arc_points(geom::ArcGeom{a.center.xy(), std::abs(a.radius), a.start, a.end}, tol, pts);
      out.push_back(std::move(pts));
      return;
    }
    case doc::KindTag::Ellipse:
      out.push_back(hatch_ellipse_points(*k.get_if<doc::Ellipse>(), tol));
      return;
    case doc::KindTag::LwPolyline: {
      const auto& p = *k.get_if<doc::LwPolyline>();
      std::vector<Vec2> pts = geom::polyline_to_points(geom::BulgePolyline{p.vertices, p.closed}, tol);
      if (p.closed) close_chain(pts);
      out.push_back(std::move(pts));
      return;
    }
    case doc::KindTag::Polyline3d: {
      const auto& p = *k.get_if<doc::Polyline3d>();
      std::vector<Vec2> pts;
      for (const auto& v : p.points) pts.push_back(v.xy());
      if (p.closed) close_chain(pts);
      out.push_back(std::move(pts));
      return;
    }
    case doc::KindTag::Spline: {
      const auto& s = *k.get_if<geom::Spline>();
      std::vector<Vec2> pts = hatch_spline_points(s, tol);
      if (s.closed) close_chain(pts);
      out.push_back(std::move(pts));
      return;
    }
    case doc::KindTag::Ray:
    case doc::KindTag::XLine: {
      const doc::RayLine& r = k.is<doc::Ray>() ? static_cast<const doc::RayLine&>(*k.get_if<doc::Ray>())
                                               : static_cast<const doc::RayLine&>(*k.get_if<doc::XLine>());
      // The chain covers one direction vector from the base, not the endless line, so a caller
      // gets the position and direction from its two points.
      out.push_back({r.base.xy(), r.base.xy() + r.dir.xy()});
      return;
    }
    case doc::KindTag::Leader: {
      std::vector<Vec2> pts;
      for (const auto& v : k.get_if<doc::Leader>()->vertices) pts.push_back(v.xy());
      out.push_back(std::move(pts));
      return;
    }
    case doc::KindTag::Solid:
    case doc::KindTag::Trace: {
      const doc::Solid& s = k.is<doc::Solid>() ? *k.get_if<doc::Solid>() : *k.get_if<doc::Trace>();
      // Corners 2 and 3 are swapped because a solid stores them crosswise. Corners (0,0), (1,0),
      // (0,1), (1,1) become the ring (0,0), (1,0), (1,1), (0,1); in stored order they would form a
      // bow tie.
      std::vector<Vec2> pts{s.corners[0].xy(), s.corners[1].xy(), s.corners[3].xy(), s.corners[2].xy()};
      close_chain(pts);
      out.push_back(std::move(pts));
      return;
    }
    case doc::KindTag::Face3d: {
      const auto& f = *k.get_if<doc::Face3d>();
      std::vector<Vec2> pts{f.corners[0].xy(), f.corners[1].xy(), f.corners[2].xy(), f.corners[3].xy()};
      close_chain(pts);
      out.push_back(std::move(pts));
      return;
    }
    case doc::KindTag::Region: {
      for (const auto& loop : k.get_if<doc::Region>()->loops) {
        // A loop is closed whatever its record says, and each gives its own chain, so holes stay
        // apart from the outer edge.
        std::vector<Vec2> pts = geom::polyline_to_points(geom::BulgePolyline{loop.vertices, true}, tol);
        close_chain(pts);
        out.push_back(std::move(pts));
      }
      return;
    }
    case doc::KindTag::Wipeout: {
      std::vector<Vec2> pts = k.get_if<doc::Wipeout>()->boundary;
      close_chain(pts);
      out.push_back(std::move(pts));
      return;
    }
    case doc::KindTag::Text:
    case doc::KindTag::MText:
    case doc::KindTag::AttDef:
    case doc::KindTag::Image:
    case doc::KindTag::Table:
    case doc::KindTag::Tolerance:
      box_chain(render::entity_extents(d, e), out);
      return;
    case doc::KindTag::Insert:
    case doc::KindTag::Dimension:
    case doc::KindTag::MLeader:
    case doc::KindTag::MLine: {
      if (depth < kMaxDepth && budget > 0) {
        if (auto parts = render::explode_entity(d, e)) {
          // The explosion is charged in advance: a block of 10 parts takes 10 units here and up to
          // 10 more as outline enters each one. If it has at least as many parts as units left,
          // the budget drops to zero and its parts add nothing.
          budget -= std::min(budget, parts->size());
          // Gathered apart from the output so that a block passing the chain limit can be dropped
          // whole, without leaving some of its chains behind.
          Chains sub;
          for (const doc::Entity& part : *parts) {
            outline(d, part, tol, with_boxes, depth + 1, budget, sub);
            if (sub.size() > kMaxChainsPerObject) {
              sub.clear();
              break;
            }
          }
          out.insert(out.end(), std::make_move_iterator(sub.begin()), std::make_move_iterator(sub.end()));
        }
      }
      // Runs whether or not the parts were followed, so with boxes on, a block reference at depth
      // 8 still gives its rectangle. Nested references add theirs too.
      if (with_boxes && !k.is<doc::MLine>()) box_chain(render::entity_extents(d, e), out);
      return;
    }
    default:
      return;
  }
}

}  // namespace

std::vector<Vec2> hatch_ellipse_points(const doc::Ellipse& e, double tolerance) {
  Vec2 c = e.center.xy(), maj = e.major.xy();
  // The major axis turned a quarter turn counter-clockwise and scaled: major (4, 0) with ratio 0.5
  // gives minor (0, 2).
  Vec2 minor{-maj.y * e.ratio, maj.x * e.ratio};
  double sweep = e.end - e.start;
  if (std::isfinite(sweep)) {
    // fmod keeps the sign, so a negative remainder gets one turn added: from 3π/2 to π/2 the sweep
    // is -π and becomes π. A remainder of about zero or about a full turn is taken as the whole
    // ellipse.
    sweep = std::fmod(sweep, geom::kTau);
    if (sweep < 0) sweep += geom::kTau;
    if (sweep <= 1e-14 || std::abs(sweep - geom::kTau) <= 1e-9) sweep = geom::kTau;
  } else {
    sweep = geom::kTau;
  }
  // The major axis serves as the radius. With a ratio of at most 1 the ellipse is that circle
  // squeezed, so its chords stray no farther than the circle's.
  std::size_t n = steps_for(geom::length(maj), sweep, tolerance);
  std::vector<Vec2> out;
  out.reserve(n + 1);
  for (std::size_t i = 0; i <= n; ++i) {
    double t = e.start + sweep * static_cast<double>(i) / static_cast<double>(n);
    out.push_back(c + maj * std::cos(t) + minor * std::sin(t));
  }
  return out;
}

std::vector<Vec2> hatch_spline_points(const geom::Spline& s, double tolerance) {
  const std::size_t n = s.control.size();
  const std::size_t p = s.degree;
  // These checks make the later reads of knots[p] and knots[n] valid. Four control points of
  // degree 3, for example, need exactly 8 knots.
  if (n < 2 || p < 1 || p > 64 || p >= n || s.knots.size() != n + p + 1 || (!s.weights.empty() && s.weights.size() != n))
    return s.control;
  for (std::size_t i = 1; i < s.knots.size(); ++i)
    if (!(s.knots[i] >= s.knots[i - 1])) return s.control;
  double polygon = 0;
  for (std::size_t i = 1; i < n; ++i) polygon += geom::length(s.control[i] - s.control[i - 1]);
  double tol = tolerance > 0 && std::isfinite(tolerance) ? tolerance : 1e-6;
  // Chord error falls with the square of the spacing, hence the root. A control polygon of length
  // 100 with tolerance 0.01 gives 2 * sqrt(10000) = 200, and degree 3 makes that 600 samples.
  double base = std::isfinite(polygon) ? std::clamp(2.0 * std::sqrt(polygon / tol), 8.0, 2000.0) : 8.0;
  std::size_t samples = std::min<std::size_t>(static_cast<std::size_t>(base) * p, 4000);
  const double u0 = s.knots[p], u1 = s.knots[n];
  if (!(u1 > u0)) return s.control;
  std::vector<Vec2> out;
  out.reserve(samples + 1);
  for (std::size_t j = 0; j <= samples; ++j) {
    // The last parameter is set to u1 itself, so rounding cannot push it past the end of the
    // domain.
    double u = j == samples ? u1 : u0 + (u1 - u0) * static_cast<double>(j) / static_cast<double>(samples);
    out.push_back(geom::spline_point_at(s, u));
  }
  return out;
}

std::vector<std::vector<Vec2>> boundary_outline_chains(const doc::Drawing& drawing, const doc::Entity& entity,
                                                   double tolerance, bool with_boxes) {
  Chains out;
  std::size_t budget = kPartBudget;
  outline(drawing, entity, tolerance, with_boxes, 0, budget, out);
  // An object such as a leader without vertices leaves an empty chain; removing it lets callers
  // read the first point of each chain. Chains of a single point can remain.
  std::erase_if(out, [](const std::vector<Vec2>& c) { return c.empty(); });
  return out;
}

}  // namespace quodra::engine
