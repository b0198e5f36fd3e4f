// The HEADER section (version, code page, extents, header and dimension variables,
// plot-style variables, handle seed) and the CLASSES section with its counts.
#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/number_syntax.h"
#include "base/utf8.h"
#include "doc/plot_style_mode.h"
#include "doc/store_walks.h"
#include "doc/dim_style.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "dxf/code_page.h"
#include "io/dxf_write/dxf_writer.h"
#include "io/dxf_write/entity_writer.h"
#include "io/dxf_write/section_writers.h"
#include "io/paper_limits.h"
#include "render/entity_extents.h"

namespace quodra::io {

namespace {

struct HeaderRow {
  const char* name;
  int code;  // -3 a 3D point, -2 a 2D point
};

constexpr HeaderRow HEADER_VARIABLES[] = {
    {"INSBASE", -3}, {"LIMMIN", -2},   {"LIMMAX", -2},    {"SNAPUNIT", -2},  {"GRIDUNIT", -2},  {"ORTHOMODE", 70},
    {"FILLMODE", 70}, {"MIRRTEXT", 70}, {"LTSCALE", 40},  {"ATTMODE", 70},   {"TEXTSIZE", 40},  {"TRACEWID", 40},
    {"CMLSTYLE", 2}, {"CMLJUST", 70},  {"CMLSCALE", 40},  {"TEXTSTYLE", 7},  {"CLAYER", 8},     {"CELTYPE", 6},
    {"CECOLOR", 62}, {"CELTSCALE", 40}, {"DIMSCALE", 40}, {"DIMSTYLE", 2},   {"LUNITS", 70},    {"LUPREC", 70},
    {"AUNITS", 70},  {"AUPREC", 70},   {"ELEVATION", 40}, {"THICKNESS", 40}, {"FILLETRAD", 40}, {"CHAMFERA", 40},
    {"CHAMFERB", 40}, {"ANGBASE", 50}, {"ANGDIR", 70},    {"PDMODE", 70},    {"PDSIZE", 40},    {"PLINEWID", 40},
    {"CELWEIGHT", 370}, {"LWDISPLAY", 290}, {"INSUNITS", 70}, {"MEASUREMENT", 70}, {"PSLTSCALE", 70},
};

// Variables the writer derives itself; a copy kept in the header map is not written.
bool writer_owned(std::string_view name) {
  static const std::set<std::string_view> owned = {
      "ACADVER", "DWGCODEPAGE", "HANDSEED", "EXTMIN", "EXTMAX", "PSTYLEMODE", "CPLOTSTYLE", "CEPSNTYPE", "CEPSNID",
      "ACADMAINTVER", "LASTSAVEDBY", "FINGERPRINTGUID", "VERSIONGUID", "TDCREATE", "TDUPDATE", "TDUCREATE",
      "TDUUPDATE", "TDINDWG", "TDUSRTIMER",
      // the model view's twist goes with the active viewport record
      "VIEWTWIST"};
  return owned.contains(name) || doc::find_dim_variable(name);
}

void write_row(DxfPairWriter& w, const HeaderRow& row, const doc::HeaderValue& v) {
  std::string var = std::string("$") + row.name;
  switch (row.code) {
    case 40:
    case 50: {
      std::optional<double> r;
      if (std::holds_alternative<std::string>(v)) {
        r = base::parse_decimal_real(base::trim_ascii(std::get<std::string>(v)));
      } else if (!std::holds_alternative<geom::Vec3>(v)) {
        r = doc::header_value_as_real(v);
      }
      if (!r) return;
      w.text(9, var);
      w.real(row.code, row.code == 50 ? *r * kDegPerRad : *r);
      return;
    }
    case 62:
    case 70:
    case 290:
    case 370: {
      auto i = doc::header_value_as_int(v);
      if (!i) return;
      w.text(9, var);
      w.push_int_pair(row.code, *i);
      return;
    }
    case 2:
    case 6:
    case 7:
    case 8:
      if (!std::holds_alternative<std::string>(v)) return;
      w.text(9, var);
      w.text(row.code, std::get<std::string>(v));
      return;
    default: {
      if (!std::holds_alternative<geom::Vec3>(v)) return;
      geom::Vec3 p = std::get<geom::Vec3>(v);
      std::string_view n = row.name;
      bool ok = std::isfinite(p.x) && std::isfinite(p.y);
      if (n == "SNAPUNIT" && !(ok && p.x > 0 && p.y > 0)) p = {0.5, 0.5, 0};
      if (n == "GRIDUNIT" && !(ok && p.x >= 0 && p.y >= 0)) p = {0.5, 0.5, 0};
      w.text(9, var);
      w.real(10, p.x);
      w.real(20, p.y);
      if (row.code == -3) w.real(30, p.z);
    }
  }
}

// The header's own value of a dimension variable as it is written: a real (an angle in
// radians), an integer, or a text (a character as its code point, a record by its
// name); none when the header holds none, or holds one that kind cannot take.
std::optional<DxfFieldValue> header_dim_value(const doc::HeaderMap& h, const doc::DimVariable& f) {
  const doc::HeaderValue* v = doc::header_var(h, f.variable);
  if (!v) return std::nullopt;
  const std::string* text = std::get_if<std::string>(v);
  switch (f.kind) {
    case doc::DimFieldKind::TextStyle:
    case doc::DimFieldKind::ArrowBlock:
    case doc::DimFieldKind::Linetype:
    case doc::DimFieldKind::Text:
      if (text) return *text;
      return std::nullopt;
    case doc::DimFieldKind::Separator:
      if (text) return separator_code(*text);
      if (auto i = doc::header_value_as_int(*v)) return *i;
      return std::nullopt;
    case doc::DimFieldKind::Real:
      if (auto r = doc::header_value_as_real(*v)) return *r;
      return std::nullopt;
    case doc::DimFieldKind::Angle:
      if (auto r = doc::header_value_as_real(*v)) return *r * kRadPerDeg;
      return std::nullopt;
    case doc::DimFieldKind::Int:
    case doc::DimFieldKind::Flag:
    case doc::DimFieldKind::Color:
      if (auto i = doc::header_value_as_int(*v)) return *i;
      return std::nullopt;
  }
  return std::nullopt;
}

// The current style's value of a dimension variable as it is written: its text style
// and blocks by name (the header has no handles), every other kind converted as the
// records convert it; the header has no linetypes of the style.
std::optional<DxfFieldValue> style_dim_value(const doc::DimStyle& s, const doc::DimVariable& f) {
  const nlohmann::json v = doc::dim_style_field_value(s, f.field);
  switch (f.kind) {
    case doc::DimFieldKind::TextStyle:
    case doc::DimFieldKind::ArrowBlock:
      if (v.is_string()) return v.get<std::string>();
      return std::nullopt;
    case doc::DimFieldKind::Linetype:
      return std::nullopt;
    default:
      return dxf_field_value(f.kind, v, {});
  }
}

// A real under 40, an integer under 70 (when it fits 16 bits), a text under 1; a text
// style under 7 and a linetype under 6, each only when not blank.
void write_dim_value(DxfPairWriter& w, const doc::DimVariable& f, const DxfFieldValue& v) {
  const std::string var = "$" + std::string(f.variable);
  if (f.kind == doc::DimFieldKind::TextStyle || f.kind == doc::DimFieldKind::Linetype) {
    const std::string& t = std::get<std::string>(v);
    if (base::trim_ascii(t).empty()) return;
    w.text(9, var);
    w.text(f.kind == doc::DimFieldKind::TextStyle ? 7 : 6, t);
  } else if (const auto* r = std::get_if<double>(&v)) {
    w.text(9, var);
    w.real(40, *r);
  } else if (const auto* i = std::get_if<std::int64_t>(&v)) {
    if (*i < -32768 || *i > 32767) return;
    w.text(9, var);
    w.push_int_pair(70, *i);
  } else if (const auto* t = std::get_if<std::string>(&v)) {
    w.text(9, var);
    w.text(1, *t);
  }
}

// Each dimension variable the header holds is written as it holds it, so what a file
// brought in goes back out unchanged, also when the drawing lacks the current style;
// the others come from the current style (the header has no linetype of its own unless
// one came in).
void write_dim_variables(DxfPairWriter& w, const doc::Drawing& d, const DxfWriteContext& ctx) {
  std::string name = "Standard";
  if (const auto* v = doc::header_var(d.header, "DIMSTYLE"); v && std::holds_alternative<std::string>(*v))
    name = std::get<std::string>(*v);
  // Only the drawing's own styles: one made up for the file describes no setting of the
  // drawing, and none matching means the header has only those it holds itself.
  const doc::DimStyle* s = nullptr;
  for (const doc::DimStyle& x : d.dim_styles)
    if (base::ascii_iequal(x.name, name) && ctx.references.written(ReferenceContent::Symbol::DimStyle, x.name)) {
      s = &x;
      break;
    }
  for (const doc::DimVariable& f : doc::DIM_STYLE_VARS) {
    if (f.variable == "DIMSCALE") continue;
    if (auto own = header_dim_value(d.header, f)) {
      write_dim_value(w, f, *own);
    } else if (s) {
      if (auto v = style_dim_value(*s, f)) write_dim_value(w, f, *v);
    }
  }
}

// Header variables of the map that the fixed rows do not cover, so that what a file
// brought in goes back out; each is written by the kind of its value.
void write_other_variables(DxfPairWriter& w, const doc::Drawing& d) {
  std::set<std::string_view> rows;
  for (const HeaderRow& r : HEADER_VARIABLES) rows.insert(r.name);
  for (const auto& [name, value] : d.header) {
    if (name.empty() || rows.contains(name) || writer_owned(name)) continue;
    if (name == "PLIMMIN" || name == "PLIMMAX") continue;  // write_paper_limits
    bool plain = std::all_of(name.begin(), name.end(), [](char c) {
      return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
    if (!plain) continue;
    std::string var = "$" + name;
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          w.text(9, var);
          if constexpr (std::is_same_v<T, std::int64_t>) {
            if (v >= -32768 && v <= 32767) w.push_int_pair(70, v);
            else w.push_int_pair(90, v);
          } else if constexpr (std::is_same_v<T, double>) {
            w.real(40, v);
          } else if constexpr (std::is_same_v<T, std::string>) {
            w.text(1, v);
          } else {
            w.push_point_pairs(10, v);
          }
        },
        value);
  }
}

// The paper-space limits: the ones the drawing holds, else the sheet of its current paper
// layout. Other programs size their page from them, and a DWG, which always carries them,
// would otherwise be given inch limits.
void write_paper_limits(DxfPairWriter& w, const doc::Drawing& d) {
  const auto implied = implied_paper_limits(d);
  for (const char* name : {"PLIMMIN", "PLIMMAX"}) {
    std::optional<geom::Vec2> p;
    if (const doc::HeaderValue* v = doc::header_var(d.header, name)) {
      if (const auto* q = std::get_if<geom::Vec3>(v)) p = geom::Vec2{q->x, q->y};
    } else if (implied) {
      p = std::string_view(name) == "PLIMMIN" ? implied->first : implied->second;
    }
    if (!p) continue;
    w.text(9, std::string("$") + name);
    w.push_point2_pairs(10, p->x, p->y);
  }
}

bool named_plot_styles(const doc::Drawing& d) { return doc::plot_style_mode(d) == doc::PlotStyleMode::Named; }

void write_plot_style_header_vars(DxfPairWriter& w, const doc::Drawing& d) {
  bool named = named_plot_styles(d);
  w.text(9, "$PSTYLEMODE");
  w.push_int_pair(290, named ? 0 : 1);
  std::string style = doc::header_text_or(d.header, "CPLOTSTYLE", "ByLayer");
  std::string_view t = base::trim_unicode(style);
  std::optional<std::string> handle;
  const bool special = doc::is_special_plot_style_name(t);
  if (named && !special) {
    auto it = w.plot_style_handles.find(base::ascii_to_upper(t));
    if (it != w.plot_style_handles.end()) handle = it->second;
  }
  w.text(9, "$CEPSNTYPE");
  w.push_int_pair(380, handle ? 3 : (base::ascii_iequal(t, "ByBlock") ? 1 : 0));
  if (handle) {
    w.text(9, "$CEPSNID");
    w.text(390, *handle);
  }
}

}  // namespace

namespace {

// The spelling other readers are sure to know a code page by, or none for a page a file
// of these versions is not written in.
std::optional<std::string_view> canonical_code_page_name(const dxf::CodePage& cp) {
  using E = dxf::Encoding;
  if (const auto* e = std::get_if<dxf::Encoding>(&cp)) {
    switch (*e) {
      case E::Windows874: return "ANSI_874";
      case E::Windows1250: return "ANSI_1250";
      case E::Windows1251: return "ANSI_1251";
      case E::Windows1252: return "ANSI_1252";
      case E::Windows1253: return "ANSI_1253";
      case E::Windows1254: return "ANSI_1254";
      case E::Windows1255: return "ANSI_1255";
      case E::Windows1256: return "ANSI_1256";
      case E::Windows1257: return "ANSI_1257";
      case E::Windows1258: return "ANSI_1258";
      case E::ShiftJis: return "ANSI_932";
      case E::Gbk: return "ANSI_936";
      case E::EucKr: return "ANSI_949";
      case E::Big5: return "ANSI_950";
      case E::Ibm866: return "DOS866";
      case E::Macintosh: return "MACINTOSH";
      default: return std::nullopt;
    }
  }
  if (const auto* t = std::get_if<dxf::Table>(&cp)) {
    switch (*t) {
      case dxf::Table::Ibm437: return "DOS437";
      case dxf::Table::Ibm850: return "DOS850";
      case dxf::Table::Ibm852: return "DOS852";
    }
  }
  return std::nullopt;
}

}  // namespace

std::string dxf_write_code_page(const doc::Drawing& d, std::uint8_t dxf_version) {
  const std::string fallback = "ANSI_1252";
  if (dxf_version >= 2) return fallback;
  const auto* v = doc::header_var(d.header, "DWGCODEPAGE");
  if (!v || !std::holds_alternative<std::string>(*v)) return fallback;
  std::string_view name = base::trim_unicode(std::get<std::string>(*v));
  if (name.size() > 32 || std::any_of(name.begin(), name.end(), [](char c) { return (unsigned char)c >= 0x80; }))
    return fallback;
  auto cp = dxf::lookup_code_page(name);
  if (!cp) return fallback;
  // A UTF-8 or ASCII drawing is written in 1252: other readers take an unknown page for
  // 1252 anyway, and show as typed what the "\U+" escapes of a plain-ASCII file keep.
  const auto canonical = canonical_code_page_name(*cp);
  if (!canonical) return fallback;
  // Other readers find a Windows page by the number its name ends with: "ansi 1251" or
  // "cp1251" they read as 1251, but "big5" or "shift_jis" they decode as 1252, which
  // garbles every text of the file. Only those are written by the number's spelling.
  if (canonical->starts_with("ANSI_")) {
    const std::string_view number = canonical->substr(5);
    if (!name.ends_with(number)) return std::string(*canonical);
  }
  return std::string(name);
}

namespace {

void write_extents_rows(DxfPairWriter& w, const geom::Extents& b) {
  if (b.is_empty()) return;
  w.text(9, "$EXTMIN");
  w.push_point_pairs(10, b.min.x, b.min.y, 0.0);
  w.text(9, "$EXTMAX");
  w.push_point_pairs(10, b.max.x, b.max.y, 0.0);
}

}  // namespace

std::size_t insert_header_extents(std::vector<dxf::DxfPair>& pairs, const geom::Extents& box) {
  DxfPairWriter rows(0);
  write_extents_rows(rows, box);
  if (rows.pairs.empty()) return 0;
  // Right after the $DWGCODEPAGE row (its name and its value).
  auto at = std::find_if(pairs.begin(), pairs.end(), [](const dxf::DxfPair& p) {
    const auto* s = std::get_if<dxf::DxfString>(&p.value);
    return p.code == 9 && s && s->view() == "$DWGCODEPAGE";
  });
  if (at == pairs.end()) return 0;
  pairs.insert(std::min(at + 2, pairs.end()), rows.pairs.begin(), rows.pairs.end());
  return rows.pairs.size();
}

geom::Extents saved_model_extents(const doc::Drawing& d, const DxfWriteContext& ctx) {
  return render::space_extents(
      d, std::nullopt,
      {ctx.references.contents_left_out(), ctx.made_dimension_graphics.empty() ? nullptr : &ctx.made_dimension_graphics,
       &ctx.references.spaces()});
}

void write_header_variables(DxfPairWriter& w, const doc::Drawing& d, const DxfWriteContext& ctx) {
  for (const HeaderRow& row : HEADER_VARIABLES)
    if (const auto* v = doc::header_var(d.header, row.name)) write_row(w, row, *v);
  write_dim_variables(w, d, ctx);
  write_other_variables(w, d);
  write_paper_limits(w, d);
}

std::size_t write_header_section(DxfPairWriter& w, const doc::Drawing& d, const DxfWriteContext& ctx) {
  w.text(0, "SECTION");
  w.text(2, "HEADER");
  w.text(9, "$ACADVER");
  w.text(1, dxf::drawing_version_acadver(dxf::DrawingVersion(ctx.dxf_version)));
  w.text(9, "$DWGCODEPAGE");
  w.text(3, dxf_write_code_page(d, ctx.dxf_version));
  if (!ctx.extents_later)
    write_extents_rows(w, saved_model_extents(d, ctx));
  write_header_variables(w, d, ctx);
  write_plot_style_header_vars(w, d);
  w.text(9, "$HANDSEED");
  std::size_t at = w.pairs.size();
  w.text(5, "0");
  w.text(0, "ENDSEC");
  return at;
}

void write_classes_section(DxfPairWriter& w, const doc::Drawing& d, const DxfWriteContext& ctx) {
  struct Row {
    const char* record;
    const char* cls;
    int proxy;
    int entity;
    bool present;
  };
  bool images = !ctx.image_definitions.definitions.empty();
  const Row rows[] = {
      {"TABLESTYLE", "AcDbTableStyle", 4095, 0, true},
      {"MLEADERSTYLE", "AcDbMLeaderStyle", 4095, 0, true},
      {"ACDBDICTIONARYWDFLT", "AcDbDictionaryWithDefault", 0, 0, true},
      {"ACDBPLACEHOLDER", "AcDbPlaceHolder", 0, 0, true},
      {"ACAD_TABLE", "AcDbTable", 1025, 1, !ctx.table_blocks.empty()},
      {"HELIX", "AcDbHelix", 4095, 1, ctx.has_helix},
      {"DIMASSOC", "AcDbDimAssoc", 0, 0, !ctx.dim_assoc.empty()},
      {"MULTILEADER", "AcDbMLeader", 1025, 1, ctx.content_version >= 2 && ctx.has_mleader},
      {"WIPEOUT", "AcDbWipeout", 127, 1, ctx.has_wipeout},
      {"IMAGE", "AcDbRasterImage", 127, 1, images},
      {"IMAGEDEF", "AcDbRasterImageDef", 0, 0, images},
      {"IMAGEDEF_REACTOR", "AcDbRasterImageDefReactor", 1, 0, images},
      {"RASTERVARIABLES", "AcDbRasterVariables", 0, 0, images},
      {"PLOTSETTINGS", "AcDbPlotSettings", 0, 0, !d.page_setups.empty()},
      {"SCALE", "AcDbScale", 0, 0, true},
  };
  w.text(0, "SECTION");
  w.text(2, "CLASSES");
  for (const Row& r : rows) {
    if (!r.present) continue;
    w.text(0, "CLASS");
    w.text(1, r.record);
    w.text(2, r.cls);
    w.text(3, "ObjectDBX Classes");
    w.push_int_pair(90, r.proxy);
    if (ctx.content_version != 0) w.push_int_pair(91, 0);  // the count, set once all is written
    w.push_int_pair(280, 0);
    w.push_int_pair(281, r.entity);
  }
  std::vector<std::string> own;
  for (const Row& r : rows)
    if (r.present) own.emplace_back(r.record);
  write_kept_classes(w, d, ctx, own);
  w.text(0, "ENDSEC");
}

std::vector<std::string> class_record_names(std::span<const dxf::DxfPair> pairs) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i + 1 < pairs.size(); ++i)
    if (pairs[i].code == 0 && dxf::pair_value_to_string(pairs[i]) == "CLASS")
      for (std::size_t k = i + 1; k < pairs.size() && pairs[k].code != 0; ++k)
        if (pairs[k].code == 1) names.push_back(dxf::pair_value_to_string(pairs[k]));
  return names;
}

std::vector<std::pair<std::string, std::int64_t>> record_type_counts(std::span<const dxf::DxfPair> pairs) {
  std::vector<std::pair<std::string, std::int64_t>> counts;  // a few types: a list beats a map
  for (const dxf::DxfPair& p : pairs) {
    if (p.code != 0) continue;
    const auto* s = std::get_if<dxf::DxfString>(&p.value);
    if (!s) continue;
    auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == s->view(); });
    if (it == counts.end())
      counts.emplace_back(s->str(), 1);
    else
      ++it->second;
  }
  return counts;
}

void fix_class_instance_counts(std::vector<FilePiece>& pieces) {
  if (pieces.empty()) return;
  std::vector<dxf::DxfPair>& pairs = pieces.front().pairs;
  // The CLASS records come first and are few: find their names and count slots, then
  // count the records of those types in one pass, without moving any pair.
  struct Slot {
    std::string name;
    std::size_t at;
    std::int64_t count = 0;
  };
  std::vector<Slot> slots;
  std::size_t i = 0;
  for (; i < pairs.size(); ++i) {
    const auto* s = std::get_if<dxf::DxfString>(&pairs[i].value);
    if (pairs[i].code != 0 || !s) continue;
    if (s->view() == "CLASS") {
      std::string name;
      for (std::size_t k = i + 1; k < pairs.size() && pairs[k].code != 0; ++k) {
        if (pairs[k].code == 1 && name.empty()) name = base::ascii_to_upper(dxf::pair_value_to_string(pairs[k]));
        if (pairs[k].code == 91) slots.push_back({name, k});
      }
    } else if (s->view() == "ENDSEC" && !slots.empty()) {
      break;
    }
  }
  if (slots.empty()) return;
  auto count_records = [&](const std::vector<dxf::DxfPair>& piece, std::size_t from) {
    for (std::size_t k = from; k < piece.size(); ++k) {
      if (piece[k].code != 0) continue;
      const auto* s = std::get_if<dxf::DxfString>(&piece[k].value);
      if (!s) continue;
      std::string_view v = s->view();
      for (Slot& slot : slots)
        if (base::ascii_iequal(v, slot.name)) ++slot.count;
    }
  };
  count_records(pairs, i);
  for (std::size_t p = 1; p < pieces.size(); ++p) {
    count_records(pieces[p].pairs, 0);
    for (const auto& [name, n] : pieces[p].records)
      for (Slot& slot : slots)
        if (base::ascii_iequal(name, slot.name)) slot.count += n;
  }
  for (const Slot& slot : slots) pairs[slot.at] = dxf::DxfPair::integer(91, slot.count);
}

}  // namespace quodra::io
