// LINE, POINT, CIRCLE, ARC, ELLIPSE, RAY, XLINE, SPLINE and HELIX records.
#include <cmath>

#include "doc/entity/entity_curves.h"
#include "io/dxf_write/entity_writer.h"
#include "io/dxf_write/kept_pairs.h"

namespace quodra::io {

namespace {

void thickness(DxfPairWriter& w, const doc::Common& c) {
  if (c.thickness() != 0.0) w.real(39, c.thickness());
}

void extrusion(DxfPairWriter& w, const doc::Vec3& e) {
  if (!std::isfinite(e.x) || !std::isfinite(e.y) || !std::isfinite(e.z)) return;
  double m = std::max({std::fabs(e.x), std::fabs(e.y), std::fabs(e.z)});
  if (m == 0.0) return;
  double x = e.x / m, y = e.y / m, z = e.z / m;
  double len = std::hypot(std::hypot(x, y), z);
  x /= len, y /= len, z /= len;
  if (x == 0.0 && y == 0.0 && z == 1.0) return;
  w.push_point_pairs(210, x, y, z);
}

// A knot vector that fits the control points: clamped and uniform. Used only when the
// stored one does not fit, since readers reject a spline whose counts disagree.
std::vector<double> clamped_knots(std::size_t control, std::size_t degree) {
  std::vector<double> k;
  std::size_t spans = control - degree;
  for (std::size_t i = 0; i <= degree; ++i) k.push_back(0.0);
  for (std::size_t i = 1; i < spans; ++i) k.push_back(double(i) / double(spans));
  for (std::size_t i = 0; i <= degree; ++i) k.push_back(1.0);
  return k;
}

void write_spline_body(DxfPairWriter& w, const geom::Spline& s) {
  std::size_t degree = s.degree < 1 ? 1 : (s.degree > 25 ? 25 : s.degree);
  std::size_t nc = s.control.size();
  bool has_control = nc >= degree + 1;
  std::vector<double> knots = s.knots;
  if (has_control && knots.size() != nc + degree + 1) knots = clamped_knots(nc, degree);
  if (!has_control) knots.clear();
  // A closed spline is periodic (bit 2) unless its knots are clamped at the start.
  std::int64_t flags = 8;
  if (s.closed) {
    if (knots.empty()) flags = 9;
    else if (degree >= knots.size()) flags = 11;
    else flags = knots.front() == knots[degree] ? 9 : 11;
  }
  const bool rational = has_control && !s.weights.empty();
  if (rational) flags += 4;
  w.push_int_pair(70, flags);
  w.push_int_pair(71, std::int64_t(degree));
  w.push_int_pair(72, std::int64_t(knots.size()));
  w.push_int_pair(73, std::int64_t(has_control ? nc : 0));
  w.push_int_pair(74, std::int64_t(s.fit.size()));
  w.real(42, 1e-10);
  w.real(43, 1e-10);
  // The fit data as the spline was made: refitting its fit points later needs the same
  // tolerance and end tangents to give the same curve.
  if (!s.fit.empty()) {
    w.real(44, s.fit_opts.tolerance);
    if (const auto& t = s.fit_opts.start_tangent) w.push_point_pairs(12, t->x, t->y, 0.0);
    if (const auto& t = s.fit_opts.end_tangent) w.push_point_pairs(13, t->x, t->y, 0.0);
  }
  for (double k : knots) w.real(40, k);
  // Each weight follows its own control point; a shorter weight list leaves the rest bare.
  if (has_control)
    for (std::size_t i = 0; i < nc; ++i) {
      w.push_point_pairs(10, s.control[i].x, s.control[i].y, 0.0);
      if (rational && i < s.weights.size()) w.real(41, s.weights[i]);
    }
  for (const geom::Vec2& p : s.fit) w.push_point_pairs(11, p.x, p.y, 0.0);
}

// The record a helix was read from, while the helix still has the parameters read from
// it.
const doc::HelixFileForm* kept_helix_form(const doc::Helix& h) {
  return h.file_form && h.file_form->read == h ? h.file_form.get() : nullptr;
}

// The helix's spline part: the model's fitted approximation, each control point at its
// height, so that a reader that draws only the spline sees the helix rise, and one that
// reads the spline's end recovers the top radius.
void write_helix_spline(DxfPairWriter& w, const doc::Helix& h) {
  if (const doc::HelixFileForm* kept = kept_helix_form(h)) {
    w.push_int_pair(70, 0);
    w.push_int_pair(71, std::int64_t(kept->degree));
    w.push_int_pair(72, std::int64_t(kept->knots.size()));
    w.push_int_pair(73, std::int64_t(kept->control.size()));
    w.push_int_pair(74, 0);
    w.real(42, 1e-10);
    w.real(43, 1e-10);
    for (double k : kept->knots) w.real(40, k);
    for (const doc::Vec3& c : kept->control) w.push_point_pairs(10, c);
    return;
  }
  const doc::FittedHelix fitted = doc::fit_helix(h);
  const geom::Spline& s = fitted.spline;
  w.push_int_pair(70, 0);
  w.push_int_pair(71, std::int64_t(s.degree));
  w.push_int_pair(72, std::int64_t(s.knots.size()));
  w.push_int_pair(73, std::int64_t(s.control.size()));
  w.push_int_pair(74, 0);
  w.real(42, 1e-10);
  w.real(43, 1e-10);
  for (double k : s.knots) w.real(40, k);
  for (std::size_t i = 0; i < s.control.size() && i < fitted.heights.size(); ++i)
    w.push_point_pairs(10, s.control[i].x, s.control[i].y, fitted.heights[i]);
}

}  // namespace

void write_curve_entity(EntityWriteArgs& a, const doc::Entity& e) {
  DxfPairWriter& w = a.w;
  const doc::Common& c = e.common;
  std::string h = handle_text(e.handle.value);
  if (const auto* l = e.kind.get_if<doc::Line>()) {
    write_entity_head(a, "LINE", h, c, "AcDbLine");
    thickness(w, c);
    w.push_point_pairs(10, l->a);
    w.push_point_pairs(11, l->b);
    extrusion(w, c.extrusion());
  } else if (const auto* p = e.kind.get_if<doc::Point>()) {
    write_entity_head(a, "POINT", h, c, "AcDbPoint");
    w.push_point_pairs(10, p->p);
    thickness(w, c);
    if (p->angle != 0.0) w.angle_deg(50, p->angle);
  } else if (const auto* ci = e.kind.get_if<doc::Circle>()) {
    write_entity_head(a, "CIRCLE", h, c, "AcDbCircle");
    thickness(w, c);
    w.push_point_pairs(10, ci->center);
    w.real(40, ci->radius);
  } else if (const auto* ar = e.kind.get_if<doc::Arc>()) {
    write_entity_head(a, "ARC", h, c, "AcDbCircle");
    thickness(w, c);
    w.push_point_pairs(10, ar->center);
    w.real(40, ar->radius);
    w.text(100, "AcDbArc");
    w.angle_deg(50, ar->start);
    w.angle_deg(51, ar->end);
  } else if (const auto* el = e.kind.get_if<doc::Ellipse>()) {
    write_entity_head(a, "ELLIPSE", h, c, "AcDbEllipse");
    w.push_point_pairs(10, el->center);
    w.push_point_pairs(11, el->major);
    w.real(40, el->ratio);
    w.real(41, el->start);
    w.real(42, el->end);
  } else if (const auto* r = e.kind.get_if<doc::Ray>()) {
    write_entity_head(a, "RAY", h, c, "AcDbRay");
    w.push_point_pairs(10, r->base);
    w.push_point_pairs(11, r->dir);
  } else if (const auto* x = e.kind.get_if<doc::XLine>()) {
    write_entity_head(a, "XLINE", h, c, "AcDbXline");
    w.push_point_pairs(10, x->base);
    w.push_point_pairs(11, x->dir);
  } else if (const auto* s = e.kind.get_if<doc::Spline>()) {
    write_entity_head(a, "SPLINE", h, c, "AcDbSpline");
    write_spline_body(w, *s);
  } else if (const auto* hx = e.kind.get_if<doc::Helix>()) {
    write_entity_head(a, "HELIX", h, c, "AcDbSpline");
    write_helix_spline(w, *hx);
    w.text(100, "AcDbHelix");
    w.push_int_pair(90, 29);
    w.push_int_pair(91, 63);
    w.push_point_pairs(10, hx->center);
    const doc::HelixFileForm* kept = kept_helix_form(*hx);
    if (kept) {
      w.push_point_pairs(11, kept->start);
      w.push_point_pairs(12, kept->axis);
    } else {
      double sa = hx->start_angle;
      w.push_point_pairs(11, hx->center.x + hx->base_radius * std::cos(sa), hx->center.y + hx->base_radius * std::sin(sa),
              hx->center.z);
      w.push_point_pairs(12, 0.0, 0.0, 1.0);
    }
    // The record's radius is the base radius; the top radius travels as the spline's end.
    w.real(40, hx->base_radius);
    w.real(41, hx->turns);
    w.real(42, kept && kept->turn_height ? *kept->turn_height : hx->turns > 0 ? hx->height / hx->turns : 0.0);
    w.push_int_pair(290, hx->ccw ? 1 : 0);
    w.push_int_pair(280, std::int64_t(hx->constrain));
  }
  write_kept_xdata(w, xdata_of(c));
}

}  // namespace quodra::io
