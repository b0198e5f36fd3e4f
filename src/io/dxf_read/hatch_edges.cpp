// Edge loops of hatches: lines, circular and elliptical arcs and splines, read in the
// order their groups come, with counts limited by the pairs that remain.
#include "io/dxf_read/hatch_edges.h"

#include <algorithm>
#include <cmath>

#include "geom/curve_geometry.h"
#include "geom/ellipse.h"
#include "geom/spline_sampling.h"
#include "geom/types.h"
#include "io/dxf_read/pair_values.h"

namespace quodra::io {

namespace {

// The pairs of one edge that are not a spline: up to the next 72, 97 or 92.
bool edge_end(std::int32_t c) { return c == 72 || c == 97 || c == 92; }

}  // namespace

std::vector<doc::PolyVertex> flatten_hatch_edges(const std::vector<doc::HatchEdge>& edges,
                                                 std::size_t splines_flattened) {
  // Outlines of hostile files are bounded: a million edges of up to 4097 points each
  // would otherwise ask for billions of vertices.
  constexpr std::size_t kMaxVertices = 1'000'000;
  std::vector<doc::PolyVertex> out;
  auto add = [&](geom::Vec2 p, double bulge = 0.0) {
    if (out.size() < kMaxVertices) out.push_back({p, bulge});
  };
  // An edge that starts where the outline stands does not repeat that point.
  auto at_last = [&](geom::Vec2 p) { return !out.empty() && geom::length(out.back().p - p) <= 1e-9; };
  std::size_t splines = 0;
  for (const doc::HatchEdge& e : edges) {
    if (out.size() >= kMaxVertices) break;
    if (const auto* l = std::get_if<doc::HatchEdge::Line>(&e.v)) {
      if (!at_last(l->a)) add(l->a);
      add(l->b);
    } else if (const auto* a = std::get_if<doc::HatchEdge::Arc>(&e.v)) {
      // The sweep from start to end, reduced into one turn; an arc of no sweep, or of a
      // whole turn or more, is the full circle. A clockwise arc runs from -start to -end.
      const double span = a->end - a->start;
      double reduced = std::isfinite(span) ? std::fmod(span, geom::kTau) : 0.0;
      if (reduced < 0) reduced += geom::kTau;
      const bool whole = !std::isfinite(span) || reduced <= 1e-14 || reduced >= geom::kTau;
      const double a0 = a->ccw ? a->start : -a->start;
      const double sweep = (whole ? geom::kTau : reduced) * (a->ccw ? 1.0 : -1.0);
      auto at = [&](double t) { return geom::Vec2{a->center.x + a->radius * std::cos(t), a->center.y + a->radius * std::sin(t)}; };
      if (!at_last(at(a0))) add(at(a0));
      if (std::fabs(std::fabs(sweep) - geom::kTau) < 1e-9) {
        // One bulge cannot make a whole circle: two half circles through the middle point.
        const double b = std::tan(sweep / 8);
        out.back().bulge = b;
        add(at(a0 + sweep / 2), b);
      } else {
        out.back().bulge = std::tan(sweep / 4);
      }
      add(at(a0 + sweep));
    } else if (const auto* el = std::get_if<doc::HatchEdge::EllipseArc>(&e.v)) {
      // A clockwise arc is the counter-clockwise one from -end to -start, walked back.
      geom::EllipseGeom g{el->center, el->major, el->ratio, el->ccw ? el->start : -el->end,
                          el->ccw ? el->end : -el->start};
      std::vector<geom::Vec2> pts;
      geom::ellipse_points(g, 0.001 * geom::length(el->major), pts);
      if (!el->ccw) std::reverse(pts.begin(), pts.end());
      for (const geom::Vec2& p : pts) add(p);
    } else if (const auto* sp = std::get_if<geom::Spline>(&e.v)) {
      const std::vector<geom::Vec2> pts =
          splines++ < splines_flattened ? geom::spline_to_points(*sp, 0.001) : sp->control;
      for (std::size_t i = 0; i < pts.size(); ++i)
        if (i > 0 || !at_last(pts[i])) add(pts[i]);
    }
  }
  // The outline closes by itself: a last point back on the first goes.
  if (out.size() > 1 && geom::length(out.back().p - out.front().p) <= 1e-9) out.pop_back();
  return out;
}

void spend_curve_point_budget(doc::Hatch& hatch, std::uint64_t& budget) {
  for (doc::HatchLoop& loop : hatch.loops) {
    const auto splines = std::size_t(std::count_if(loop.edges.begin(), loop.edges.end(), [](const doc::HatchEdge& e) {
      return std::holds_alternative<geom::Spline>(e.v);
    }));
    std::size_t flattened = 0;
    while (flattened < splines && budget >= kSplineEdgePoints) {
      budget -= kSplineEdgePoints;
      ++flattened;
    }
    if (flattened == splines) continue;
    loop.splines_flattened = flattened;
    loop.vertices = flatten_hatch_edges(loop.edges, flattened);
  }
}

std::optional<std::vector<doc::HatchEdge>> read_hatch_edges(DxfPairs own, std::size_t& i, std::size_t count) {
  std::vector<doc::HatchEdge> edges;
  auto real_at = [&](std::size_t k) { return k < own.size() ? pair_real_value(own[k]) : 0.0; };
  auto int_at = [&](std::size_t k) { return k < own.size() ? dxf::pair_value_as_int(own[k]) : 0; };
  for (std::size_t k = 0; k < count; ++k) {
    while (i < own.size() && !edge_end(own[i].code)) ++i;
    if (i >= own.size() || own[i].code != 72) return std::nullopt;  // fewer edges than counted
    std::int64_t type = int_at(i++);
    std::size_t j = i;
    auto find = [&](std::int32_t code, double fallback) {
      for (std::size_t q = j; q < own.size() && !edge_end(own[q].code); ++q)
        if (own[q].code == code) return real_at(q);
      return fallback;
    };
    if (type == 1) {
      edges.push_back({doc::HatchEdge::Line{{find(10, 0), find(20, 0)}, {find(11, 0), find(21, 0)}}});
    } else if (type == 2) {
      edges.push_back({doc::HatchEdge::Arc{{find(10, 0), find(20, 0)}, find(40, 0), deg_to_rad(find(50, 0)),
                                           deg_to_rad(find(51, 360)), find(73, 1) != 0}});
    } else if (type == 3) {
      edges.push_back({doc::HatchEdge::EllipseArc{{find(10, 0), find(20, 0)}, {find(11, 1), find(21, 0)}, find(40, 1),
                                                  deg_to_rad(find(50, 0)), deg_to_rad(find(51, 360)), find(73, 1) != 0}});
    } else if (type == 4) {
      // Degree, rational, periodic, knot and control counts, knots, control points with
      // their weights, then the fit data of newer files.
      geom::Spline s;
      std::int64_t nknots = 0, ncontrol = 0;
      bool rational = false;
      for (; i < own.size() && own[i].code != 40 && own[i].code != 10 && !edge_end(own[i].code); ++i) {
        if (own[i].code == 94) s.degree = std::uint64_t(std::clamp<std::int64_t>(int_at(i), 1, 64));
        else if (own[i].code == 73) rational = int_at(i) != 0;
        else if (own[i].code == 74) s.closed = int_at(i) != 0;
        else if (own[i].code == 95) nknots = int_at(i);
        else if (own[i].code == 96) ncontrol = int_at(i);
      }
      std::size_t left = own.size() - i;
      nknots = std::clamp<std::int64_t>(nknots, 0, std::int64_t(left));
      ncontrol = std::clamp<std::int64_t>(ncontrol, 0, std::int64_t(left));
      for (std::int64_t q = 0; q < nknots && i < own.size() && own[i].code == 40; ++q) s.knots.push_back(real_at(i++));
      for (std::int64_t q = 0; q < ncontrol && i < own.size() && own[i].code == 10; ++q) {
        geom::Vec2 p{real_at(i++), 0};
        if (i < own.size() && own[i].code == 20) p.y = real_at(i++);
        s.control.push_back(p);
        if (i < own.size() && own[i].code == 42) {
          double w = real_at(i++);
          if (rational) s.weights.push_back(w);
        } else if (rational) {
          s.weights.push_back(1.0);
        }
      }
      // A 97 here is the fit count when fit data, tangents, the loop's source count or
      // the next edge follow it; otherwise it is the loop's count of source objects.
      if (i + 1 < own.size() && own[i].code == 97 &&
          (own[i + 1].code == 11 || own[i + 1].code == 12 || own[i + 1].code == 13 || own[i + 1].code == 97 ||
           own[i + 1].code == 72)) {
        const std::int64_t declared_fit = int_at(i++);
        std::int64_t nfit = std::clamp<std::int64_t>(declared_fit, 0, std::int64_t(own.size() - i));
        for (std::int64_t q = 0; q < nfit && i < own.size() && own[i].code == 11; ++q) {
          geom::Vec2 p{real_at(i++), 0};
          if (i < own.size() && own[i].code == 21) p.y = real_at(i++);
          s.fit.push_back(p);
        }
        for (std::int32_t code : {12, 13})
          if (i < own.size() && own[i].code == code) {
            geom::Vec2 t{real_at(i++), 0};
            if (i < own.size() && own[i].code == code + 10) t.y = real_at(i++);
            (code == 12 ? s.fit_opts.start_tangent : s.fit_opts.end_tangent) = t;
          }
      }
      edges.push_back({std::move(s)});
      continue;
    } else {
      continue;  // a kind of edge this program does not know: the edges after it still count
    }
    while (i < own.size() && !edge_end(own[i].code)) ++i;
  }
  return edges;
}

}  // namespace quodra::io
