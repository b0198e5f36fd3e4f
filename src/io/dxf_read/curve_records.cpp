// Splines, helices, hatches and multilines from their records.
#include <algorithm>
#include <cmath>

#include "base/ascii.h"
#include "doc/mline_style.h"
#include "geom/spline_construction.h"
#include "geom/spline_eval.h"
#include "geom/spline_fit.h"
#include "geom/spline_fit_knots.h"
#include "io/dxf_read/entity_record.h"
#include "io/dxf_read/hatch_edges.h"
#include "io/dxf_read/pair_values.h"

namespace quodra::io {

namespace {
constexpr std::size_t kListCap = 10'000'000;
constexpr std::int64_t kMaxFileSplineDegree = 10;
// Paths, vertices, edges and sources are bounded by the pairs that hold them: a file's
// boundary is never cut short. Pattern lines are bounded outright.
constexpr std::size_t kMaxPatternLines = 1024;
constexpr std::size_t kMaxPatternDashes = 256;
}  // namespace

doc::Spline read_spline_geometry(DxfPairs pairs) {
  doc::Spline s;
  DxfPairs own = own_pairs(pairs);
  // Files hold degrees up to 10; a larger one is read as the highest they hold.
  std::int64_t deg = pair_int_or(own, 71, 3);
  s.degree = std::uint64_t(std::clamp<std::int64_t>(deg, 1, kMaxFileSplineDegree));
  std::int64_t flags = pair_int_or(own, 70, 0);
  s.closed = flags & 1;
  for (const auto& p : own) {
    if (p.code == 40 && s.knots.size() < kListCap) s.knots.push_back(pair_real_value(p));
    else if (p.code == 41 && s.weights.size() < kListCap) s.weights.push_back(pair_real_value(p));
  }
  // The k-th x with the k-th y; an x without its y is no point.
  s.control = pair_points_2d(own, 10);
  s.fit = pair_points_2d(own, 11);
  geom::FitOptions read;
  if (has_code(own, 12)) {
    doc::Vec3 t = pair_point(own, 12);
    read.start_tangent = geom::Vec2{t.x, t.y};
  }
  if (has_code(own, 13)) {
    doc::Vec3 t = pair_point(own, 13);
    read.end_tangent = geom::Vec2{t.x, t.y};
  }
  read.tolerance = pair_real_or(own, 44, 0.0);
  s.fit_opts = geom::normalize_fit_options(read);
  if (geom::spline_is_valid(s)) {
    // The file names no knot spacing; the knots tell which one its fit points were fitted
    // with, so that a refit keeps the curve's shape.
    if (s.fit.size() > 2) s.fit_opts.knots = geom::infer_knot_spacing(s);
    return s;
  }
  // Control data that does not fit together: the fit points make the curve again, or,
  // without them, the control points with a clamped uniform knot vector.
  if (s.fit.size() >= 2) return geom::spline_through_points(s.fit, s.closed, s.fit_opts);
  if (s.control.size() >= 2) {
    doc::Spline rebuilt = geom::spline_from_control_points(std::move(s.control), s.degree);
    rebuilt.closed = s.closed;
    return rebuilt;
  }
  return s;
}

namespace {

bool is_marker(const dxf::DxfPair& p, std::string_view name) {
  return p.code == 100 && std::holds_alternative<dxf::DxfString>(p.value) && std::get<dxf::DxfString>(p.value).view() == name;
}

std::optional<std::size_t> first_marker(DxfPairs pairs, std::string_view name) {
  for (std::size_t i = 0; i < pairs.size(); ++i)
    if (is_marker(pairs[i], name)) return i;
  return std::nullopt;
}

// The spline part of a HELIX record as it stands, when it is a plain (not rational)
// spline whose knots and control points fit together; each control point keeps its z.
std::optional<doc::HelixFileForm> helix_spline_form(DxfPairs sp) {
  doc::HelixFileForm f;
  const std::int64_t degree = pair_int_or(sp, 71, 3);
  if (degree < 1 || degree > kMaxFileSplineDegree || has_code(sp, 41)) return std::nullopt;
  f.degree = std::uint64_t(degree);
  for (const auto& p : sp)
    if (p.code == 40) {
      if (f.knots.size() == kListCap) return std::nullopt;
      f.knots.push_back(pair_real_value(p));
    }
  f.control = pair_vertices(sp, 10);
  if (f.control.size() > kListCap || f.control.size() <= f.degree || f.knots.size() != f.control.size() + f.degree + 1) return std::nullopt;
  const auto finite = [](double v) { return std::isfinite(v); };
  if (!std::all_of(f.knots.begin(), f.knots.end(), finite) || !std::is_sorted(f.knots.begin(), f.knots.end()))
    return std::nullopt;
  for (const doc::Vec3& c : f.control)
    if (!finite(c.x) || !finite(c.y) || !finite(c.z)) return std::nullopt;
  return f;
}

// The point of the last pair of the code, with the first y and z that follow it.
std::optional<doc::Vec3> last_point(DxfPairs pairs, std::int32_t code) {
  for (std::size_t i = pairs.size(); i-- > 0;)
    if (pairs[i].code == code) return pair_point(pairs.subspan(i), code);
  return std::nullopt;
}

}  // namespace

doc::Helix read_helix_geometry(DxfPairs pairs) {
  doc::Helix h;
  DxfPairs own = own_pairs(pairs);
  // The helix groups follow the AcDbHelix marker; the spline part before it carries the
  // helix's approximation, whose end gives the top radius (and the height, when the
  // record has no turn height).
  const std::optional<std::size_t> helix_at = first_marker(own, "AcDbHelix");
  const std::optional<std::size_t> spline_at = first_marker(own, "AcDbSpline");
  const DxfPairs hp = helix_at ? own.subspan(*helix_at) : DxfPairs{};
  const std::size_t spline_from = spline_at.value_or(0), spline_to = helix_at.value_or(own.size());
  const DxfPairs sp = spline_from < spline_to ? own.subspan(spline_from, spline_to - spline_from) : DxfPairs{};

  const doc::Vec3 base = pair_point(hp, 10), start = pair_point(hp, 11), axis_in = pair_point(hp, 12);
  doc::Vec3 axis{0, 0, 1};
  const double axis_len = std::hypot(std::hypot(axis_in.x, axis_in.y), axis_in.z);
  if (std::isfinite(axis_len) && axis_len > 1e-12)
    axis = axis_len > 1e-9 ? doc::Vec3{axis_in.x / axis_len, axis_in.y / axis_len, axis_in.z / axis_len} : doc::Vec3{};
  auto off_axis = [&](const doc::Vec3& p) {
    const doc::Vec3 d{p.x - base.x, p.y - base.y, p.z - base.z};
    const double along = d.x * axis.x + d.y * axis.y + d.z * axis.z;
    return std::hypot(std::hypot(d.x - along * axis.x, d.y - along * axis.y), d.z - along * axis.z);
  };

  const std::optional<double> radius = pair_real_opt(hp, 40);
  const double r0 = radius && std::isfinite(*radius) && *radius >= 0 ? *radius : off_axis(start);
  const double turns = pair_real_or(hp, 41, 1.0);
  std::optional<doc::Vec3> end = last_point(sp, 10);
  if (!end) end = last_point(sp, 11);
  double height = 0, r1 = r0;
  const std::optional<double> turn_height = pair_real_opt(hp, 42);
  if (turn_height) {
    height = *turn_height * turns;
    if (end) r1 = off_axis(*end);
  } else if (end) {
    height = end->z - base.z;
    r1 = off_axis(*end);
  }

  auto finite_or = [](double v, double d) { return std::isfinite(v) ? v : d; };
  h.center = {finite_or(base.x, 0), finite_or(base.y, 0), finite_or(base.z, 0)};
  h.base_radius = std::isfinite(r0) ? std::min(std::fabs(r0), 1e12) : 1.0;
  h.top_radius = std::isfinite(r1) ? std::min(std::fabs(r1), 1e12) : h.base_radius;
  h.height = std::isfinite(height) ? std::clamp(height, -1e12, 1e12) : 0.0;
  h.turns = std::isfinite(turns) ? std::clamp(turns, 0.001, 500.0) : 3.0;
  h.start_angle = norm_angle(std::atan2(start.y - base.y, start.x - base.x));
  h.ccw = pair_int_or(hp, 290, 1) != 0;
  const std::optional<std::int64_t> c = pair_int_opt(hp, 280);
  h.constrain = !c ? doc::HelixConstrain::Height
                : *c == 1 ? doc::HelixConstrain::Turns
                : *c == 0 ? doc::HelixConstrain::TurnHeight
                          : doc::HelixConstrain::Height;
  // Written back as read, the record gives these parameters again only when it gave them
  // without limits: its turns and centre as they stand.
  const auto finite3 = [](const doc::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
  if (helix_at && h.turns == turns && h.center == base && finite3(start) && finite3(axis_in) &&
      (!turn_height || std::isfinite(*turn_height)))
    if (auto form = helix_spline_form(sp)) {
      form->read = h;
      form->start = start;
      form->axis = axis_in;
      form->turn_height = turn_height;
      h.file_form = std::make_shared<const doc::HelixFileForm>(std::move(*form));
    }
  return h;
}

namespace {

// The gradient groups: 450 = 1 turns the fill into a gradient; each 463 opens the next
// of two colour slots, which a 63 index and a 421 true colour (preferred) fill.
std::optional<doc::Gradient> read_hatch_gradient(DxfPairs own) {
  std::size_t at = 0;
  while (at < own.size() && own[at].code != 450) ++at;
  if (at == own.size() || dxf::pair_value_as_int(own[at]) != 1) return std::nullopt;
  doc::Gradient g = hatch_gradient_defaults();
  std::optional<doc::Color> index[2], rgb[2];
  int slot = -1;
  std::string scratch;
  for (std::size_t i = at + 1; i < own.size(); ++i) {
    const dxf::DxfPair& p = own[i];
    switch (p.code) {
      case 460: g.angle = pair_real_value(p); break;
      case 461: g.centered = std::fabs(pair_real_value(p)) < 1e-9; break;
      case 470: g.name = std::string(pair_text(p, scratch)); break;
      case 463: if (slot < 2) ++slot; break;
      case 63:
        if (slot == 0 || slot == 1) {
          const std::int64_t v = dxf::pair_value_as_int(p);
          index[slot] = v == 0 ? doc::Color::by_block() : v >= 1 && v <= 255 ? doc::Color::index(std::uint8_t(v)) : doc::Color::by_layer();
        }
        break;
      case 421:
        if (slot == 0 || slot == 1) rgb[slot] = true_color_from_int(dxf::pair_value_as_int(p));
        break;
      default: break;
    }
  }
  if (rgb[0] || index[0]) g.color1 = rgb[0] ? *rgb[0] : *index[0];
  if (rgb[1] || index[1]) g.color2 = rgb[1] ? *rgb[1] : *index[1];
  return g;
}

}  // namespace

doc::Gradient hatch_gradient_defaults() {
  doc::Gradient g;
  g.color1 = doc::Color::index(5);
  g.color2 = doc::Color::index(7);
  return g;
}

std::optional<doc::Hatch> read_hatch(DxfPairs pairs) {
  doc::Hatch h;
  DxfPairs own = own_pairs(pairs);
  std::string scratch;
  h.pattern = pair_text_or(own, 2, "SOLID");
  // A fill named SOLID is solid whatever its flag says: it has no pattern to draw.
  h.solid = (pair_int_or(own, 70, 0) & 1) || base::ascii_iequal(h.pattern, "SOLID");
  h.associative = pair_int_or(own, 71, 0) != 0;
  h.style = std::uint8_t(pair_int_or(own, 75, 0) & 0xFF);  // kept as read; drawn as 0 when unknown
  h.elevation = pair_point(own, 10).z;
  // Walk the boundary loops: 91 count, then per loop 92 type flags and its edges.
  std::size_t i = 0;
  while (i < own.size() && own[i].code != 91) ++i;
  if (i == own.size()) return std::nullopt;  // no boundary data at all: not a hatch
  std::int64_t nloops = dxf::pair_value_as_int(own[i++]);
  // Counts are bounded by the pairs the record holds, not by a fixed figure: a hatch of
  // more paths or vertices than a figure would lose the rest without a word.
  nloops = std::clamp<std::int64_t>(nloops, 0, std::int64_t(own.size()));
  auto real_at = [&](std::size_t k) { return k < own.size() ? pair_real_value(own[k]) : 0.0; };
  auto int_at = [&](std::size_t k) { return k < own.size() ? dxf::pair_value_as_int(own[k]) : 0; };
  for (std::int64_t l = 0; l < nloops; ++l) {
    // A path the record promises but does not hold means the record is cut short.
    while (i < own.size() && own[i].code != 92) ++i;
    if (i >= own.size()) return std::nullopt;
    std::int64_t type = int_at(i++);
    doc::HatchLoop loop;
    // Only the external flag makes a path outer: an outermost path (16) lies inside the
    // external one, a hole of it.
    loop.outer = (type & 1) != 0;
    if (type & 2) {
      // Polyline loop: 72 has bulge, 73 closed, 93 count, then 10/20[/42] vertices.
      bool bulges = false;
      std::optional<std::int64_t> counted;
      while (i < own.size() && own[i].code != 10 && own[i].code != 92 && own[i].code != 97) {
        if (own[i].code == 72) bulges = int_at(i) != 0;
        if (own[i].code == 93) counted = int_at(i);
        ++i;
      }
      // A path without its vertex count is no path the record can be read by.
      if (!counted) return std::nullopt;
      const std::int64_t n = std::clamp<std::int64_t>(*counted, 0, std::int64_t(own.size()));
      // Every counted vertex is an x and its y; fewer mean the path is damaged.
      if (n > std::int64_t((own.size() - i) / 2)) return std::nullopt;
      for (std::int64_t k = 0; k < n; ++k) {
        if (i + 1 >= own.size() || own[i].code != 10 || own[i + 1].code != 20) return std::nullopt;
        doc::PolyVertex v;
        v.p = {real_at(i), real_at(i + 1)};
        i += 2;
        if (bulges && i < own.size() && own[i].code == 42) v.bulge = real_at(i++);
        loop.vertices.push_back(v);
      }
      // The loop closes by itself: a last vertex back on the first goes.
      if (loop.vertices.size() > 1 && geom::length(loop.vertices.back().p - loop.vertices.front().p) <= 1e-9)
        loop.vertices.pop_back();
    } else {
      // Edge loop: 93 edge count, each edge 72 type: 1 line, 2 arc, 3 ellipse, 4 spline.
      while (i < own.size() && own[i].code != 93) ++i;
      if (i >= own.size()) return std::nullopt;  // no edge count: the record is damaged
      const std::int64_t n = std::clamp<std::int64_t>(int_at(i++), 0, std::int64_t(own.size()));
      auto edges = read_hatch_edges(own, i, std::size_t(n));
      if (!edges) return std::nullopt;
      loop.edges = std::move(*edges);
      loop.vertices = flatten_hatch_edges(loop.edges);
      // Lines and circular arcs are exact as vertices; only curves need the edges.
      if (std::none_of(loop.edges.begin(), loop.edges.end(), [](const doc::HatchEdge& e) {
            return std::holds_alternative<doc::HatchEdge::EllipseArc>(e.v) || std::holds_alternative<geom::Spline>(e.v);
          }))
        loop.edges.clear();
    }
    // Source boundary objects: the first 97 ahead that a handle, the style or the next
    // path follows. A 97 before anything else is some other count (a spline's fit
    // points); one such is passed over, a second ends the search.
    for (int tries = 0; tries < 2; ++tries) {
      while (i < own.size() && own[i].code != 75 && own[i].code != 92 && own[i].code != 97) ++i;
      if (i >= own.size() || own[i].code != 97) break;
      const std::int64_t declared = int_at(i++);
      if (i >= own.size()) break;
      const std::int32_t next = own[i].code;
      if (next != 75 && next != 92 && next != 330) continue;
      const std::int64_t ns = std::clamp<std::int64_t>(declared, 0, 4096);
      for (std::int64_t k = 0; k < ns && i < own.size() && own[i].code == 330; ++k, ++i)
        if (auto hh = doc::parse_hex_handle(pair_text(own[i], scratch))) loop.sources.push_back(*hh);
      break;
    }
    // A path of no vertices stays a path: the count of paths is the file's.
    h.loops.push_back(std::move(loop));
  }
  h.angle = deg_to_rad(pair_real_or(own, 52, 0.0));
  h.scale = pair_real_or(own, 41, 1.0);
  // Pattern lines: the 53s from right after the 78 on, each with its origin, delta and
  // dashes; the first other group ends them.
  std::size_t at = 0;
  while (at < own.size() && own[at].code != 78) ++at;
  if (at + 1 < own.size() && own[at + 1].code == 53) {
    for (std::size_t q = at + 1; q < own.size(); ++q) {
      const dxf::DxfPair& p = own[q];
      if (p.code == 53) {
        if (h.pattern_lines.size() >= kMaxPatternLines) break;
        h.pattern_lines.push_back({});
        h.pattern_lines.back().angle = pair_real_value(p);
        continue;
      }
      doc::PatternLine& pl = h.pattern_lines.back();
      if (p.code == 43) pl.origin.x = pair_real_value(p);
      else if (p.code == 44) pl.origin.y = pair_real_value(p);
      else if (p.code == 45) pl.delta.x = pair_real_value(p);
      else if (p.code == 46) pl.delta.y = pair_real_value(p);
      else if (p.code == 49) {
        if (pl.dashes.size() < kMaxPatternDashes) pl.dashes.push_back(pair_real_value(p));
      } else if (p.code != 79) {
        break;
      }
    }
  }
  // A solid fill draws no pattern lines, and the writer writes none for it.
  if (h.solid) h.pattern_lines.clear();
  h.gradient = read_hatch_gradient(own);
  return h;
}

namespace {

struct MLineRecordVertex {
  doc::Vec3 p, dir, miter;
  std::vector<std::vector<double>> lists;  // element parameter lists
};

// The record places each element by its distance along the first vertex's miter (the
// first value of its list); across the multiline that is the distance times the sine
// between the miter and the segment, over the scale.
std::vector<doc::MLineElement> mline_style_elements(const MLineRecordVertex* first, std::size_t count, double sine,
                                                    double scale) {
  std::vector<doc::MLineElement> out(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::vector<double>* list = first && i < first->lists.size() ? &first->lists[i] : nullptr;
    const double offset = (list && !list->empty() ? list->front() : 0.0) * sine / scale;
    out[i].offset = std::isfinite(offset) ? offset : 0.0;
  }
  return out;
}

// After the distance along the miter, a list gives where the element's visible pieces
// start and end along the segment: the first piece's start, then the rest relative
// to it; between the pieces the element is cut.
doc::MLineVertex mline_vertex_cuts(const MLineRecordVertex& rv) {
  doc::MLineVertex v;
  v.p = rv.p;
  for (std::size_t e = 0; e < rv.lists.size() && v.cuts.size() < 1000; ++e) {
    const std::vector<double>& q = rv.lists[e];
    if (q.size() < 2) continue;
    const double h = q[1];
    auto cut = [&](double a, double b) {
      if (b > a && v.cuts.size() < 1000) v.cuts.push_back({e, a, b});
    };
    if (h > 1e-12) cut(0.0, h);
    for (std::size_t j = 2; j < q.size(); j += 2) cut(q[j] + h, j + 1 < q.size() ? q[j + 1] + h : 1e12);
  }
  return v;
}

geom::Vec2 unit_or_zero(double x, double y) {
  const double len = std::hypot(x, y);
  return std::isfinite(len) && len > 1e-9 ? geom::Vec2{x / len, y / len} : geom::Vec2{};
}

}  // namespace

doc::MLine read_mline(DxfPairs pairs) {
  doc::MLine m;
  DxfPairs own = own_pairs(pairs);
  std::size_t from = 0;
  while (from < own.size() && !is_marker(own[from], "AcDbMline")) ++from;
  if (from == own.size()) from = 0;
  std::string scratch;
  std::vector<MLineRecordVertex> vs;
  bool intake = false, full = false;
  std::int64_t just = 0, flags = 0;
  for (const auto& p : own.subspan(from)) {
    if (full) break;
    MLineRecordVertex* v = vs.empty() ? nullptr : &vs.back();
    switch (p.code) {
      case 2: m.style = std::string(pair_text(p, scratch)); break;
      case 40: m.scale = pair_real_value(p); break;
      case 70: just = dxf::pair_value_as_int(p); break;
      case 71: flags = dxf::pair_value_as_int(p); break;
      case 11:
        if ((full = vs.size() >= 100'000)) break;
        vs.push_back({{pair_real_value(p), 0, 0}, {}, {}, {}});
        intake = false;
        break;
      case 21: if (v) v->p.y = pair_real_value(p); break;
      case 31: if (v) v->p.z = pair_real_value(p); break;
      case 12: if (v) v->dir.x = pair_real_value(p); break;
      case 22: if (v) v->dir.y = pair_real_value(p); break;
      case 32: if (v) v->dir.z = pair_real_value(p); break;
      case 13: if (v) v->miter.x = pair_real_value(p); break;
      case 23: if (v) v->miter.y = pair_real_value(p); break;
      case 33: if (v) v->miter.z = pair_real_value(p); break;
      case 74:
        intake = v && v->lists.size() < 16;
        if (intake) v->lists.emplace_back();
        break;
      case 41:
        if (intake && v->lists.back().size() <= 2001) v->lists.back().push_back(pair_real_value(p));
        break;
      default: break;
    }
  }
  m.justification = just == 1 ? doc::MLineJustification::Zero
                  : just == 2 ? doc::MLineJustification::Bottom
                              : doc::MLineJustification::Top;
  m.closed = flags & 2;
  m.no_start_caps = flags & 4;
  m.no_end_caps = flags & 8;

  // The sine between the first vertex's miter and its segment turns the elements'
  // distances into offsets. The style of that name, when the drawing has one with as
  // many elements, takes over later.
  const std::size_t count = vs.empty() ? 1 : std::clamp<std::size_t>(vs.front().lists.size(), 1, 16);
  geom::Vec2 d = vs.empty() ? geom::Vec2{} : unit_or_zero(vs.front().dir.x, vs.front().dir.y);
  if (d == geom::Vec2{} && vs.size() >= 2) d = unit_or_zero(vs[1].p.x - vs[0].p.x, vs[1].p.y - vs[0].p.y);
  if (d == geom::Vec2{}) d = {1, 0};
  geom::Vec2 mi = vs.empty() ? geom::Vec2{} : unit_or_zero(vs.front().miter.x, vs.front().miter.y);
  if (mi == geom::Vec2{}) mi = {-d.y, d.x};
  const double sine = d.x * mi.y - d.y * mi.x;
  const double k = std::fabs(m.scale) > 1e-12 ? m.scale : 1.0;
  m.def = doc::standard_mline_style();
  m.def.name = m.style;
  m.def.elements = mline_style_elements(vs.empty() ? nullptr : &vs.front(), count, sine, k);

  m.vertices.reserve(vs.size());
  for (const MLineRecordVertex& rv : vs) m.vertices.push_back(mline_vertex_cuts(rv));
  return m;
}

}  // namespace quodra::io
