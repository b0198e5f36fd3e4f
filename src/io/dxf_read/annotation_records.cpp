// Block references, leaders, tolerance frames, wipeouts, dimensions and multileaders
// from their records.
#include <algorithm>
#include <cmath>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/handle.h"
#include "io/dxf_read/entity_record.h"
#include "io/dxf_read/pair_values.h"
#include "io/payloads/dimension_marks.h"
#include "io/payloads/program_xdata.h"

namespace quodra::io {

std::vector<doc::DimAssoc> read_dim_assoc(DxfPairs pairs) {
  const DxfPairs block = xdata_keyed_block(xdata_for_app(pairs, kProgramApp), "ASSOC");
  std::vector<doc::DimAssoc> out;
  std::string scratch;
  auto is_open = [&](const dxf::DxfPair& p) { return p.code == 1002 && base::trim_ascii(pair_text(p, scratch)) == "{"; };
  for (std::size_t i = 0; i < block.size() && out.size() < 4096; ++i) {
    if (!is_open(block[i])) continue;
    std::size_t end = i + 1;
    while (end < block.size() && block[end].code != 1002) ++end;
    DxfPairs g = block.subspan(i + 1, end - i - 1);
    i = end;
    const dxf::DxfPair* name = first_pair(g, 1000);
    const std::string point = name ? std::string(base::trim_unicode(pair_text(*name, scratch))) : std::string();
    if (point != "defpt" && point != "p13" && point != "p14" && point != "p15" && point != "p16") continue;
    std::vector<doc::Handle> handles;
    for (const auto& p : g)
      if (p.code == 1005)
        if (auto h = doc::parse_hex_handle(pair_text(p, scratch))) handles.push_back(*h);
    const dxf::DxfPair* snap = first_pair(g, 1070);
    if (handles.empty() || !snap) continue;
    doc::DimSnap s;
    switch (dxf::pair_value_as_int(*snap)) {
      case 0: s.v = doc::DimSnap::Start{}; break;
      case 1: s.v = doc::DimSnap::End{}; break;
      case 2: s.v = doc::DimSnap::Mid{}; break;
      case 3: s.v = doc::DimSnap::Center{}; break;
      case 4: {
        const dxf::DxfPair* a = first_pair(g, 1040);
        if (!a) continue;
        s.v = doc::DimSnap::OnCircle{pair_real_value(*a)};
        break;
      }
      case 5:
        if (handles.size() < 2) continue;
        s.v = doc::DimSnap::Intersection{handles[1]};
        break;
      case 6: {
        const dxf::DxfPair* k = first_pair(g, 1071);
        if (!k || dxf::pair_value_as_int(*k) < 0) continue;
        s.v = doc::DimSnap::Vertex{std::uint64_t(dxf::pair_value_as_int(*k))};
        break;
      }
      default: continue;
    }
    out.push_back({point, handles[0], s});
  }
  return out;
}

doc::DimMarks read_dim_marks(DxfPairs pairs) {
  const DxfPairs block = xdata_keyed_block(xdata_for_app(pairs, kProgramApp), "MARKS");
  doc::DimMarks m;
  const std::size_t n = std::min<std::size_t>(block.size(), 4096);
  std::string scratch;
  auto at = [&](std::size_t k, std::int32_t code) -> const dxf::DxfPair* {
    return k < n && block[k].code == code ? &block[k] : nullptr;
  };
  auto point = [&](std::size_t k) -> std::optional<doc::Vec3> {
    const auto *x = at(k, 1010), *y = at(k + 1, 1020), *z = at(k + 2, 1030);
    if (!x || !y || !z) return std::nullopt;
    return doc::Vec3{pair_real_value(*x), pair_real_value(*y), pair_real_value(*z)};
  };
  for (std::size_t i = 0; i < n; ++i) {
    if (block[i].code != 1000) continue;
    const std::string_view word = pair_text(block[i], scratch);
    if (word == "BREAK") {
      const auto p = point(i + 1);
      const auto* size = at(i + 4, 1040);
      const auto* automatic = at(i + 5, 1070);
      if (p && size && pair_real_value(*size) > 0)
        m.breaks.push_back({*p, pair_real_value(*size), automatic && dxf::pair_value_as_int(*automatic) != 0});
    } else if (word == "JOGGED") {
      const auto c = point(i + 1), j = point(i + 4);
      if (c && j) m.jogged = doc::JoggedRadius{*c, *j};
    } else if (word == "JOGLINE") {
      if (const auto p = point(i + 1)) m.jog_line = *p;
    } else if (word == "INSPECT") {
      const auto* shape = at(i + 1, 1070);
      const auto *label = at(i + 2, 1000), *rate = at(i + 3, 1000);
      const std::int64_t sh = shape ? dxf::pair_value_as_int(*shape) : -1;
      if (sh >= 0 && sh <= 2 && label && rate) {
        std::string l(pair_text(*label, scratch));
        m.inspect = doc::Inspection{std::uint8_t(sh), std::move(l), std::string(pair_text(*rate, scratch))};
      }
    }
  }
  return m;
}

doc::Insert read_insert_geometry(DxfPairs pairs, doc::Vec3 ex) {
  doc::Insert i;
  DxfPairs own = own_pairs(pairs);
  i.block = pair_text_or(own, 2, "");
  i.insert = pair_point(own, 10);
  i.scale = {pair_real_or(own, 41, 1.0), pair_real_or(own, 42, 1.0), pair_real_or(own, 43, 1.0)};
  i.rotation = deg_to_rad(pair_real_or(own, 50, 0.0));
  i.cols = std::uint32_t(std::clamp<std::int64_t>(pair_int_or(own, 70, 1), 1, 10'000));
  i.rows = std::uint32_t(std::clamp<std::int64_t>(pair_int_or(own, 71, 1), 1, 10'000));
  i.col_spacing = pair_real_or(own, 44, 0.0);
  i.row_spacing = pair_real_or(own, 45, 0.0);
  // A reference seen from below (extrusion close to 0, 0, -1) has its x axis reversed in
  // world coordinates: x = -x turns its rotation the other way and its x scale and
  // column spacing negative.
  if (ex.z < 0 && std::hypot(ex.x, ex.y) <= 0.001 * std::fabs(ex.z)) {
    i.insert = ocs_to_wcs_point(ex, i.insert);
    i.scale.x = -i.scale.x;
    i.rotation = -i.rotation;
    i.col_spacing = -i.col_spacing;
  }
  return i;
}

doc::Leader read_leader_geometry(DxfPairs pairs) {
  doc::Leader l;
  DxfPairs own = own_pairs(pairs);
  l.style = pair_text_or(own, 3, default_style_name());
  l.arrow = pair_int_or(own, 71, 1) != 0;
  l.spline = pair_int_or(own, 72, 0) != 0;
  l.vertices = pair_vertices(own, 10);
  return l;
}

doc::Tolerance read_tolerance_geometry(DxfPairs pairs) {
  doc::Tolerance t;
  DxfPairs own = own_pairs(pairs);
  t.style = pair_text_or(own, 3, default_style_name());
  t.insert = pair_point(own, 10);
  // A direction with no length in the plan (or none at all) cannot orient the frame.
  const doc::Vec3 dir = pair_point(own, 11);
  const double plan = std::hypot(dir.x, dir.y);
  t.dir = std::isfinite(dir.x) && std::isfinite(dir.y) && plan > 1e-12 ? dir : doc::Vec3{1, 0, 0};
  // As written: "^J" separates the frame's rows.
  t.text = std::string(base::first_chars(pair_text_or(own, 1, ""), 4096));
  return t;
}

doc::Wipeout read_wipeout_geometry(DxfPairs pairs) {
  doc::Wipeout w;
  DxfPairs own = own_pairs(pairs);
  doc::Vec3 ins = pair_point(own, 10), u = pair_point(own, 11), v = pair_point(own, 12);
  // Clip points are in pixel space centred on the image (-0.5..0.5 of a one-unit image).
  std::vector<geom::Vec2> clip = pair_points_2d(own, 14);
  // A rectangular clip (type 1) is stored as two opposite corners.
  if (clip.size() == 2 && pair_int_or(own, 71, 0) == 1)
    clip = {clip[0], {clip[1].x, clip[0].y}, clip[1], {clip[0].x, clip[1].y}};
  for (const auto& c : clip) {
    double px = c.x + 0.5, py = 0.5 - c.y;
    w.boundary.push_back({ins.x + u.x * px + v.x * py, ins.y + u.y * px + v.y * py});
  }
  if (w.boundary.size() > 1 && w.boundary.front() == w.boundary.back()) w.boundary.pop_back();
  return w;
}

namespace {

// The first point of the given codes (x, x + 10, x + 20) in an extended-data group;
// none without its x or y.
std::optional<doc::Vec3> xdata_point(DxfPairs group, std::int32_t code) {
  const dxf::DxfPair *x = nullptr, *y = nullptr, *z = nullptr;
  for (const auto& p : group) {
    if (p.code == code && !x) x = &p;
    else if (p.code == code + 10 && !y) y = &p;
    else if (p.code == code + 20 && !z) z = &p;
  }
  if (!x || !y) return std::nullopt;
  return doc::Vec3{pair_real_value(*x), pair_real_value(*y), z ? pair_real_value(*z) : 0.0};
}

}  // namespace

std::optional<doc::Vec3> read_dim_arc_length(DxfPairs pairs) {
  return xdata_point(xdata_keyed_block(xdata_for_app(pairs, kProgramApp), "ARCLEN"), 1010);
}

doc::Dimension read_dimension_geometry(DxfPairs pairs, doc::Vec3 ex, bool arc_record, bool jogged_record) {
  doc::Dimension d;
  DxfPairs own = own_pairs(pairs);
  // An empty name is no block: the dimension is drawn from its points.
  d.block = pair_text_opt(own, 2);
  if (d.block && d.block->empty()) d.block.reset();
  d.style = pair_text_or(own, 3, default_style_name());
  d.defpt = pair_point(own, 10);
  // Only a dimension seen from below is turned into world coordinates; the arc point
  // of an angular one is turned with its text so that the arc stays on its side.
  const bool mirrored = ex.z < 0;
  d.text_mid = mirrored ? ocs_to_wcs_point(ex, pair_point(own, 11)) : pair_point(own, 11);
  d.p13 = pair_point(own, 13);
  d.p14 = pair_point(own, 14);
  d.p15 = pair_point(own, 15);
  d.p16 = mirrored ? ocs_to_wcs_point(ex, pair_point(own, 16)) : pair_point(own, 16);
  d.text = decode_caret(pair_text_or(own, 1, ""));
  d.measurement = pair_real_or(own, 42, 0.0);
  d.text_rotation = deg_to_rad(pair_real_or(own, 53, 0.0));
  std::int64_t f = pair_int_or(own, 70, 0);
  d.user_text_pos = f & 128;
  // The type is the low four bits; 8 is an arc length, and the values no type has
  // measure along their points.
  switch (f & 15) {
    case 0: d.kind.v = doc::DimKind::Linear{deg_to_rad(pair_real_or(own, 50, 0.0))}; break;
    case 2: d.kind.v = doc::DimKind::Angular{}; break;
    case 3: d.kind.v = doc::DimKind::Diameter{}; break;
    case 4: d.kind.v = doc::DimKind::Radius{}; break;
    case 5: d.kind.v = doc::DimKind::Angular3P{}; break;
    case 6: d.kind.v = doc::DimKind::Ordinate{(f & 64) != 0}; break;
    case 8: d.kind.v = doc::DimKind::ArcLength{}; break;
    default: d.kind.v = doc::DimKind::Aligned{}; break;
  }
  // An arc-length dimension: its own record (13 and 14 the arc's ends, 15 its centre,
  // 16 the first leader point), or, as this program writes it where that record does
  // not exist, an aligned DIMENSION whose program data holds the centre and p16.
  if (arc_record) {
    d.kind.v = doc::DimKind::ArcLength{};
  } else if (std::optional<doc::Vec3> centre = read_dim_arc_length(pairs)) {
    d.kind.v = doc::DimKind::ArcLength{};
    d.p15 = *centre;
    // The first leader point, which the writer keeps beside the arc point.
    if (auto p16 = xdata_point(xdata_keyed_block(xdata_for_app(pairs, kProgramApp), "ARCLEN"), 1011)) d.p16 = *p16;
  }
  // A jogged radius dimension's own record: 13 the shown centre and 14 the jog, which a
  // radius dimension holds in its jog mark alone.
  if (jogged_record) {
    d.kind.v = doc::DimKind::Radius{};
    d.marks.jogged = doc::JoggedRadius{d.p13, d.p14};
    d.p13 = d.p14 = {};
  }
  if (std::optional<std::string> marks = xdata_text_after_key(pairs, "DIMMARKS")) {
    (void)read_dimension_marks(*marks, d.marks);  // marks that do not read are left off
  } else if (!xdata_keyed_block(xdata_for_app(pairs, kProgramApp), "MARKS").empty()) {
    doc::DimMarks m = read_dim_marks(pairs);
    // The jogged radius record's own jog wins over the copy in the program's block: another
    // program that moves the dimension moves the record's points only.
    if (jogged_record || !m.jogged) m.jogged = d.marks.jogged;
    d.marks = std::move(m);
  }
  // Associations kept with the dimension itself; a DIMASSOC object adds them otherwise.
  d.assoc = read_dim_assoc(pairs);
  // Oblique extension lines: group 52 in degrees from the dimension line's direction.
  const auto* linear = std::get_if<doc::DimKind::Linear>(&d.kind.v);
  if ((linear || std::holds_alternative<doc::DimKind::Aligned>(d.kind.v)) && has_code(own, 52)) {
    const double deg = pair_real_or(own, 52, 0.0);
    const double base = norm_angle(linear ? linear->rotation : std::atan2(d.p14.y - d.p13.y, d.p14.x - d.p13.x));
    double turn = std::isfinite(deg) ? std::fmod(deg, 180.0) : 0.0;
    if (turn < 0) turn += 180.0;
    if (turn != 0) d.marks.oblique = norm_angle(base + deg_to_rad(deg));
  }
  return d;
}

}  // namespace quodra::io
