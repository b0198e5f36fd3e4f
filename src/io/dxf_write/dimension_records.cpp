// DIMENSION records with their graphics block, subtype points and style overrides.
#include <cmath>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/color_names.h"
#include "doc/dim_overrides.h"
#include "doc/dim_style.h"
#include "io/dxf_write/entity_writer.h"
#include "io/dxf_write/kept_pairs.h"
#include "io/dxf_write/section_writers.h"
#include "io/dxf_write/text_escape.h"
#include "io/payloads/dimension_marks.h"
#include "render/dimension_graphics.h"

namespace quodra::io {

namespace {

double wrap_angle(double a) {
  if (!std::isfinite(a)) return 0.0;
  double r = std::fmod(a, 2 * M_PI);
  if (r < 0) r += 2 * M_PI;
  return r >= 2 * M_PI ? 0.0 : r;
}

// The style overrides as the "ACAD" "DSTYLE" group other readers apply, followed by the
// kept variables the model has no field for; true when the group was written.
bool write_overrides(EntityWriteArgs& a, const doc::DimOverrides* overrides, std::span<const doc::RawTag> unmodelled) {
  DxfPairWriter& w = a.w;
  bool open = false;
  auto begin = [&] {
    if (open) return;
    w.text(1001, "ACAD");
    w.text(1000, "DSTYLE");
    w.text(1002, "{");
    open = true;
  };
  bool separate_arrows = false;
  // A 1070 value holds 16 bits: a number beyond them is left out rather than cut.
  auto short_int = [&](std::int64_t code, std::int64_t v) {
    if (v < -32768 || v > 32767) return;
    begin();
    w.push_int_pair(1070, code);
    w.push_int_pair(1070, v);
  };
  const auto known = [](std::string h) { return h == "0" ? std::nullopt : std::optional<std::string>(std::move(h)); };
  const DxfNameLookups lookups{
      [&](std::string_view n) { return known(writer_handle_by_name(a.ctx, n)); },
      [&](std::string_view n) { return known(writer_block_handle(a.ctx, n)); },
      [&](std::string_view n) { return known(writer_linetype_handle(a.ctx, n)); }};
  static const doc::DimOverrides none;
  const doc::DimOverrides& all = overrides ? *overrides : none;
  for (auto it = all.begin(); it != all.end(); ++it) {
    // An override may name its field by key ("textHeight") or by variable ("DIMTXT"); when
    // two name one field both are written in key order, and readers, as the renderer
    // does, take the later one.
    const std::optional<std::string_view> field = doc::dim_style_field_name(it->first);
    if (!field) continue;
    const doc::DimVariable* f = doc::find_dim_variable_of_field(*field);
    if (!f) continue;
    // The value as the style would hold it: "2.5" for DIMASZ is the number 2.5, and a
    // value the style refuses (a negative arrow size) is no override at all.
    const std::optional<nlohmann::json> canonical = doc::normalize_dim_override(it->first, it->second.get());
    if (!canonical) continue;
    const std::optional<DxfFieldValue> v = dxf_field_value(f->kind, *canonical, lookups);
    if (!v) continue;
    if (const auto* n = std::get_if<std::int64_t>(&*v)) {
      short_int(f->code, *n);
      continue;
    }
    begin();
    w.push_int_pair(1070, f->code);
    if (const auto* r = std::get_if<double>(&*v)) w.real(1040, *r);
    else if (const auto* t = std::get_if<std::string>(&*v)) w.text(1000, *t);
    else w.text(1005, std::get<DxfHandleText>(*v).text);
    if (f->code == 343 || f->code == 344) separate_arrows = true;
  }
  // Other readers apply the first and second arrow blocks only with DIMSAH on.
  if (separate_arrows) {
    w.push_int_pair(1070, 173);
    w.push_int_pair(1070, 1);
  }
  for (std::size_t i = 0; i < unmodelled.size(); ++i) {
    const doc::RawTag& t = unmodelled[i];
    if (separate_arrows && t.code == 1070 && base::trim_ascii(t.value) == "173" && i + 1 < unmodelled.size()) {
      ++i;  // the kept DIMSAH gives way to the one just written
      continue;
    }
    begin();
    w.pair(raw_pair_to_dxf_pair(t));
  }
  if (open) w.text(1002, "}");
  return open;
}

}  // namespace

void write_dimension_xdata(EntityWriteArgs& a, const doc::Entity& e) {
  DxfPairWriter& w = a.w;
  const auto& d = *e.kind.get_if<doc::Dimension>();
  // One "ACAD" application: the overrides come from the model, so a kept DSTYLE group
  // adds only the variables it has no field for.
  const DimStyleXdata kept = split_dim_style_xdata(xdata_of(e.common));
  const bool acad = write_overrides(a, d.overrides ? &*d.overrides : nullptr, unmodelled_override_pairs(kept.dstyle));
  if (!kept.acad_rest.empty() && !acad) w.text(1001, "ACAD");
  for (const doc::RawTag& t : kept.acad_rest) w.pair(raw_pair_to_dxf_pair(t));
  write_kept_xdata(w, kept.others);
  // The program's block: the arc point and the marks, also where an arc-length or jogged
  // radius record of its own holds them, so that the block alone always gives them; our
  // reader takes such a record's own points first, as other programs edit those.
  const bool arclen = std::holds_alternative<doc::DimKind::ArcLength>(d.kind.v);
  const doc::DimMarks& marks = d.marks;
  const bool any_mark = marks.jog_line || marks.jogged || !marks.breaks.empty() || marks.inspect;
  if (arclen || !d.assoc.empty() || any_mark) w.text(1001, "VANTEL");
  auto put = [&](std::vector<dxf::DxfPair> group) {
    for (dxf::DxfPair& p : group) w.pair(std::move(p));
  };
  if (arclen) put(arclen_xdata_pairs(d.p15));
  // The associations as the model holds them: a DIMASSOC object tells other programs
  // what it can, but not every snap (a polyline's midpoint, a centre) survives it.
  if (!d.assoc.empty()) put(assoc_xdata_pairs(d.assoc));
  put(marks_xdata_pairs(marks));
}

void write_dimension_entity(EntityWriteArgs& a, const doc::Entity& e) {
  DxfPairWriter& w = a.w;
  const auto& d = *e.kind.get_if<doc::Dimension>();
  // An associative dimension's head names its extension dictionary, where its DIMASSOC
  // object hangs; the DIMASSOC names the dimension back.
  const std::string* xdict = nullptr;
  if (auto it = a.ctx.dim_assoc.find(e.handle.value); it != a.ctx.dim_assoc.end()) xdict = &it->second.first;
  const bool arc_record = std::holds_alternative<doc::DimKind::ArcLength>(d.kind.v) && writes_arc_dimension_records(a.ctx);
  const bool jogged_record =
      std::holds_alternative<doc::DimKind::Radius>(d.kind.v) && d.marks.jogged && writes_jogged_radius_records(a.ctx);
  write_entity_head(a, arc_record ? "ARC_DIMENSION" : jogged_record ? "LARGE_RADIAL_DIMENSION" : "DIMENSION",
                    handle_text(e.handle.value), e.common, "AcDbDimension", xdict);
  std::string block;
  if (auto it = a.ctx.dimension_blocks.find(e.handle.value); it != a.ctx.dimension_blocks.end()) block = it->second;
  else if (d.block) block = file_block_name(a.ctx, *d.block);
  w.text(2, block);
  w.push_point_pairs(10, d.defpt);
  // The record states what the graphics measure and where they put the text, also for a
  // dimension that keeps its own block: a stored measurement may be stale.
  MadeDimension measured;
  if (auto it = a.ctx.made_dimensions.find(e.handle.value); it != a.ctx.made_dimensions.end()) {
    measured = it->second;
  } else {
    const render::DimGraphics g = render::dimension_graphics(a.drawing, d, nullptr, render::DimTextGeometry::Skipped);
    measured = MadeDimension{g.measurement, g.text_position};
  }
  w.push_point_pairs(11, d.user_text_pos ? d.text_mid : doc::Vec3{measured.text_position.x, measured.text_position.y, 0.0});
  std::int64_t type = std::visit(
      [arc_record](const auto& k) -> std::int64_t {
        using T = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<T, doc::DimKind::Linear>) return 32;
        else if constexpr (std::is_same_v<T, doc::DimKind::Aligned>) return 33;
        else if constexpr (std::is_same_v<T, doc::DimKind::Angular>) return 34;
        else if constexpr (std::is_same_v<T, doc::DimKind::Diameter>) return 35;
        else if constexpr (std::is_same_v<T, doc::DimKind::Radius>) return 36;
        else if constexpr (std::is_same_v<T, doc::DimKind::Angular3P>) return 37;
        else if constexpr (std::is_same_v<T, doc::DimKind::Ordinate>) return 38 + (k.x_type ? 64 : 0);
        else return arc_record ? 37 : 33;
      },
      d.kind.v);
  if (jogged_record) type = 32 + 9;
  if (d.user_text_pos) type += 128;
  w.push_int_pair(70, type);
  w.real(42, measured.measurement);
  if (!d.text.empty()) w.text(1, single_line_value(a.ctx, d.text));
  w.text(3, d.style);
  if (d.text_rotation != 0.0) w.angle_deg(53, d.text_rotation);
  // The oblique angle of a linear or aligned dimension stands among the common dimension
  // groups, where ezdxf reads it; our own reader takes it from anywhere in the record.
  if (d.marks.oblique && std::isfinite(*d.marks.oblique)) {
    std::optional<double> reference;
    if (const auto* linear = std::get_if<doc::DimKind::Linear>(&d.kind.v)) reference = linear->rotation;
    else if (std::holds_alternative<doc::DimKind::Aligned>(d.kind.v))
      reference = std::atan2(d.p14.y - d.p13.y, d.p14.x - d.p13.x);
    if (reference) w.real(52, wrap_angle(*d.marks.oblique - wrap_angle(*reference)) * kDegPerRad);
  }
  std::visit(
      [&](const auto& k) {
        using T = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<T, doc::DimKind::Linear>) {
          w.text(100, "AcDbAlignedDimension");
          w.push_point_pairs(13, d.p13);
          w.push_point_pairs(14, d.p14);
          w.angle_deg(50, k.rotation);
          w.text(100, "AcDbRotatedDimension");
        } else if constexpr (std::is_same_v<T, doc::DimKind::Aligned>) {
          w.text(100, "AcDbAlignedDimension");
          w.push_point_pairs(13, d.p13);
          w.push_point_pairs(14, d.p14);
        } else if constexpr (std::is_same_v<T, doc::DimKind::ArcLength>) {
          if (arc_record) {
            w.text(100, "AcDbArcDimension");
            w.push_point_pairs(13, d.p13);
            w.push_point_pairs(14, d.p14);
            w.push_point_pairs(15, d.p15);
            w.push_int_pair(70, 0);
            w.real(40, wrap_angle(std::atan2(d.p13.y - d.p15.y, d.p13.x - d.p15.x)));
            w.real(41, wrap_angle(std::atan2(d.p14.y - d.p15.y, d.p14.x - d.p15.x)));
            w.push_int_pair(71, 0);
            w.push_point_pairs(16, d.p16);
            w.push_point_pairs(17, doc::Vec3{});
          } else {
            w.text(100, "AcDbAlignedDimension");
            w.push_point_pairs(13, d.p13);
            w.push_point_pairs(14, d.p14);
          }
        } else if constexpr (std::is_same_v<T, doc::DimKind::Angular>) {
          w.text(100, "AcDb2LineAngularDimension");
          w.push_point_pairs(13, d.p13);
          w.push_point_pairs(14, d.p14);
          w.push_point_pairs(15, d.p15);
          w.push_point_pairs(16, d.p16);
        } else if constexpr (std::is_same_v<T, doc::DimKind::Angular3P>) {
          w.text(100, "AcDb3PointAngularDimension");
          w.push_point_pairs(13, d.p13);
          w.push_point_pairs(14, d.p14);
          w.push_point_pairs(15, d.p15);
        } else if constexpr (std::is_same_v<T, doc::DimKind::Diameter>) {
          w.text(100, "AcDbDiametricDimension");
          w.push_point_pairs(15, d.p15);
          w.real(40, 0.0);
        } else if constexpr (std::is_same_v<T, doc::DimKind::Radius>) {
          if (jogged_record) {
            // 13 the shown centre, 14 the jog, 15 the point on the curve, 40 the jog angle
            // (0: the style's).
            w.text(100, "AcDbRadialDimensionLarge");
            w.push_point_pairs(13, d.marks.jogged->center);
            w.push_point_pairs(14, d.marks.jogged->jog);
            w.push_point_pairs(15, d.p15);
            w.real(40, 0.0);
            return;
          }
          w.text(100, "AcDbRadialDimension");
          w.push_point_pairs(15, d.p15);
          w.real(40, 0.0);
        } else {
          w.text(100, "AcDbOrdinateDimension");
          w.push_point_pairs(13, d.p13);
          w.push_point_pairs(14, d.p14);
        }
      },
      d.kind.v);
  write_dimension_xdata(a, e);
}

std::vector<dxf::DxfPair> arclen_xdata_pairs(const geom::Vec3& p15) {
  PairList w;
  w.text(1000, "ARCLEN");
  w.text(1002, "{");
  w.push_point_pairs(1010, p15);
  w.text(1002, "}");
  return std::move(w.out);
}

std::vector<dxf::DxfPair> assoc_xdata_pairs(const std::vector<doc::DimAssoc>& assoc) {
  PairList w;
  w.text(1000, "ASSOC");
  w.text(1002, "{");
  for (const doc::DimAssoc& as : assoc) {
    w.text(1002, "{");
    w.text(1000, as.point);
    w.handle(1005, as.handle.value);
    std::visit(
        [&](const auto& s) {
          using T = std::decay_t<decltype(s)>;
          if constexpr (std::is_same_v<T, doc::DimSnap::Start>) w.push_int_pair(1070, 0);
          else if constexpr (std::is_same_v<T, doc::DimSnap::End>) w.push_int_pair(1070, 1);
          else if constexpr (std::is_same_v<T, doc::DimSnap::Mid>) w.push_int_pair(1070, 2);
          else if constexpr (std::is_same_v<T, doc::DimSnap::Center>) w.push_int_pair(1070, 3);
          else if constexpr (std::is_same_v<T, doc::DimSnap::OnCircle>) {
            w.push_int_pair(1070, 4);
            w.real(1040, s.angle);
          } else if constexpr (std::is_same_v<T, doc::DimSnap::Intersection>) {
            w.push_int_pair(1070, 5);
            w.handle(1005, s.other.value);
          } else {
            w.push_int_pair(1070, 6);
            w.push_int_pair(1071, std::int64_t(std::min<std::uint64_t>(s.index, 2147483647)));
          }
        },
        as.snap.v);
    w.text(1002, "}");
  }
  w.text(1002, "}");
  return std::move(w.out);
}

std::vector<dxf::DxfPair> marks_xdata_pairs(const doc::DimMarks& marks) {
  PairList w;
  if (!(marks.jog_line || marks.jogged || !marks.breaks.empty() || marks.inspect)) return {};
  w.text(1000, "MARKS");
  w.text(1002, "{");
  if (marks.jog_line) {
    w.text(1000, "JOGLINE");
    w.push_point_pairs(1010, *marks.jog_line);
  }
  if (marks.jogged) {
    w.text(1000, "JOGGED");
    w.push_point_pairs(1010, marks.jogged->center);
    w.push_point_pairs(1010, marks.jogged->jog);
  }
  // A reader looks at no more than 4096 pairs of the group: 512 breaks fit.
  constexpr std::size_t kMaxWrittenBreaks = 512;
  for (std::size_t i = 0; i < marks.breaks.size() && i < kMaxWrittenBreaks; ++i) {
    const doc::DimBreak& b = marks.breaks[i];
    w.text(1000, "BREAK");
    w.push_point_pairs(1010, b.at);
    w.real(1040, b.size);
    w.push_int_pair(1070, b.automatic ? 1 : 0);
  }
  if (marks.inspect) {
    w.text(1000, "INSPECT");
    w.push_int_pair(1070, marks.inspect->shape);
    w.text(1000, marks.inspect->label);
    w.text(1000, marks.inspect->rate);
  }
  w.text(1002, "}");
  return std::move(w.out);
}

}  // namespace quodra::io
