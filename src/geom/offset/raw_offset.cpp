// Raw offset pieces, corner joins, inner trims and vertex arcs.
#include "geom/offset/raw_offset.h"

#include <algorithm>
#include <cstdint>

#include "geom/detail/polar.h"

namespace quodra::geom {

namespace {

// Shifts every input piece sideways on its own, then walks the corners to repair the gaps and
// overlaps the shifts leave. Each corner reads the two raw pieces beside it and is touching,
// connector, outer or inner; from that come its joins, its parameter trims and its arcs about the
// vertex. Results gather in shared lists and in t0 and t1, so all raw pieces must exist before the
// first corner. Cutting waits for the last corner, which on a closed path trims the start of piece
// 0.
OffsetPiece plain_piece(OffsetSeg seg, double w0, double w1) {
  return OffsetPiece{seg, std::nullopt, std::nullopt, w0, w1};
}

// Length of the part of a piece between two parameters.
double part_length(const OffsetSeg& seg, double t0, double t1) {
  // Half of a quarter turn at radius 4 measures 0.5 * 1.571 * 4, about 3.14.
  if (const auto* arc = std::get_if<OffsetArc>(&seg)) return std::fabs((t1 - t0) * arc->sweep) * arc->radius;
  return length(offset_seg_point(seg, t1) - offset_seg_point(seg, t0));
}
}  // namespace

RawPiece raw_offset_piece(const OffsetPiece& piece, double distance, double tol) {
  RawPiece out{piece, false};
  if (const auto* line = std::get_if<OffsetLine>(&piece.seg)) {
    Vec2 d = line->end - line->start;
    double len = length(d);
    // A line too short to have a direction gets a zero normal and stays in place, which avoids
    // dividing by zero.
    Vec2 n = len > kLengthTol ? Vec2{-d.y / len, d.x / len} : Vec2{0.0, 0.0};
    out.piece.seg = OffsetLine{line->start + n * distance, line->end + n * distance};
    return out;
  }
  const auto& arc = std::get<OffsetArc>(piece.seg);
  // A counterclockwise arc has its centre on the left, so a positive distance shrinks it: radius 5
  // moved by 2 gives 3, and moved by 7 gives -2, which collapses.
  double r = arc.sweep >= 0 ? arc.radius - distance : arc.radius + distance;
  if (r > tol) {
    out.piece.seg = OffsetArc{r, arc.start_angle, arc.sweep, arc.center};
    return out;
  }
  out.piece.source.reset();
  out.collapsed = true;
  if (-r > tol) {
    // A negative radius at an angle is the positive radius half a turn on, so the ends stay where
    // r puts them.
    out.piece.seg = OffsetArc{-r, arc.start_angle + kPi, arc.sweep, arc.center};
  } else {
    double s = arc.start_angle, e = s + arc.sweep;
    // A radius within tol of zero makes no usable arc, so the chord between its ends stands in.
    out.piece.seg = OffsetLine{detail::point_at_angle(arc.center, r, s), detail::point_at_angle(arc.center, r, e)};
  }
  return out;
}

RawOffset raw_offset_with_joins(const std::vector<OffsetPiece>& input, bool closed, double distance, double tol) {
  const std::size_t n = input.size();
  RawOffset result;
  std::vector<RawPiece> raw;
  raw.reserve(n);
  for (const OffsetPiece& piece : input) raw.push_back(raw_offset_piece(piece, distance, tol));
  std::vector<double> t0(n, 0.0), t1(n, 1.0);
  const double abs_d = std::fabs(distance);
  // A NaN, infinite or negative tol turns the touching test off.
  const bool tol_usable = std::isfinite(tol) && tol >= 0;
  const double sigma = distance > 0 ? -1.0 : 1.0;

  // What the corners give, in corner order; corner i trims only t1[i] and t0[i + 1].
  struct Corners {
    std::vector<OffsetPiece> joins;       // the joins after each piece
    std::vector<std::size_t> joins_from;  // where each corner's joins begin
    std::vector<OffsetPiece> vertex_arcs;
  } part;
  auto handle_corner = [&](std::size_t i) {
    part.joins_from.push_back(part.joins.size());
    const std::size_t j = (i + 1) % n;
    const OffsetPiece& ri = raw[i].piece;
    const OffsetPiece& rj = raw[j].piece;
    Vec2 e = offset_seg_end_point(ri.seg);
    Vec2 s = offset_seg_start_point(rj.seg);
    Vec2 p = offset_seg_end_point(input[i].seg);
    Vec2 ti = offset_seg_tangent(input[i].seg, 1.0);
    Vec2 tj = offset_seg_tangent(input[j].seg, 0.0);
    double c = cross(ti, tj);

    auto connector = [&] {
      part.joins.push_back(plain_piece(OffsetLine{e, s}, ri.end_width, rj.start_width));
    };
    enum class Kind { Touching, Connector, Outer, Inner } kind;
    // Tested first, so a collapsed piece whose end already meets its neighbour gets no connector.
    if (tol_usable && length(e - s) <= tol) {
      kind = Kind::Touching;
    } else if (raw[i].collapsed || raw[j].collapsed) {
      kind = Kind::Connector;
    } else if (std::fabs(c) <= 1e-9) {
      // With nearly parallel tangents the sign of the cross product is only rounding, so the dot
      // product decides: doubling back is outer, going straight on is inner.
      kind = dot(ti, tj) < 0 ? Kind::Outer : Kind::Inner;
    } else {
      // Moving left (distance 1) at a right turn (c = -1) gives -1: the raw ends part and need an
      // arc. At a left turn they overlap and need a trim.
      kind = c * distance < 0 ? Kind::Outer : Kind::Inner;
    }

    if (kind == Kind::Connector) connector();
    if (kind == Kind::Outer) {
      Vec2 sum = unit_or_zero(e - p) + unit_or_zero(s - p);
      // Opposite end directions cancel out, so the incoming tangent serves as the bisector.
      Vec2 bisector = length(sum) > kLengthTol ? sum / length(sum) : ti;
      result.corners.push_back(OffsetCorner{ri.source, rj.source, p, bisector, e, s});
      Vec2 v1 = e - p, v2 = s - p;
      double sweep;
      // For a half turn atan2 could pick either sign from rounding. The side on which e lies picks
      // it instead, so that the arc passes ahead of the vertex.
      if (length(v1) * 1e-9 * length(v2) >= std::fabs(cross(v1, v2)) && dot(v1, v2) < 0)
        sweep = cross(ti, v1) > 0 ? -kPi : kPi;
      else
        sweep = std::atan2(cross(v1, v2), dot(v1, v2));
      OffsetPiece join = plain_piece(OffsetArc{abs_d, detail::angle_of(v1), sweep, p}, ri.end_width, rj.start_width);
      // Links the join to the corner record pushed just above, so the two pushes must stay paired.
      join.corner = result.corners.size() - 1;
      part.joins.push_back(join);
    }
    if (kind == Kind::Inner) {
      double ei = param_tolerance(ri.seg, tol), ej = param_tolerance(rj.seg, tol);
      std::optional<Vec2> best;
      double best_cost = 0, ui = 0, uj = 0;
      for (Vec2 q : carrier_intersections(ri.seg, rj.seg)) {
        double a = offset_seg_param(ri.seg, q), b = offset_seg_param(rj.seg, q);
        // Written as a negation so that a NaN parameter is rejected too.
        if (!(a >= -ei && a <= 1 + ei && b >= -ej && b <= 1 + ej)) continue;
        // Of several crossings the one nearest to both raw ends wins, which removes the least.
        double cost = length(q - e) + length(q - s);
        if (!best || total_less(cost, best_cost)) {
          best = q;
          best_cost = cost;
          ui = a;
          uj = b;
        }
      }
      if (!best) {
        connector();
      } else {
        double ci = std::clamp(ui, 0.0, 1.0), cj = std::clamp(uj, 0.0, 1.0);
        bool refused = false;
        // A trim may only drop what lies near the other input piece. If the middle of the dropped
        // part is |D| + tol or more away from it, the trim is refused and a connector keeps both
        // pieces whole.
        if (part_length(ri.seg, ci, 1.0) > tol) {
          Vec2 mid = offset_seg_point(ri.seg, ci + (1 - ci) / 2);
          if (offset_seg_distance(input[j].seg, mid) >= abs_d + tol) refused = true;
        }
        if (!refused && part_length(rj.seg, 0.0, cj) > tol) {
          Vec2 mid = offset_seg_point(rj.seg, cj / 2);
          if (offset_seg_distance(input[i].seg, mid) >= abs_d + tol) refused = true;
        }
        if (refused) {
          connector();
        } else {
          t1[i] = ci;
          t0[j] = cj;
        }
      }
    }

    // Arcs of radius |D| about the vertex give the later stages material that short or
    // curved neighbours alone would miss.
    bool long_i = std::holds_alternative<OffsetLine>(input[i].seg) && offset_seg_size(input[i].seg) >= abs_d;
    bool long_j = std::holds_alternative<OffsetLine>(input[j].seg) && offset_seg_size(input[j].seg) >= abs_d;
    if (long_i && long_j) return;
    double a_in = detail::angle_of(-ti), a_out = detail::angle_of(tj);
    auto add_arc = [&](double start, double from, double to, double w0, double w1) {
      double sweep = sigma * (distance > 0 ? normalize_angle(from - to) : normalize_angle(to - from));
      // Arcs no longer than tol are dropped.
      if (abs_d * std::fabs(sweep) > tol) part.vertex_arcs.push_back(plain_piece(OffsetArc{abs_d, start, sweep, p}, w0, w1));
    };
    // The join already covers the middle of an outer corner, so arcs are added only between a
    // short or curved neighbour's direction and its raw end.
    if (kind == Kind::Outer) {
      if (!long_i) {
        double a1 = detail::angle_of(e - p);
        add_arc(a_in, a_in, a1, ri.end_width, ri.end_width);
      }
      if (!long_j) {
        double a2 = detail::angle_of(s - p);
        add_arc(a2, a2, a_out, rj.start_width, rj.start_width);
      }
    } else if (!(long_i && long_j)) {
      add_arc(a_in, a_in, a_out, ri.end_width, rj.start_width);
    }
  };

  // The zero test comes first because n - 1 would wrap. An open path has no corner after its last
  // piece.
  const std::size_t m = n == 0 ? 0 : (closed ? n : n - 1);
  part.joins_from.reserve(m);
  for (std::size_t i = 0; i < m; ++i) handle_corner(i);
  // The pieces in order: each input piece's cut raw piece (when it keeps a length; kept
  // reversed when its ends crossed), then the joins of the corner after it, and the
  // vertex arcs at the end.
  result.pieces.reserve(n + part.joins.size() + part.vertex_arcs.size());
  for (std::size_t k = 0; k < n; ++k) {
    const double size = offset_seg_size(raw[k].piece.seg);
    // Trims from 0.7 to 0.4 on a piece of size 10 give -3 here and 3 in the reversed test, so the
    // piece is kept backwards and loses its source.
    const bool forward = (t1[k] - t0[k]) * size > tol;
    if (forward || (t0[k] - t1[k]) * size > tol) {
      OffsetPiece cut = raw[k].piece;
      cut.seg = offset_seg_cut(raw[k].piece.seg, t0[k], t1[k]);
      if (!forward) cut.source.reset();
      result.pieces.push_back(std::move(cut));
    }
    if (k >= m) continue;
    const std::size_t end = k + 1 < m ? part.joins_from[k + 1] : part.joins.size();
    for (std::size_t j = part.joins_from[k]; j < end; ++j) result.pieces.push_back(std::move(part.joins[j]));
  }
  result.pieces.insert(result.pieces.end(), std::make_move_iterator(part.vertex_arcs.begin()),
                       std::make_move_iterator(part.vertex_arcs.end()));
  return result;
}

}  // namespace quodra::geom
