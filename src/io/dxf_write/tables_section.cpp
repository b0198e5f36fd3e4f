// The TABLES section: VPORT, LTYPE, LAYER, STYLE, VIEW, UCS, APPID, DIMSTYLE and
// BLOCK_RECORD, each record registering its handle for the writers after it.
#include <algorithm>
#include <cmath>
#include <map>
#include <iterator>
#include <set>
#include <numbers>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/color_names.h"
#include "doc/dim_style.h"
#include "base/utf8.h"
#include "doc/header_vars.h"
#include "io/dxf_write/entity_writer.h"
#include "io/dxf_write/kept_pairs.h"
#include "io/dxf_write/section_writers.h"
#include "io/dxf_write/text_escape.h"
#include "io/payloads/array_params_json.h"
#include "io/payloads/json_payload.h"
#include "io/payloads/program_xdata.h"

namespace quodra::io {

std::int64_t separator_code(std::string_view text) {
  std::size_t at = 0;
  const char32_t c = text.empty() ? U'.' : base::next_code_point(text, at);
  // The group holds a 16-bit integer; a character beyond it falls back to the point.
  return c <= 0x7FFF ? std::int64_t(c) : std::int64_t('.');
}

std::string handle_by_name(const std::unordered_map<std::string, std::string>& map, std::string_view name) {
  // A value typed with blanks around a record's name still names that record.
  auto it = map.find(base::ascii_to_upper(base::trim_unicode(name)));
  return it == map.end() ? "0" : it->second;
}

std::string writer_handle_by_name(const DxfWriteContext& ctx, std::string_view name) {
  auto it = ctx.text_style_handles.find(base::ascii_to_upper(name));
  return it == ctx.text_style_handles.end() ? "0" : it->second;
}

std::string writer_block_handle(const DxfWriteContext& ctx, std::string_view name) {
  return handle_by_name(ctx.block_handles, file_block_name(ctx, name));
}

std::string writer_linetype_handle(const DxfWriteContext& ctx, std::string_view name) {
  return handle_by_name(ctx.linetype_handles, name);
}

std::vector<dxf::DxfPair> array_xdata_pairs(const doc::ArrayParams& params) {
  std::vector<dxf::DxfPair> out;
  out.push_back(dxf::DxfPair::text(1000, "ARRAY"));
  out.push_back(dxf::DxfPair::text(1002, "{"));
  // Escaped as every payload text is, so that no stored string holds two backslashes.
  std::string escaped;
  for (const std::string& chunk : payload_text_chunks(array_params_to_json(params))) escaped += chunk;
  for (const std::string& piece : array_params_pieces(escaped)) out.push_back(dxf::DxfPair::text(1000, piece));
  out.push_back(dxf::DxfPair::text(1002, "}"));
  return out;
}

namespace {

using Symbol = ReferenceContent::Symbol;

double fin(double v, double fallback = 0.0) { return std::isfinite(v) ? v : fallback; }

std::string write_table_head(DxfPairWriter& w, std::string_view name, std::size_t count) {
  w.text(0, "TABLE");
  w.text(2, name);
  std::string h = w.new_handle();
  w.text(5, h);
  w.text(330, "0");
  w.text(100, "AcDbSymbolTable");
  w.push_int_pair(70, std::int64_t(count));
  return h;
}

using KeptRecord = DxfWriteContext::KeptRecord;

// What the file read kept of a symbol record beyond the model; null when nothing.
const KeptRecord* kept_record(const DxfWriteContext& ctx, std::string_view type, std::string_view name) {
  if (ctx.kept_records.empty()) return nullptr;
  auto it = ctx.kept_records.find(std::string(type) + " " + base::ascii_to_upper(base::trim_ascii(name)));
  return it == ctx.kept_records.end() ? nullptr : &it->second;
}

// A dimension style's handle goes under 105, every other record's under 5.
std::string write_table_record_head(DxfPairWriter& w, std::string_view type, std::string_view table,
                                    std::string_view subclass, const KeptRecord* kept = nullptr) {
  w.text(0, type);
  std::string h = kept && !kept->handle.empty() ? kept->handle : w.new_handle();
  w.text(type == "DIMSTYLE" ? 105 : 5, h);
  if (kept && !kept->reactors.empty()) w.push_brace_group("ACAD_REACTORS", 330, kept->reactors);
  if (kept && !kept->xdict.empty()) w.push_brace_group("ACAD_XDICTIONARY", 360, {kept->xdict});
  w.text(330, table);
  w.text(100, "AcDbSymbolTableRecord");
  w.text(100, subclass);
  return h;
}

bool is_stroke_font(std::string_view f) {
  return base::ascii_iequal(f, "Vantel Stroke") || base::ascii_iequal(f, "Quodra Stroke");
}

// Other applications' extended data of a record, after the program's own.
void kept_record_xdata(DxfPairWriter& w, const KeptRecord* kept) {
  if (kept)
    for (const doc::RawTag& t : kept->xdata) w.pair(raw_pair_to_dxf_pair(t));
}

void write_annotative_xdata(DxfPairWriter& w) {
  w.text(1001, "AcadAnnotative");
  w.text(1000, "AnnotativeData");
  w.text(1002, "{");
  w.push_int_pair(1070, 1);
  w.push_int_pair(1070, 1);
  w.text(1002, "}");
}

geom::Vec3 header_point(const doc::Drawing& d, std::string_view name, geom::Vec3 fallback) {
  const auto* v = doc::header_var(d.header, name);
  if (v && std::holds_alternative<geom::Vec3>(*v)) return std::get<geom::Vec3>(*v);
  return fallback;
}

// The middle of a box side without overflow: halves first when the ends lie on either
// side of zero.
double middle(double lo, double hi) {
  return std::signbit(lo) != std::signbit(hi) ? lo * 0.5 + hi * 0.5 : lo + (hi - lo) * 0.5;
}

// The model view's twist in degrees in [0, 360); a twist past any sensible number of
// turns (or not a number) is no twist.
double twist_degrees(double radians) {
  if (!(std::fabs(radians) <= 10000.0)) return 0.0;
  double r = std::fmod(radians, 2 * std::numbers::pi);
  if (r < 0) r += 2 * std::numbers::pi;
  const double deg = r * kDegPerRad;
  return deg < 360.0 ? deg : 0.0;
}

void write_vport_table(DxfPairWriter& w, const doc::Drawing& d, DxfWriteContext& ctx) {
  std::vector<std::pair<std::string, doc::VportTile>> rows;
  // A tiled "*Active" arrangement is kept as it is; a single tile is only a view, and
  // the one computed from the extents shows the whole drawing when the file is opened.
  const auto tiled = std::ranges::find_if(d.vports, [](const doc::ViewportConfig& c) {
    return base::ascii_iequal(c.name, "*Active") && c.tiles.size() >= 2;
  });
  const bool computed = tiled == d.vports.end();
  if (computed)
    rows.emplace_back("*Active", default_active_tile(ctx.extents_later ? geom::Extents{}
                                                                        : saved_model_extents(d, ctx)));
  else
    for (const doc::VportTile& t : tiled->tiles) rows.emplace_back("*Active", t);
  const std::size_t active_rows = rows.size();
  for (const doc::ViewportConfig& c : d.vports) {
    if (c.name.empty() || base::ascii_iequal(c.name, "*Active")) continue;
    for (const doc::VportTile& t : c.tiles) rows.emplace_back(c.name, t);
  }
  std::string t = write_table_head(w, "VPORT", rows.size());
  geom::Vec3 sb = header_point(d, "SNAPBASE", {0, 0, 0});
  geom::Vec3 su = header_point(d, "SNAPUNIT", {0.5, 0.5, 0});
  geom::Vec3 gu = header_point(d, "GRIDUNIT", {0.5, 0.5, 0});
  if (!(std::isfinite(sb.x) && std::isfinite(sb.y))) sb = {0, 0, 0};
  if (!(std::isfinite(su.x) && std::isfinite(su.y) && su.x > 0 && su.y > 0)) su = {0.5, 0.5, 0};
  if (!(std::isfinite(gu.x) && std::isfinite(gu.y) && gu.x >= 0 && gu.y >= 0)) gu = {0.5, 0.5, 0};
  const double snap_angle = doc::header_real_or(d.header, "SNAPANG", 0.0);
  const double twist = twist_degrees(doc::header_real_or(d.header, "VIEWTWIST", 0.0));
  std::size_t row = 0;
  for (const auto& [name, tile] : rows) {
    const bool active = row++ < active_rows;
    write_table_record_head(w, "VPORT", t, "AcDbViewportTableRecord");
    w.text(2, name);
    w.push_int_pair(70, 0);
    bool ll = std::isfinite(tile.lower_left.x) && std::isfinite(tile.lower_left.y);
    bool ur = std::isfinite(tile.upper_right.x) && std::isfinite(tile.upper_right.y);
    bool ce = std::isfinite(tile.center.x) && std::isfinite(tile.center.y);
    w.push_point2_pairs(10, ll ? tile.lower_left.x : 0.0, ll ? tile.lower_left.y : 0.0);
    w.push_point2_pairs(11, ur ? tile.upper_right.x : 1.0, ur ? tile.upper_right.y : 1.0);
    const std::size_t center_at = w.pairs.size();
    w.push_point2_pairs(12, ce ? tile.center.x : 0.0, ce ? tile.center.y : 0.0);
    w.push_point2_pairs(13, sb.x, sb.y);
    w.push_point2_pairs(14, su.x, su.y);
    w.push_point2_pairs(15, gu.x, gu.y);
    w.push_point_pairs(16, 0.0, 0.0, 1.0);
    w.push_point_pairs(17, 0.0, 0.0, 0.0);
    if (active && computed && ctx.extents_later) ctx.active_view_at = {center_at, w.pairs.size()};
    w.real(40, std::isfinite(tile.height) && tile.height > 0 ? tile.height : 1.0);
    w.real(41, std::isfinite(tile.aspect) && tile.aspect > 0 ? tile.aspect : 1.0);
    w.real(42, 50.0);
    // The snap angle is kept in degrees, the model view's twist in radians.
    w.real(50, snap_angle);
    w.real(51, active ? twist : 0.0);
  }
  w.text(0, "ENDTAB");
}

double pattern_length(const doc::Linetype& lt) {
  double s = 0.0;
  for (const auto& e : lt.elements) s += std::fabs(e.length);
  return fin(s);
}

// The text or shape element whose style handle the 340 pair at `at` is waiting for.
struct PendingStyle {
  const doc::LinetypeElement* element;
  std::size_t at;
};

// Linetypes come before the STYLE table, so their elements first take a placeholder and
// are pointed at their style once its records (and handles) are written.
std::vector<PendingStyle> write_ltype_table(DxfPairWriter& w, DxfWriteContext& ctx) {
  std::vector<PendingStyle> pending;
  const std::vector<const doc::Linetype*> linetypes = written_records(ctx.records.linetypes(), ctx.references, Symbol::Linetype);
  std::string t = write_table_head(w, "LTYPE", linetypes.size());
  for (const doc::Linetype* written : linetypes) {
    const doc::Linetype& lt = *written;
    const KeptRecord* kept = kept_record(ctx, "LTYPE", lt.name);
    std::string h = write_table_record_head(w, "LTYPE", t, "AcDbLinetypeTableRecord", kept);
    ctx.linetype_handles.emplace(base::ascii_to_upper(lt.name), h);
    w.text(2, lt.name);
    // A name with "|" is an external reference's linetype: marked as resolved from it.
    w.push_int_pair(70, lt.name.find('|') != std::string::npos ? 48 : 0);
    w.text(3, lt.description);
    w.push_int_pair(72, 65);
    w.push_int_pair(73, std::int64_t(lt.elements.size()));
    w.real(40, pattern_length(lt));
    for (const doc::LinetypeElement& e : lt.elements) {
      w.real(49, e.length);
      std::int64_t flags = 0;
      if (e.absolute_rotation) flags |= 1;
      if (e.text) flags |= 2;
      else if (e.shape) flags |= 4;
      w.push_int_pair(74, flags);
      if (flags & 6) {
        w.push_int_pair(75, e.text ? 0 : *e.shape);
        pending.push_back({&e, w.pairs.size()});
        w.text(340, "0");
        w.real(46, e.scale);
        w.angle_deg(50, e.rotation);
        w.real(44, e.x_offset);
        w.real(45, e.y_offset);
        if (e.text) w.text(9, *e.text);
      }
    }
    kept_record_xdata(w, kept);
  }
  w.text(0, "ENDTAB");
  return pending;
}

void write_layer_table(DxfPairWriter& w, const doc::Drawing& d, const DxfWriteContext& ctx) {
  std::string t = write_table_head(w, "LAYER", d.layers.size());
  // A layer names a plot style only where the file has plot styles; one it names that
  // the file lacks falls back to Normal.
  auto plot_style_handle = [&](std::string_view style) -> std::optional<std::string> {
    if (w.plot_style_handles.empty()) return std::nullopt;
    auto it = w.plot_style_handles.find(base::ascii_to_upper(base::trim_unicode(style)));
    if (it == w.plot_style_handles.end()) it = w.plot_style_handles.find("NORMAL");
    if (it == w.plot_style_handles.end()) return std::nullopt;
    return it->second;
  };
  for (const doc::Layer& l : d.layers) {
    const KeptRecord* kept = kept_record(ctx, "LAYER", l.name);
    std::string h = write_table_record_head(w, "LAYER", t, "AcDbLayerTableRecord", kept);
    w.layer_handles.insert_or_assign(base::ascii_to_upper(l.name), h);  // of two names in different case, the later one
    w.text(2, l.name);
    // An external reference's layer (its name holds "|") is marked as depending on it.
    const bool xref = l.name.find('|') != std::string::npos;
    w.push_int_pair(70, (l.frozen ? 1 : 0) | (l.vp_freeze_new ? 2 : 0) | (l.locked ? 4 : 0) | (xref ? 48 : 0));
    // A layer's own colour cannot be by block, by layer or index 0: those are written as
    // 1, 255 and 1.
    std::int64_t color = 0;
    if (l.color.is_by_layer()) color = 255;
    else if (l.color.is_by_block()) color = 1;
    else if (const auto* i = std::get_if<doc::Color::Index>(&l.color.v)) color = std::max<std::int64_t>(i->value, 1);
    else color = color_number(l.color);
    w.push_int_pair(62, l.on ? color : -color);
    if (const auto* tc = std::get_if<doc::Color::True>(&l.color.v))
      w.push_int_pair(420, std::int64_t(tc->value.r) * 65536 + std::int64_t(tc->value.g) * 256 + tc->value.b);
    write_kept_color_name(w, l.color, kept ? kept->color_name : std::nullopt);
    w.text(6, l.linetype);
    if (!l.plot) w.push_int_pair(290, 0);
    w.push_int_pair(370, lineweight_number(l.lineweight));
    if (const std::optional<std::string> ps = plot_style_handle(l.plot_style)) w.text(390, *ps);
    if (kept)
      for (const doc::RawTag& tag : kept->leading_pairs) w.pair(raw_pair_to_dxf_pair(tag));
    if (l.transparency > 0) {
      int tp = l.transparency > 90 ? 90 : l.transparency;
      w.text(1001, "AcCmTransparency");
      w.push_int_pair(1071, 0x2000000 + ((100 - tp) * 255) / 100);
    }
    if (!l.description.empty()) {
      w.text(1001, "AcAecLayerStandard");
      w.text(1000, "");
      w.text(1000, truncate_to_255_bytes(l.description));
    }
    kept_record_xdata(w, kept);
  }
  w.text(0, "ENDTAB");
}

void write_style_table(DxfPairWriter& w, DxfWriteContext& ctx) {
  // Shape files named by linetype shape elements that are not text styles.
  std::vector<std::string> shapes;
  const std::vector<const doc::TextStyle*> styles =
      written_records(ctx.records.text_styles(), ctx.references, Symbol::TextStyle);
  for (const doc::Linetype* lt : written_records(ctx.records.linetypes(), ctx.references, Symbol::Linetype))
    for (const doc::LinetypeElement& e : lt->elements) {
      // An element with a text is a text element, even when it has a shape number too.
      if (e.text || !e.shape || !e.style) continue;
      std::string n(base::trim_unicode(*e.style));
      if (n.empty()) continue;
      bool known = std::any_of(styles.begin(), styles.end(),
                               [&](const doc::TextStyle* s) { return base::ascii_iequal(s->name, n); }) ||
                   std::any_of(shapes.begin(), shapes.end(), [&](const std::string& s) { return base::ascii_iequal(s, n); });
      if (!known) shapes.push_back(n);
    }
  std::string t = write_table_head(w, "STYLE", styles.size() + shapes.size());
  for (const doc::TextStyle* written : styles) {
    const doc::TextStyle& s = *written;
    const KeptRecord* kept = kept_record(ctx, "STYLE", s.name);
    std::string h = write_table_record_head(w, "STYLE", t, "AcDbTextStyleTableRecord", kept);
    ctx.text_style_handles.emplace(base::ascii_to_upper(s.name), h);
    w.text(2, s.name);
    w.push_int_pair(70, s.vertical ? 4 : 0);
    w.real(40, s.height);
    w.real(41, s.width_factor);
    w.angle_deg(50, s.oblique);
    w.push_int_pair(71, (s.backwards ? 2 : 0) | (s.upside_down ? 4 : 0));
    w.real(42, 0.2);
    bool stroke = is_stroke_font(s.font);
    w.text(3, stroke ? std::string_view("txt") : std::string_view(s.font));
    w.text(4, s.big_font);
    if (s.annotative) write_annotative_xdata(w);
    if (stroke) {
      w.text(1001, "VANTEL");
      w.text(1000, "FONT");
      w.text(1000, "Vantel Stroke");
    }
    kept_record_xdata(w, kept);
  }
  for (const std::string& n : shapes) {
    std::string h = write_table_record_head(w, "STYLE", t, "AcDbTextStyleTableRecord");
    ctx.shape_file_handles.emplace(base::ascii_to_upper(n), h);
    w.text(2, "");
    w.push_int_pair(70, 1);
    w.real(40, 0.0);
    w.real(41, 1.0);
    w.real(50, 0.0);
    w.push_int_pair(71, 0);
    w.real(42, 0.2);
    w.text(3, n);
    w.text(4, "");
  }
  w.text(0, "ENDTAB");
}

void resolve_linetype_styles(DxfPairWriter& w, const DxfWriteContext& ctx, const std::vector<PendingStyle>& pending) {
  // An element whose style the file lacks points at Standard, else at the first text
  // style, so that readers always find a style record there.
  std::string fallback = writer_handle_by_name(ctx, "Standard");
  const std::vector<const doc::TextStyle*> styles =
      written_records(ctx.records.text_styles(), ctx.references, Symbol::TextStyle);
  if (fallback == "0" && !styles.empty()) fallback = writer_handle_by_name(ctx, styles.front()->name);
  for (const PendingStyle& p : pending) {
    const doc::LinetypeElement& e = *p.element;
    const std::string_view n = e.style ? base::trim_unicode(*e.style) : std::string_view();
    std::string h;
    if (!e.text) {
      auto it = ctx.shape_file_handles.find(base::ascii_to_upper(n));
      if (it != ctx.shape_file_handles.end()) h = it->second;
    }
    if (h.empty()) h = writer_handle_by_name(ctx, n);
    w.pairs[p.at] = dxf::DxfPair::text(340, h == "0" ? fallback : h);
  }
}

void write_view_table(DxfPairWriter& w, const doc::Drawing& d, const DxfWriteContext& ctx) {
  std::string t = write_table_head(w, "VIEW", d.views.size());
  for (const doc::NamedView& v : d.views) {
    const KeptRecord* kept = kept_record(ctx, "VIEW", v.name);
    write_table_record_head(w, "VIEW", t, "AcDbViewTableRecord", kept);
    w.text(2, v.name);
    w.push_int_pair(70, v.layout ? 1 : 0);
    w.real(40, v.height);
    w.push_point2_pairs(10, v.center.x, v.center.y);
    w.real(41, v.width);
    w.push_point_pairs(11, 0.0, 0.0, 1.0);
    w.push_point_pairs(12, 0.0, 0.0, 0.0);
    w.real(42, 50.0);
    w.real(43, 0.0);
    w.real(44, 0.0);
    w.angle_deg(50, v.twist);
    w.push_int_pair(71, 0);
    w.push_int_pair(281, 0);
    w.push_int_pair(72, 0);
    const bool layout = v.layout && !v.layout->empty();
    if (v.layer_state || layout) {
      w.text(1001, "VANTEL");
      if (v.layer_state) {
        w.text(1000, "LAYERSTATE");
        w.text(1000, truncate_to_255_bytes(*v.layer_state));
      }
      if (layout) {
        w.text(1000, "LAYOUT");
        w.text(1000, truncate_to_255_bytes(*v.layout));
      }
    }
    kept_record_xdata(w, kept);
  }
  w.text(0, "ENDTAB");
}

void write_ucs_table(DxfPairWriter& w, const doc::Drawing& d, const DxfWriteContext& ctx) {
  std::string t = write_table_head(w, "UCS", d.ucss.size());
  for (const doc::UcsRecord& u : d.ucss) {
    const KeptRecord* kept = kept_record(ctx, "UCS", u.name);
    write_table_record_head(w, "UCS", t, "AcDbUCSTableRecord", kept);
    w.text(2, u.name);
    w.push_int_pair(70, 0);
    w.push_point_pairs(10, u.origin);
    w.push_point_pairs(11, u.x_axis);
    w.push_point_pairs(12, u.y_axis);
    w.push_int_pair(79, 0);
    w.real(146, 0.0);
    kept_record_xdata(w, kept);
  }
  w.text(0, "ENDTAB");
}

// Where a dimension variable goes in a DIMSTYLE record: always in it; in it from 2004
// on (older records keep it in the program's "DIMVARS" extended data); or in it from
// 2007 on, below that in "DIMVARS", and in both places only when it is not the standard
// style's.
enum class DimFieldWhere : std::uint8_t { Always, From2004, From2007WhenChanged };

struct DimFieldRow {
  std::string_view field;
  int code;
  doc::DimFieldKind kind;
  DimFieldWhere where;
};

// The dimension variables of a DIMSTYLE record in the order other programs write them
// in, which is not the order of the style's fields.
using K = doc::DimFieldKind;
using Where = DimFieldWhere;
constexpr DimFieldRow DIM_FIELD_TABLE[] = {
    {"post", 3, K::Text, Where::Always},
    {"altPost", 4, K::Text, Where::Always},
    {"scale", 40, K::Real, Where::Always},
    {"arrowSize", 41, K::Real, Where::Always},
    {"extOffset", 42, K::Real, Where::Always},
    {"baselineSpacing", 43, K::Real, Where::Always},
    {"extExtend", 44, K::Real, Where::Always},
    {"round", 45, K::Real, Where::Always},
    {"dimLineExtend", 46, K::Real, Where::Always},
    {"tolPlus", 47, K::Real, Where::Always},
    {"tolMinus", 48, K::Real, Where::Always},
    {"textHeight", 140, K::Real, Where::Always},
    {"centerMark", 141, K::Real, Where::Always},
    {"tickSize", 142, K::Real, Where::Always},
    {"altFactor", 143, K::Real, Where::Always},
    {"linearFactor", 144, K::Real, Where::Always},
    {"tolScale", 146, K::Real, Where::Always},
    {"textGap", 147, K::Real, Where::Always},
    {"altRound", 148, K::Real, Where::Always},
    {"tolerance", 71, K::Flag, Where::Always},
    {"limits", 72, K::Flag, Where::Always},
    {"textInsideHorizontal", 73, K::Flag, Where::Always},
    {"textOutsideHorizontal", 74, K::Flag, Where::Always},
    {"suppressExt1", 75, K::Flag, Where::Always},
    {"suppressExt2", 76, K::Flag, Where::Always},
    {"textAbove", 77, K::Int, Where::Always},
    {"zeroSuppression", 78, K::Int, Where::Always},
    {"alt", 170, K::Flag, Where::Always},
    {"altDecimals", 171, K::Int, Where::Always},
    {"dimLineColor", 176, K::Color, Where::Always},
    {"extLineColor", 177, K::Color, Where::Always},
    {"textColor", 178, K::Color, Where::Always},
    {"angularDecimals", 179, K::Int, Where::Always},
    {"decimals", 271, K::Int, Where::Always},
    {"tolDecimals", 272, K::Int, Where::Always},
    {"altUnit", 273, K::Int, Where::Always},
    {"angularUnit", 275, K::Int, Where::Always},
    {"fractionFormat", 276, K::Int, Where::Always},
    {"linearUnit", 277, K::Int, Where::Always},
    {"decimalSeparator", 278, K::Separator, Where::Always},
    {"textJust", 280, K::Int, Where::Always},
    {"tolZeroSuppression", 284, K::Int, Where::Always},
    {"altZeroSuppression", 285, K::Int, Where::Always},
    {"textStyle", 340, K::TextStyle, Where::Always},
    {"arrowBlock", 342, K::ArrowBlock, Where::Always},
    {"arrowBlock1", 343, K::ArrowBlock, Where::Always},
    {"arrowBlock2", 344, K::ArrowBlock, Where::Always},
    {"fixedExtLength", 49, K::Real, Where::From2004},
    {"jogAngle", 50, K::Angle, Where::From2004},
    {"textFill", 69, K::Int, Where::From2007WhenChanged},
    {"textFillColor", 70, K::Color, Where::From2007WhenChanged},
    {"angularZeroSuppression", 79, K::Int, Where::Always},
    {"arcSymbol", 90, K::Int, Where::From2004},
    {"textVerticalPos", 145, K::Real, Where::Always},
    {"forceLineInside", 172, K::Flag, Where::Always},
    {"textInside", 174, K::Flag, Where::Always},
    {"suppressOutsideArrows", 175, K::Flag, Where::Always},
    {"textMove", 279, K::Int, Where::Always},
    {"suppressDim1", 281, K::Flag, Where::Always},
    {"suppressDim2", 282, K::Flag, Where::Always},
    {"tolJust", 283, K::Int, Where::Always},
    {"fit", 289, K::Int, Where::Always},
    {"fixedExt", 290, K::Flag, Where::From2004},
    {"leaderArrowBlock", 341, K::ArrowBlock, Where::Always},
    {"dimLinetype", 345, K::Linetype, Where::From2004},
    {"extLinetype1", 346, K::Linetype, Where::From2004},
    {"extLinetype2", 347, K::Linetype, Where::From2004},
    {"dimLineweight", 371, K::Int, Where::Always},
    {"extLineweight", 372, K::Int, Where::Always},
};
static_assert(std::size(DIM_FIELD_TABLE) == 69);

// A member of a dimension style's JSON form as the value of its DIMSTYLE group; none for
// a value of the wrong type, one that is not finite, or a record no map holds.
std::optional<DxfTypedValue> dim_field_to_dxf_value(const nlohmann::json& v, doc::DimFieldKind kind,
                                                    const DxfWriteContext& ctx) {
  auto finite_real = [&](double scale) -> std::optional<DxfTypedValue> {
    if (!v.is_number()) return std::nullopt;
    const double r = v.get<double>() * scale;
    if (!std::isfinite(r)) return std::nullopt;
    return DxfTypedValue{r};
  };
  auto found = [](std::string h) -> std::optional<DxfTypedValue> {
    if (h == "0") return std::nullopt;
    return DxfTypedValue{DxfTypedValue::Handle{std::move(h)}};
  };
  switch (kind) {
    case K::Real: return finite_real(1.0);
    case K::Angle: return finite_real(kRadPerDeg);
    case K::Int:
      if (!v.is_number_integer()) return std::nullopt;
      if (v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t(INT64_MAX)) return std::nullopt;
      return DxfTypedValue{v.get<std::int64_t>()};
    case K::Flag:
      if (!v.is_boolean()) return std::nullopt;
      return DxfTypedValue{std::int64_t(v.get<bool>() ? 1 : 0)};
    case K::Text:
      if (!v.is_string()) return std::nullopt;
      return DxfTypedValue{DxfTypedValue::Text{v.get<std::string>()}};
    case K::Color: {
      auto c = doc::color_from_value(v);
      if (!c) return std::nullopt;
      return DxfTypedValue{color_number(*c)};
    }
    case K::Separator:
      if (!v.is_string()) return std::nullopt;
      return DxfTypedValue{separator_code(v.get_ref<const std::string&>())};
    // A style naming no text style record names none: readers take Standard.
    case K::TextStyle:
      if (!v.is_string()) return std::nullopt;
      return found(writer_handle_by_name(ctx, v.get_ref<const std::string&>()));
    case K::ArrowBlock:
    case K::Linetype: {
      if (!v.is_string()) return std::nullopt;
      const std::string& name = v.get_ref<const std::string&>();
      // A blank arrowhead is the standard one, named by the null handle; a blank linetype
      // is no linetype at all.
      if (base::trim_unicode(name).empty())
        return kind == K::ArrowBlock ? std::optional(DxfTypedValue{DxfTypedValue::Handle{"0"}}) : std::nullopt;
      return found(kind == K::ArrowBlock ? writer_block_handle(ctx, name) : writer_linetype_handle(ctx, name));
    }
  }
  return std::nullopt;
}

void write_dimstyle_table(DxfPairWriter& w, DxfWriteContext& ctx) {
  w.text(0, "TABLE");
  w.text(2, "DIMSTYLE");
  std::string t = w.new_handle();
  w.text(5, t);
  w.text(330, "0");
  w.text(100, "AcDbSymbolTable");
  const std::vector<const doc::DimStyle*> styles = written_records(ctx.records.dim_styles(), ctx.references, Symbol::DimStyle);
  w.push_int_pair(70, std::int64_t(styles.size()));
  w.text(100, "AcDbDimStyleTable");
  w.push_int_pair(71, 0);
  const nlohmann::json standard = doc::dim_style_to_value(doc::standard_dim_style());
  for (const doc::DimStyle* written : styles) {
    const doc::DimStyle& s = *written;
    const KeptRecord* kept = kept_record(ctx, "DIMSTYLE", s.name);
    std::string h = write_table_record_head(w, "DIMSTYLE", t, "AcDbDimStyleTableRecord", kept);
    ctx.dim_style_handles.emplace(base::ascii_to_upper(s.name), h);
    w.text(2, s.name);
    w.push_int_pair(70, 0);
    const nlohmann::json style = doc::dim_style_to_value(s);
    DxfPairWriter vars(0);  // the DIMVARS list: 1070 group code, then the value
    for (const DimFieldRow& row : DIM_FIELD_TABLE) {
      auto member = style.find(row.field);
      if (member == style.end()) continue;
      std::optional<DxfTypedValue> x = dim_field_to_dxf_value(*member, row.kind, ctx);
      if (!x) continue;
      // A record's integers hold 16 bits: a number beyond them is left out, not cut.
      if (auto* i = std::get_if<std::int64_t>(&x->value); i && (*i < -32768 || *i > 32767)) continue;
      // An empty DIMPOST still says "no suffix".
      if (auto* text = std::get_if<DxfTypedValue::Text>(&x->value); row.code == 3 && text && text->value.empty()) {
        w.text(3, "");
        continue;
      }
      const bool in_xdata = (row.where == Where::From2004 && ctx.dxf_version < 1) ||
                            (row.where == Where::From2007WhenChanged && ctx.dxf_version < 2);
      const bool when_changed = in_xdata || row.where == Where::From2007WhenChanged;
      if (when_changed) {
        auto std_member = standard.find(row.field);
        if (std_member != standard.end() && *std_member == *member) continue;
      }
      if (in_xdata) {
        vars.push_int_pair(1070, row.code);
        vars.push_typed_value(row.code, std::move(*x), true);
      } else {
        w.push_typed_value(row.code, std::move(*x), false);
      }
    }
    // Other readers take the first and second arrowheads only when DIMSAH says so.
    if (!base::trim_ascii(s.arrow_block1).empty() || !base::trim_ascii(s.arrow_block2).empty()) w.push_int_pair(173, 1);
    if (s.annotative) write_annotative_xdata(w);
    if (!vars.pairs.empty()) {
      w.text(1001, "VANTEL");
      w.text(1000, "DIMVARS");
      w.text(1002, "{");
      for (dxf::DxfPair& p : vars.pairs) w.pair(std::move(p));
      w.text(1002, "}");
    }
    kept_record_xdata(w, kept);
  }
  w.text(0, "ENDTAB");
}

void write_block_record_table(DxfPairWriter& w, const DxfWriteContext& ctx) {
  std::size_t count = 1 + ctx.layouts.size() + ctx.blocks.size() + ctx.generated_blocks.size();
  std::string t = write_table_head(w, "BLOCK_RECORD", count);
  auto record = [&](std::string_view handle, std::string_view name, std::string_view layout) {
    w.text(0, "BLOCK_RECORD");
    w.text(5, handle);
    if (auto x = ctx.kept_block_xdicts.find(std::string(handle)); x != ctx.kept_block_xdicts.end())
      w.push_brace_group("ACAD_XDICTIONARY", 360, {x->second});
    else
      for (const SortentsPlan& p : ctx.sortents)
        if (p.record == handle && !p.xdict.empty()) w.push_brace_group("ACAD_XDICTIONARY", 360, {p.xdict});
    w.text(330, t);
    w.text(100, "AcDbSymbolTableRecord");
    w.text(100, "AcDbBlockTableRecord");
    w.text(2, name);
    w.text(340, layout);
  };
  record(ctx.model_record, "*Model_Space", ctx.objects.model_layout);
  for (const LayoutBlock& l : ctx.layouts) record(l.record_handle, l.name, l.layout_handle);
  for (const WrittenBlock& b : ctx.blocks) {
    record(b.record_handle, b.name, "0");
    w.push_int_pair(70, b.def->units);
    w.push_int_pair(280, b.def->explodable ? 1 : 0);
    w.push_int_pair(281, b.def->scale_uniformly ? 1 : 0);
    if (auto x = ctx.kept_block_xdata.find(base::ascii_to_upper(b.name)); x != ctx.kept_block_xdata.end())
      for (const doc::RawTag& t : x->second) w.pair(raw_pair_to_dxf_pair(t));
    // An associative array's parameters travel with its block, so that a reread array
    // can still be edited.
    if (b.def->array) {
      w.text(1001, "VANTEL");
      for (dxf::DxfPair& p : array_xdata_pairs(*b.def->array)) w.pair(std::move(p));
    }
  }
  for (const GeneratedBlock& b : ctx.generated_blocks) record(b.record_handle, b.name, "0");
  w.text(0, "ENDTAB");
  w.text(0, "ENDSEC");
}

}  // namespace

namespace {
void write_appid_table(DxfPairWriter& w, const DxfWriteContext& ctx);
}

doc::VportTile default_active_tile(const geom::Extents& box) {
  doc::VportTile tile{{0, 0}, {1, 1}, {6.0, 4.5}, 9.0, 1.6};
  if (box.min.x <= box.max.x && box.min.y <= box.max.y) {
    tile.center = {middle(box.min.x, box.max.x), middle(box.min.y, box.max.y)};
    const double h = 1.1 * (box.max.y - box.min.y);
    tile.height = std::isnan(h) ? 0.000001 : std::max(h, 0.000001);
  }
  return tile;
}

void insert_active_view(std::vector<dxf::DxfPair>& pairs, const DxfWriteContext& ctx, std::size_t shift,
                        const geom::Extents& box) {
  if (!ctx.active_view_at) return;
  const doc::VportTile tile = default_active_tile(box);
  const auto [center, height] = *ctx.active_view_at;
  if (height + shift >= pairs.size()) return;
  pairs[center + shift] = dxf::DxfPair::real(12, tile.center.x);
  pairs[center + shift + 1] = dxf::DxfPair::real(22, tile.center.y);
  pairs[height + shift] = dxf::DxfPair::real(40, tile.height);
}

void write_tables_section(DxfPairWriter& w, const doc::Drawing& d, DxfWriteContext& ctx) {
  w.text(0, "SECTION");
  w.text(2, "TABLES");
  write_vport_table(w, d, ctx);
  const std::vector<PendingStyle> pending = write_ltype_table(w, ctx);
  write_layer_table(w, d, ctx);
  write_style_table(w, ctx);
  resolve_linetype_styles(w, ctx, pending);
  write_view_table(w, d, ctx);
  write_ucs_table(w, d, ctx);
  write_appid_table(w, ctx);
  write_dimstyle_table(w, ctx);
  write_block_record_table(w, ctx);
}

namespace {
void write_appid_table(DxfPairWriter& w, const DxfWriteContext& ctx) {
  // The applications the writer itself puts extended data under (layers write their
  // transparency under AcCmTransparency), then those of kept data.
  std::vector<std::string> names = {"ACAD", "VANTEL", "AcadAnnotative", "AcCmTransparency", "AcAecLayerStandard"};
  std::set<std::string> own;
  for (const std::string& n : names) own.insert(base::ascii_to_upper(n));
  // Other applications of kept extended data: one record each, spelled as the last use
  // spells it, in the order of their upper-case names.
  std::map<std::string, std::string> added;
  for (const auto& [up, n] : ctx.xdata_apps)
    if (!n.empty() && !own.contains(up)) added.insert_or_assign(up, n);
  for (auto& [up, n] : added) names.push_back(std::move(n));
  DxfPairWriter& tmp = w;
  tmp.text(0, "TABLE");
  tmp.text(2, "APPID");
  std::string t = w.new_handle();
  tmp.text(5, t);
  tmp.text(330, "0");
  tmp.text(100, "AcDbSymbolTable");
  tmp.push_int_pair(70, std::int64_t(names.size()));
  for (const std::string& n : names) {
    tmp.text(0, "APPID");
    tmp.text(5, w.new_handle());
    tmp.text(330, t);
    tmp.text(100, "AcDbSymbolTableRecord");
    tmp.text(100, "AcDbRegAppTableRecord");
    tmp.text(2, n);
    tmp.push_int_pair(70, 0);
  }
  tmp.text(0, "ENDTAB");
}
}  // namespace

}  // namespace quodra::io
