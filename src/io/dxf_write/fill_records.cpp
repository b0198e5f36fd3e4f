// HATCH, SOLID, TRACE, 3DFACE, TOLERANCE, MLINE and WIPEOUT records.
#include <algorithm>
#include <cmath>
#include <limits>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/color_names.h"
#include "doc/entity/grips.h"
#include "doc/hatch_pattern.h"
#include "doc/entity/mline_geometry.h"
#include "io/dxf_write/entity_writer.h"
#include "io/dxf_read/hatch_edges.h"
#include "io/dxf_write/kept_pairs.h"
#include "io/dxf_write/text_escape.h"

namespace quodra::io {

double pattern_placing_scale(double scale) { return std::isfinite(scale) && scale > 1e-9 ? scale : 1.0; }

PlacedPatternLine place_pattern_line(const doc::PatternLine& p, double A, double scale, geom::Vec2 origin) {
  const double S = pattern_placing_scale(scale);
  const double la = p.angle * M_PI / 180.0 + A;
  return {la * kDegPerRad,
          (p.origin.x * std::cos(A) - p.origin.y * std::sin(A)) * S + origin.x,
          (p.origin.x * std::sin(A) + p.origin.y * std::cos(A)) * S + origin.y,
          (p.delta.x * std::cos(la) - p.delta.y * std::sin(la)) * S,
          (p.delta.x * std::sin(la) + p.delta.y * std::cos(la)) * S};
}

// Only sources that name the hatch back through their reactors are kept: another would
// be a boundary the file does not tie to it.
bool hatch_source_kept(const doc::Hatch& h, std::string_view own, const HatchReactorMap& reactors, doc::Handle source) {
  if (!h.associative) return false;
  const auto it = reactors.find(source.value);
  return it != reactors.end() && std::find(it->second.begin(), it->second.end(), own) != it->second.end();
}

// The style by its name without surrounding blanks, else Standard: the writer always
// writes a Standard style, so the record names a style the file holds.
std::string mline_style_handle(const std::vector<std::pair<std::string, std::string>>& styles, std::string_view name) {
  for (std::string_view wanted : {base::trim_unicode(name), std::string_view("STANDARD")})
    for (const auto& [n, h] : styles)
      if (base::ascii_iequal(n, wanted)) return h;
  return "0";
}

namespace {

namespace {

// An edge loop: 93 edge count, then per edge 72 type and its groups; angles in degrees.
void write_hatch_edges(DxfPairWriter& w, const std::vector<doc::HatchEdge>& edges) {
  w.push_int_pair(93, std::int64_t(edges.size()));
  for (const doc::HatchEdge& e : edges) {
    if (const auto* l = std::get_if<doc::HatchEdge::Line>(&e.v)) {
      w.push_int_pair(72, 1);
      w.push_point2_pairs(10, l->a.x, l->a.y);
      w.push_point2_pairs(11, l->b.x, l->b.y);
    } else if (const auto* a = std::get_if<doc::HatchEdge::Arc>(&e.v)) {
      w.push_int_pair(72, 2);
      w.push_point2_pairs(10, a->center.x, a->center.y);
      w.real(40, a->radius);
      w.angle_deg(50, a->start);
      w.angle_deg(51, a->end);
      w.push_int_pair(73, a->ccw ? 1 : 0);
    } else if (const auto* el = std::get_if<doc::HatchEdge::EllipseArc>(&e.v)) {
      w.push_int_pair(72, 3);
      w.push_point2_pairs(10, el->center.x, el->center.y);
      w.push_point2_pairs(11, el->major.x, el->major.y);
      w.real(40, el->ratio);
      w.angle_deg(50, el->start);
      w.angle_deg(51, el->end);
      w.push_int_pair(73, el->ccw ? 1 : 0);
    } else if (const auto* s = std::get_if<geom::Spline>(&e.v)) {
      bool rational = !s->weights.empty();
      w.push_int_pair(72, 4);
      w.push_int_pair(94, std::int64_t(s->degree));
      w.push_int_pair(73, rational ? 1 : 0);
      w.push_int_pair(74, s->closed ? 1 : 0);
      w.push_int_pair(95, std::int64_t(s->knots.size()));
      w.push_int_pair(96, std::int64_t(s->control.size()));
      for (double k : s->knots) w.real(40, k);
      for (std::size_t i = 0; i < s->control.size(); ++i) {
        w.push_point2_pairs(10, s->control[i].x, s->control[i].y);
        if (rational) w.real(42, i < s->weights.size() ? s->weights[i] : 1.0);
      }
      w.push_int_pair(97, std::int64_t(s->fit.size()));
      for (const geom::Vec2& p : s->fit) w.push_point2_pairs(11, p.x, p.y);
      if (s->fit_opts.start_tangent) w.push_point2_pairs(12, s->fit_opts.start_tangent->x, s->fit_opts.start_tangent->y);
      if (s->fit_opts.end_tangent) w.push_point2_pairs(13, s->fit_opts.end_tangent->x, s->fit_opts.end_tangent->y);
    }
  }
}

}  // namespace

void write_hatch(EntityWriteArgs& a, const doc::Entity& e, const doc::Hatch& h) {
  DxfPairWriter& w = a.w;
  std::string own = handle_text(e.handle.value);
  write_entity_head(a, "HATCH", own, e.common, "AcDbHatch");
  w.push_point_pairs(10, 0.0, 0.0, h.elevation);
  w.push_point_pairs(210, 0.0, 0.0, 1.0);
  w.text(2, h.pattern);
  w.push_int_pair(70, h.solid ? 1 : 0);
  w.push_int_pair(71, h.associative ? 1 : 0);
  w.push_int_pair(91, std::int64_t(h.loops.size()));
  for (const doc::HatchLoop& l : h.loops) {
    // The exact curves the loop was read with, while its outline is still theirs.
    if (!l.edges.empty() && flatten_hatch_edges(l.edges, l.splines_flattened) == l.vertices) {
      w.push_int_pair(92, l.outer ? 1 : 0);
      write_hatch_edges(w, l.edges);
    } else {
      w.push_int_pair(92, 2 + (l.outer ? 1 : 0));
      bool bulges = std::any_of(l.vertices.begin(), l.vertices.end(),
                                [](const geom::PolyVertex& v) { return v.bulge != 0.0; });
      w.push_int_pair(72, bulges ? 1 : 0);
      w.push_int_pair(73, 1);
      w.push_int_pair(93, std::int64_t(l.vertices.size()));
      for (const geom::PolyVertex& v : l.vertices) {
        w.real(10, v.p.x);
        w.real(20, v.p.y);
        if (bulges) w.real(42, v.bulge);
      }
    }
    std::vector<std::string> kept;
    for (doc::Handle s : l.sources)
      if (hatch_source_kept(h, own, w.reactors, s)) kept.push_back(handle_text(s.value));
    w.push_int_pair(97, std::int64_t(kept.size()));
    for (const std::string& k : kept) w.text(330, k);
  }
  w.push_int_pair(75, h.style);
  w.push_int_pair(76, 1);
  if (!h.solid) {
    double A = h.angle, S = h.scale;
    w.angle_deg(52, A);
    w.real(41, S);
    w.push_int_pair(77, 0);
    // A hatch of a built-in pattern keeps no lines of its own; the file carries them,
    // since a reader draws a pattern hatch from its lines, not from its name.
    std::optional<doc::HatchPattern> standard;
    if (h.pattern_lines.empty()) standard = doc::standard_hatch_pattern_for(a.drawing, h.pattern);
    const std::vector<doc::PatternLine>& lines = standard ? standard->lines : h.pattern_lines;
    w.push_int_pair(78, std::int64_t(lines.size()));
    for (const doc::PatternLine& p : lines) {
      const PlacedPatternLine placed = place_pattern_line(p, A, S, h.origin);
      w.real(53, placed.angle);
      w.real(43, placed.x);
      w.real(44, placed.y);
      w.real(45, placed.dx);
      w.real(46, placed.dy);
      w.push_int_pair(79, std::int64_t(p.dashes.size()));
      for (double d : p.dashes) w.real(49, d * pattern_placing_scale(S));
    }
  }
  w.push_int_pair(98, 0);
  if (h.gradient) {
    const doc::Gradient& g = *h.gradient;
    w.push_int_pair(450, 1);
    w.push_int_pair(451, 0);
    w.real(460, g.angle);
    w.real(461, g.centered ? 0.0 : 1.0);
    w.push_int_pair(452, 0);
    w.real(462, 0.0);
    w.push_int_pair(453, 2);
    for (int i = 0; i < 2; ++i) {
      const doc::Color& c = i == 0 ? g.color1 : g.color2;
      w.real(463, double(i));
      w.push_int_pair(63, color_number(c));
      if (const auto* t = std::get_if<doc::Color::True>(&c.v))
        w.push_int_pair(421, std::int64_t(t->value.r) * 65536 + std::int64_t(t->value.g) * 256 + t->value.b);
    }
    w.text(470, g.name);
  }
  write_kept_xdata(w, xdata_of(e.common));
  bool open = false;
  if (h.gradient) {
    const doc::Gradient& g = *h.gradient;
    w.text(1001, "VANTEL");
    open = true;
    w.text(1000, "GRADIENT");
    w.text(1000, truncate_to_255_bytes(g.name));
    w.real(1040, g.angle);
    w.push_int_pair(1070, g.centered ? 1 : 0);
    w.text(1000, doc::color_display_name(g.color1));
    w.text(1000, doc::color_display_name(g.color2));
  }
  if (h.origin.x != 0.0 || h.origin.y != 0.0 || h.background) {
    if (!open) w.text(1001, "VANTEL");
    w.text(1000, "HATCH");
    w.push_point_pairs(1011, h.origin.x, h.origin.y, 0.0);
    w.text(1000, h.background ? doc::color_display_name(*h.background) : std::string());
  }
}

void write_corners(DxfPairWriter& w, const std::array<geom::Vec3, 4>& c) {
  for (int i = 0; i < 4; ++i) w.push_point_pairs(10 + i, c[std::size_t(i)]);
}

}  // namespace

void write_mline_body(DxfPairWriter& w, const doc::MLine& m, std::string_view style_handle) {
  // Readers hold a style name of at most 32 characters; the handle names it whole.
  w.text(2, base::first_chars(m.style, 32));
  w.text(340, style_handle);
  w.real(40, m.scale);
  w.push_int_pair(70, std::int64_t(m.justification));
  std::int64_t flags = (m.vertices.empty() ? 0 : 1) | (m.closed ? 2 : 0) | (m.no_start_caps ? 4 : 0) | (m.no_end_caps ? 8 : 0);
  w.push_int_pair(71, flags);
  std::size_t n = m.vertices.size();
  w.push_int_pair(72, std::int64_t(n));
  w.push_int_pair(73, std::int64_t(m.def.elements.size()));
  w.push_point_pairs(10, n ? m.vertices[0].p : geom::Vec3{});
  w.push_point_pairs(210, 0.0, 0.0, 1.0);
  // Directions, unit miters and the distance of each element along its miter, from the
  // same computation that draws the multiline, so other readers see it where we do.
  const std::vector<geom::Vec2> dirs = doc::mline_segment_directions(m);
  const std::vector<geom::Vec2> miters = doc::mline_miter_directions(m);
  const std::vector<double> offsets = doc::mline_element_offsets(m);
  const std::size_t segments = n < 2 ? 0 : m.closed ? n : n - 1;
  for (std::size_t i = 0; i < n; ++i) {
    const geom::Vec2 dir = dirs.empty() ? geom::Vec2{1, 0} : dirs[std::min(i, dirs.size() - 1)];
    const geom::Vec2 W = i < miters.size() ? miters[i] : geom::Vec2{0, 1};
    const double stretch = geom::length(W);
    const geom::Vec2 miter = stretch > 1e-9 ? W / stretch : geom::Vec2{};
    w.push_point_pairs(11, m.vertices[i].p);
    w.push_point_pairs(12, dir.x, dir.y, 0.0);
    w.push_point_pairs(13, miter.x, miter.y, 0.0);
    for (std::size_t k = 0; k < m.def.elements.size(); ++k) {
      const double along = offsets[k] * stretch;
      std::vector<double> params = {std::isfinite(along) ? along : 0.0};
      // Where the element is drawn along the segment from this vertex: the start of its
      // first visible piece, then the ends and starts of the pieces relative to it (the
      // last end left out when it is the segment's end).
      if (i < segments) {
        const std::size_t b = (i + 1) % n;
        const geom::Vec2 Wb = b < miters.size() ? miters[b] : geom::Vec2{};
        const geom::Vec2 from = geom::Vec2{m.vertices[i].p.x, m.vertices[i].p.y} + W * offsets[k];
        const geom::Vec2 to = geom::Vec2{m.vertices[b].p.x, m.vertices[b].p.y} + Wb * offsets[k];
        const double len = geom::length(to - from);
        const double f = std::isfinite(len) ? len : 0.0;
        const auto pieces = doc::visible_stretches(m.vertices[i].cuts, k, f);
        if (pieces.empty()) {
          params.push_back(f);
        } else {
          const double s0 = pieces.front().first;
          params.push_back(s0);
          for (std::size_t j = 0; j < pieces.size(); ++j) {
            if (j > 0) params.push_back(pieces[j].first - s0);
            if (j + 1 < pieces.size() || std::fabs(pieces[j].second - f) > 1e-9) params.push_back(pieces[j].second - s0);
          }
        }
      } else {
        params.push_back(0.0);
      }
      w.push_int_pair(74, std::int64_t(params.size()));
      for (double v : params) w.real(41, v);
      w.push_int_pair(75, 0);
    }
  }
}

namespace {

void write_wipeout(EntityWriteArgs& a, const doc::Entity& e, const doc::Wipeout& wo) {
  DxfPairWriter& w = a.w;
  write_entity_head(a, "WIPEOUT", handle_text(e.handle.value), e.common, "AcDbWipeout");
  std::vector<geom::Vec2> ring = doc::close_point_ring(wo.boundary);
  // Other readers take a clip of fewer than two vertices for no clip and mask the whole
  // frame: a lone point is written as a ring of no area, and reads back as that point.
  if (ring.size() == 1) ring.push_back(ring.front());
  // The frame is the box of the finite points: one stray point must not move the others.
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const geom::Vec2& p : ring)
    if (std::isfinite(p.x) && std::isfinite(p.y))
      x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  if (!(x0 <= x1)) x0 = y0 = 0, x1 = y1 = 1;
  auto extent = [](double lo, double hi) {
    const double e = hi - lo;
    return std::isinf(e) ? std::numeric_limits<double>::max() : e > 0 ? e : 1.0;
  };
  const double wd = extent(x0, x1), ht = extent(y0, y1);
  w.push_int_pair(90, 0);
  w.push_point_pairs(10, x0, y0, 0.0);
  w.push_point_pairs(11, wd, 0.0, 0.0);
  w.push_point_pairs(12, 0.0, ht, 0.0);
  w.push_point2_pairs(13, 1.0, 1.0);
  w.push_int_pair(70, 7);
  w.push_int_pair(280, 1);
  w.push_int_pair(281, 50);
  w.push_int_pair(282, 50);
  w.push_int_pair(283, 0);
  w.push_int_pair(71, 2);
  w.push_int_pair(91, std::int64_t(ring.size()));
  for (const geom::Vec2& p : ring) w.push_point2_pairs(14, (p.x - x0) / wd - 0.5, 0.5 - (p.y - y0) / ht);
}

}  // namespace

void write_fill_entity(EntityWriteArgs& a, const doc::Entity& e) {
  DxfPairWriter& w = a.w;
  const doc::Common& c = e.common;
  std::string h = handle_text(e.handle.value);
  if (const auto* ha = e.kind.get_if<doc::Hatch>()) {
    write_hatch(a, e, *ha);
    return;
  }
  if (const auto* s = e.kind.get_if<doc::Solid>()) {
    write_entity_head(a, "SOLID", h, c, "AcDbTrace");
    write_corners(w, s->corners);
    if (c.thickness() != 0.0) w.real(39, c.thickness());
  } else if (const auto* t = e.kind.get_if<doc::Trace>()) {
    write_entity_head(a, "TRACE", h, c, "AcDbTrace");
    write_corners(w, t->corners);
    if (c.thickness() != 0.0) w.real(39, c.thickness());
  } else if (const auto* f = e.kind.get_if<doc::Face3d>()) {
    write_entity_head(a, "3DFACE", h, c, "AcDbFace");
    write_corners(w, f->corners);
    w.push_int_pair(70, f->hidden_edges);
  } else if (const auto* tol = e.kind.get_if<doc::Tolerance>()) {
    write_entity_head(a, "TOLERANCE", h, c, "AcDbFcf");
    w.text(3, tol->style);
    w.push_point_pairs(10, tol->insert);
    w.text(1, tol->text);  // its "^J" separates the frame's rows
    w.push_point_pairs(11, tol->dir);
  } else if (const auto* m = e.kind.get_if<doc::MLine>()) {
    write_entity_head(a, "MLINE", h, c, "AcDbMline");
    write_mline_body(w, *m, mline_style_handle(a.ctx.objects.mline_style_handles, m->style));
  } else if (const auto* wo = e.kind.get_if<doc::Wipeout>()) {
    write_wipeout(a, e, *wo);
  }
  write_kept_xdata(w, xdata_of(c));
}

}  // namespace quodra::io
