// Record dispatch and the basic geometry kinds: lines, points, circles, arcs, ellipses,
// rays, construction lines, light-weight polylines (and the program's regions), solids,
// traces and 3D faces.
#include "io/dxf_read/entity_record.h"

#include <array>
#include <cmath>

#include "base/ascii.h"
#include "doc/color_names.h"
#include "geom/types.h"
#include "io/dxf_read/modeler_outline.h"
#include "io/dxf_read/pair_values.h"
#include "io/dxf_write/entity_writer.h"

namespace quodra::io {

namespace {

constexpr double kPi = 3.141592653589793;

bool xdata_has_marker(DxfPairs block, std::string_view marker) {
  std::string scratch;
  for (const auto& p : block)
    if (p.code == 1000 && base::trim_ascii(pair_text(p, scratch)) == marker) return true;
  return false;
}

// The program's own groups of a hatch: the gradient's name, angle, centring and colours,
// the pattern origin and the background colour, which no DXF group holds.
// The gradient of a record without gradient groups: name, colours, angle and centring
// after the marker.
void read_gradient_marker(DxfPairs program, std::size_t marker, doc::Hatch& h) {
  doc::Gradient g = hatch_gradient_defaults();
  std::string scratch;
  int texts = 0;
  bool angle = false, centered = false;
  for (std::size_t i = marker + 1; i < program.size(); ++i) {
    const dxf::DxfPair& p = program[i];
    if (p.code == 1000 && texts < 3) {
      std::string_view t = pair_text(p, scratch);
      if (texts == 0) g.name = std::string(t);
      else if (auto c = doc::parse_color(t)) (texts == 1 ? g.color1 : g.color2) = *c;
      ++texts;
    } else if (p.code == 1040 && !angle) {
      g.angle = pair_real_value(p);
      angle = true;
    } else if (p.code == 1070 && !centered) {
      g.centered = dxf::pair_value_as_int(p) != 0;
      centered = true;
    }
  }
  h.gradient = g;
}

void read_hatch_program_data(DxfPairs program, doc::Hatch& h, bool gradient_groups) {
  std::string scratch;
  bool gradient_seen = false, hatch_seen = false;
  for (std::size_t i = 0; i < program.size(); ++i) {
    if (program[i].code != 1000) continue;
    // The markers are this program's own words, written exactly so.
    std::string_view key = pair_text(program[i], scratch);
    if (key == "GRADIENT" && !gradient_seen) {
      // The record's own gradient groups win over the copy kept here.
      gradient_seen = true;
      if (!gradient_groups) read_gradient_marker(program, i, h);
    } else if (key == "HATCH" && !hatch_seen && i + 1 < program.size() && program[i + 1].code == 1011) {
      hatch_seen = true;
      double x = pair_real_value(program[i + 1]), y = 0.0;
      std::size_t k = i + 2;
      if (k < program.size() && program[k].code == 1021) y = pair_real_value(program[k++]);
      if (k < program.size() && program[k].code == 1031) ++k;
      if (std::isfinite(x) && std::isfinite(y)) h.origin = {x, y};
      if (k < program.size() && program[k].code == 1000) {
        std::string_view name = pair_text(program[k], scratch);
        if (!base::trim_ascii(name).empty())
          if (auto c = doc::parse_color(name)) h.background = *c;
      }
      i = k;
    }
  }
}

// x, then the doubles outwards from it: x + 1, x - 1, x + 2, … units in the last place.
std::array<double, 9> ulp_steps(double x) {
  std::array<double, 9> out{};
  out[0] = x;
  double up = x, down = x;
  for (std::size_t k = 1; k < out.size(); k += 2) {
    out[k] = up = std::nextafter(up, HUGE_VAL);
    out[k + 1] = down = std::nextafter(down, -HUGE_VAL);
  }
  return out;
}

// A value near v that `place` turns into exactly `want`: v corrected a few times by
// `undo` of what is still missing (place is linear but for rounding, undo its inverse),
// else the first of the doubles up to four units in the last place around v that does;
// v itself when none does. A value read from a file so becomes one that the writer puts
// back at the file's value.
template <class T, class Place, class Undo>
T placed_exactly(T v, const T& want, Place place, Undo undo) {
  T x = v;
  for (int i = 0; i < 6; ++i) {
    const T got = place(x);
    if (got == want) return x;
    x = x + undo(want - got);
  }
  if constexpr (std::is_same_v<T, double>) {
    for (double c : ulp_steps(v))
      if (place(c) == want) return c;
  } else {
    for (double cx : ulp_steps(v.x))
      for (double cy : ulp_steps(v.y))
        if (place(T{cx, cy}) == want) return T{cx, cy};
  }
  return v;
}

// A HATCH record holds its pattern lines placed in the drawing (turned by the hatch's
// angle, scaled and moved to its origin); the hatch keeps the pattern's own definition,
// so the writer's placing is undone here, and each value is corrected until the writer
// places it at exactly the file's value: a saved hatch reads back as the same definition.
void pattern_lines_to_definition(doc::Hatch& h) {
  const double A = std::isfinite(h.angle) ? h.angle : 0.0, S = pattern_placing_scale(h.scale);
  auto turn = [](geom::Vec2 v, double a) {
    return geom::Vec2{v.x * std::cos(a) - v.y * std::sin(a), v.x * std::sin(a) + v.y * std::cos(a)};
  };
  for (doc::PatternLine& p : h.pattern_lines) {
    const double la = p.angle * kPi / 180.0;  // the placed line's angle
    geom::Vec2 o{p.origin.x - h.origin.x, p.origin.y - h.origin.y};
    doc::PatternLine def = p;
    def.origin = {(o.x * std::cos(A) + o.y * std::sin(A)) / S, (o.y * std::cos(A) - o.x * std::sin(A)) / S};
    def.delta = {(p.delta.x * std::cos(la) + p.delta.y * std::sin(la)) / S,
                 (p.delta.y * std::cos(la) - p.delta.x * std::sin(la)) / S};
    for (double& d : def.dashes) d /= S;
    def.angle -= A * 180.0 / kPi;

    auto placed = [&](const doc::PatternLine& q) { return place_pattern_line(q, A, S, h.origin); };
    def.angle = placed_exactly(def.angle, p.angle, [&](double a) {
      doc::PatternLine q = def;
      q.angle = a;
      return placed(q).angle;
    }, [](double r) { return r; });
    const double def_la = def.angle * kPi / 180.0 + A;
    def.delta = placed_exactly(def.delta, p.delta, [&](geom::Vec2 v) {
      doc::PatternLine q = def;
      q.delta = v;
      const PlacedPatternLine r = placed(q);
      return geom::Vec2{r.dx, r.dy};
    }, [&](geom::Vec2 r) { return turn(r, -def_la) / S; });
    def.origin = placed_exactly(def.origin, p.origin, [&](geom::Vec2 v) {
      doc::PatternLine q = def;
      q.origin = v;
      const PlacedPatternLine r = placed(q);
      return geom::Vec2{r.x, r.y};
    }, [&](geom::Vec2 r) { return turn(r, -A) / S; });
    for (std::size_t k = 0; k < def.dashes.size(); ++k)
      def.dashes[k] = placed_exactly(def.dashes[k], p.dashes[k], [&](double v) { return v * S; },
                                     [&](double r) { return r / S; });
    p = std::move(def);
  }
}

std::vector<doc::PolyVertex> retain_finite_vertices(std::vector<doc::PolyVertex> v) {
  std::erase_if(v, [](const doc::PolyVertex& x) {
    return !(std::isfinite(x.p.x) && std::isfinite(x.p.y) && std::isfinite(x.bulge));
  });
  return v;
}

std::vector<doc::PolyVertex> lw_vertices(DxfPairs pairs) {
  std::vector<doc::PolyVertex> out;
  if (auto n = pair_int_opt(pairs, 90); n && *n > 0) out.reserve(std::size_t(std::min<std::int64_t>(*n, std::int64_t(pairs.size()))));
  bool open = false;
  doc::PolyVertex cur;
  for (const auto& p : own_pairs(pairs)) {
    switch (p.code) {
      case 10:
        if (open) out.push_back(cur);
        cur = {};
        cur.p.x = pair_real_value(p);
        open = true;
        break;
      case 20: if (open) cur.p.y = pair_real_value(p); break;
      case 40: if (open) cur.start_width = pair_real_value(p); break;
      case 41: if (open) cur.end_width = pair_real_value(p); break;
      case 42: if (open) cur.bulge = pair_real_value(p); break;
      default: break;
    }
  }
  if (open) out.push_back(cur);
  return out;
}

doc::Region read_region(std::vector<doc::PolyVertex> first, DxfPairs program) {
  doc::Region r;
  DxfPairs g = xdata_keyed_block(program, "REGION");
  doc::HatchLoop l0;
  l0.vertices = std::move(first);
  l0.vertices = retain_finite_vertices(std::move(l0.vertices));
  if (const auto* p = first_pair(g, 1070)) l0.outer = dxf::pair_value_as_int(*p) != 0;
  r.loops.push_back(std::move(l0));
  std::optional<doc::HatchLoop> cur;
  bool just_started = false;
  std::size_t count = 0;
  std::string scratch;
  for (const auto& p : g) {
    if (p.code == 1000 && base::trim_ascii(pair_text(p, scratch)) == "LOOP") {
      if (cur) r.loops.push_back(std::move(*cur));
      cur.reset();
      if (r.loops.size() > 9999) break;
      cur = doc::HatchLoop{};
      cur->outer = false;
      just_started = true;
    } else if (p.code == 1010) {
      if (cur && count < 1'000'000) {
        doc::PolyVertex v;
        v.p.x = pair_real_value(p);
        cur->vertices.push_back(v);
        ++count;
      }
    } else if (p.code == 1020) {
      if (cur && !cur->vertices.empty()) cur->vertices.back().p.y = pair_real_value(p);
    } else if (p.code == 1040) {
      if (cur && !cur->vertices.empty()) cur->vertices.back().bulge = pair_real_value(p);
    } else if (p.code == 1070) {
      if (just_started && cur) cur->outer = dxf::pair_value_as_int(p) != 0;
      just_started = false;
    }
  }
  if (cur) r.loops.push_back(std::move(*cur));
  for (auto& l : r.loops) l.vertices = retain_finite_vertices(std::move(l.vertices));
  std::erase_if(r.loops, [](const doc::HatchLoop& l) { return l.vertices.size() < 2; });
  return r;
}

// A REGION record of another program: its groups are kept as they stand, and its outline
// is read from the modeler data when that is the text form (groups 1, each continued by
// the groups 3 after it).
doc::Region read_modeler_region(std::string_view type, DxfPairs pairs) {
  doc::Region r;
  r.modeler = unknown_entity(type, pairs).tags;
  std::vector<std::string> lines;
  std::string scratch;
  for (const auto& p : own_pairs(pairs)) {
    if (p.code == 1) lines.emplace_back(pair_text(p, scratch));
    else if (p.code == 3 && !lines.empty()) lines.back() += pair_text(p, scratch);
  }
  if (auto loops = region_outline_from_modeler_text(lines)) r.loops = std::move(*loops);
  r.modeler_loops = r.loops;
  return r;
}

std::array<doc::Vec3, 4> corners(DxfPairs pairs) {
  std::array<doc::Vec3, 4> c{pair_point(pairs, 10), pair_point(pairs, 11), pair_point(pairs, 12), {}};
  c[3] = has_code(pairs, 13) ? pair_point(pairs, 13) : c[2];
  return c;
}

}  // namespace

std::array<doc::Vec3, 4> solid_corners_to_world(std::array<doc::Vec3, 4> corners, const doc::Common& common) {
  for (doc::Vec3& c : corners) c = ocs_to_wcs_point(common.extrusion(), c);
  return corners;
}

std::string concat_text_2_3(DxfPairs pairs) {
  std::string out, scratch;
  for (const auto& p : pairs)
    // A text is kept to 1 MiB: a file cannot make one cell or name grow without end.
    if ((p.code == 2 || p.code == 3) && out.size() < (1u << 20)) out.append(pair_text(p, scratch));
  return out;
}

std::string_view default_style_name() { return "Standard"; }

std::optional<std::pair<doc::Common, doc::EntityKind>> read_entity_record(std::string_view type, DxfPairs pairs,
                                                                         std::uint64_t& cell_budget) {
  doc::Common common = read_entity_common(pairs);
  const doc::Vec3 ex = common.extrusion();
  const bool mirrored = ex.z < 0;
  auto done = [&](doc::EntityKind k) { return std::optional(std::pair(std::move(common), std::move(k))); };
  if (type == "LINE") return done(doc::Line{pair_point(pairs, 10), pair_point(pairs, 11)});
  if (type == "POINT") return done(doc::Point{pair_point(pairs, 10), deg_to_rad(pair_real_or(pairs, 50, 0.0))});
  if (type == "CIRCLE")
    return done(doc::Circle{ocs_to_wcs_point(ex, pair_point(pairs, 10)), std::abs(pair_real_or(pairs, 40, 1.0))});
  if (type == "ARC") {
    doc::Arc a{ocs_to_wcs_point(ex, pair_point(pairs, 10)), std::abs(pair_real_or(pairs, 40, 1.0)),
               deg_to_rad(pair_real_or(pairs, 50, 0.0)), deg_to_rad(pair_real_or(pairs, 51, 360.0))};
    if (mirrored) {
      double s = norm_angle(kPi - a.end), e = norm_angle(kPi - a.start);
      a.start = s;
      a.end = e;
    }
    return done(a);
  }
  if (type == "ELLIPSE") {
    doc::Ellipse e;
    e.center = pair_point(pairs, 10);
    e.major = pair_point(pairs, 11);
    e.ratio = std::clamp(pair_real_or(pairs, 40, 1.0), 1e-9, 1.0);
    if (std::isnan(e.ratio)) e.ratio = 1.0;
    e.start = pair_real_or(pairs, 41, 0.0);
    e.end = pair_real_or(pairs, 42, geom::kTau);
    if (mirrored && std::isfinite(e.end - e.start)) {
      double s = std::fmod(e.end - e.start, geom::kTau);
      if (s < 0) s += geom::kTau;
      if (s < geom::kTau && s > 1e-14 && std::abs(s - geom::kTau) > 1e-9) {
        double ns = norm_angle(-e.end), ne = norm_angle(-e.start);
        e.start = ns;
        e.end = ne;
      }
    }
    return done(e);
  }
  if (type == "RAY" || type == "XLINE") {
    doc::RayLine r{pair_point(pairs, 10), pair_point(pairs, 11)};
    if (type == "RAY") return done(doc::Ray{r});
    return done(doc::XLine{r});
  }
  if (type == "LWPOLYLINE") {
    DxfPairs program = xdata_for_app(pairs, kProgramApp);
    if (!program.empty() && xdata_has_marker(program, "REGIONPART")) return std::nullopt;
    auto verts = lw_vertices(pairs);
    if (mirrored)
      for (auto& v : verts) {
        v.p.x = -v.p.x;
        v.bulge = -v.bulge;
      }
    if (!program.empty() && xdata_has_marker(program, "REGION")) return done(read_region(std::move(verts), program));
    doc::LwPolyline l;
    l.vertices = std::move(verts);
    std::int64_t f = pair_int_or(pairs, 70, 0);
    l.closed = f & 1;
    l.plinegen = f & 128;
    l.const_width = pair_real_or(pairs, 43, 0.0);
    l.elevation = pair_real_or(pairs, 38, 0.0);
    return done(std::move(l));
  }
  if (type == "SOLID" || type == "TRACE") {
    doc::Solid s;
    s.corners = solid_corners_to_world(corners(pairs), common);
    if (type == "TRACE") return done(doc::Trace{s});
    return done(s);
  }
  if (type == "3DFACE") {
    doc::Face3d f;
    f.corners = corners(pairs);
    f.hidden_edges = std::uint8_t(pair_int_or(pairs, 70, 0) & 0xFF);
    return done(f);
  }
  if (type == "HATCH") {
    auto h = read_hatch(pairs);
    if (!h) return std::nullopt;
    read_hatch_program_data(xdata_for_app(pairs, kProgramApp), *h, has_code(own_pairs(pairs), 450));
    pattern_lines_to_definition(*h);
    if (mirrored) {
      for (auto& l : h->loops)
        for (auto& v : l.vertices) {
          v.p.x = -v.p.x;
          v.bulge = -v.bulge;
        }
      h->angle = norm_angle(kPi - h->angle);
    }
    return done(std::move(*h));
  }
  if (type == "TEXT") return done(read_text_geometry(pairs, ex));
  if (type == "MTEXT") return done(read_mtext_geometry(pairs, ex));
  if (type == "ATTDEF") return done(doc::AttDef{read_attdef(pairs, common)});
  if (type == "MLINE") return done(read_mline(pairs));
  if (type == "SPLINE") return done(read_spline_geometry(pairs));
  if (type == "HELIX") return done(read_helix_geometry(pairs));
  if (type == "IMAGE") return done(read_image_geometry(pairs));
  if (type == "INSERT") return done(read_insert_geometry(pairs, ex));
  if (type == "LEADER") return done(read_leader_geometry(pairs));
  if (type == "TOLERANCE") return done(read_tolerance_geometry(pairs));
  if (type == "WIPEOUT") return done(read_wipeout_geometry(pairs));
  if (type == "DIMENSION" || type == "ARC_DIMENSION" || type == "LARGE_RADIAL_DIMENSION")
    return done(read_dimension_geometry(pairs, ex, type == "ARC_DIMENSION", type == "LARGE_RADIAL_DIMENSION"));
  if (type == "VIEWPORT") {
    auto v = read_viewport_geometry(pairs);
    if (!v) return std::nullopt;
    return done(std::move(*v));
  }
  if (type == "ACAD_TABLE") return done(read_table_geometry(pairs, cell_budget));
  if (type == "REGION") return done(read_modeler_region(type, pairs));
  if (type == "MLEADER" || type == "MULTILEADER") return done(read_mleader_geometry(pairs));
  return done(unknown_entity(type, pairs));
}

}  // namespace quodra::io
