// Cell-style payloads: a cell style read over the standard "Data" style, so every key
// is optional; written with all twelve keys.
#include "io/payloads/cell_styles_payload.h"
#include "io/payloads/json_payload.h"

#include "io/payloads/cell_style_json.h"
#include "io/payloads/program_xdata.h"
#include "io/payloads/record_json.h"

namespace quodra::io {

namespace {

using pj::Json;
using pj::Record;
using pj::Status;

// The position of a name is the numeric value of its doc::CellFormat: the reader casts the index
// it finds and the writer indexes the list with the enum value. "percent" is index 2 both ways, so
// a reordered list would change the meaning of stored styles.
const std::initializer_list<std::string_view> kFormats = {"general", "decimal", "percent", "text"};

// Starts from a default CellBorder, not from a border of the "Data" style, so a key left out here
// takes the default of the struct. A colour or lineweight that does not read refuses the whole
// border.
std::expected<doc::CellBorder, std::string> border_from_json(const Json& v) {
  auto r = Record::open(v, {"visible", "color", "lineweight"}, "a cell border");
  if (!r) return std::unexpected(r.error());
  doc::CellBorder b;
  QUODRA_PJ_TRY(pj::read_bool(r->at(0), b.visible, "visible"));
  if (const Json* c = r->at(1)) {
    auto col = pj::read_color_json(*c);
    if (!col) return std::unexpected(col.error());
    b.color = *col;
  }
  if (const Json* w = r->at(2)) {
    auto lw = pj::read_lineweight_json(*w);
    if (!lw) return std::unexpected(lw.error());
    b.lineweight = *lw;
  }
  return b;
}

Json border_json(const doc::CellBorder& b) {
  Json j = Json::object();
  j["visible"] = b.visible;
  j["color"] = pj::color_to_json(b.color);
  j["lineweight"] = pj::write_lineweight_json(b.lineweight);
  return j;
}

// Appends the styles in stored order. On a fault `out` may already hold the earlier ones; the
// callers here then return the error and drop the list.
Status read_cell_style_list(const Json* v, std::vector<doc::CellStyle>& out, std::string_view key) {
  return pj::read_each(v, key, [&](const Json& e) -> Status {
    auto s = cell_style_from_json(e);
    if (!s) return std::unexpected(s.error());
    out.push_back(std::move(*s));
    return {};
  });
}

}  // namespace

std::expected<doc::CellStyle, std::string> cell_style_from_json(const Json& v) {
  auto r = Record::open(v, {"name", "textStyle", "textHeight", "textColor", "fill", "align", "marginH", "marginV",
                            "borders", "format", "precision", "merge"},
                        "a cell style");
  if (!r) return std::unexpected(r.error());
  // The base must be in place before the reads below, because a missing key simply leaves its
  // field alone. {"name":"Total"} thus gives the "Data" style under another name.
  doc::CellStyle s = doc::standard_data_cell_style();
  QUODRA_PJ_TRY(pj::read_text(r->at(0), s.name, "name"));
  QUODRA_PJ_TRY(pj::read_text(r->at(1), s.text_style, "textStyle"));
  QUODRA_PJ_TRY(pj::read_real(r->at(2), s.text_height, "textHeight"));
  if (const Json* c = r->at(3)) {
    auto col = pj::read_color_json(*c);
    if (!col) return std::unexpected(col.error());
    s.text_color = *col;
  }
  // A missing "fill" keeps the fill of the base style. The writer stores an explicit null for a
  // style without fill, which is why this colour goes through the optional reader and the text
  // colour does not.
  if (const Json* f = r->at(4)) {
    auto col = pj::read_optional_color_json(*f);
    if (!col) return std::unexpected(col.error());
    s.fill = *col;
  }
  QUODRA_PJ_TRY(pj::read_uint_as(r->at(5), s.align, "align"));
  QUODRA_PJ_TRY(pj::read_real(r->at(6), s.margin_h, "marginH"));
  QUODRA_PJ_TRY(pj::read_real(r->at(7), s.margin_v, "marginV"));
  if (const Json* b = r->at(8)) {
    auto br = Record::open(*b, {"top", "insideH", "bottom", "left", "insideV", "right"}, "the cell borders");
    if (!br) return std::unexpected(br.error());
    // Slot i belongs to key i of the list opened above, so both must keep the same order: index 1
    // is "insideH" and inside_h, index 4 is "insideV" and inside_v.
    doc::CellBorder* slots[6] = {&s.borders.top,  &s.borders.inside_h, &s.borders.bottom,
                                 &s.borders.left, &s.borders.inside_v, &s.borders.right};
    // Once "borders" is given, a side it does not name is reset to a default CellBorder instead of
    // keeping that of the "Data" style. With {"borders":{"top":{}}} all six sides end up as
    // defaults; without "borders" all six stay as the base style has them.
    for (std::size_t i = 0; i < 6; ++i) {
      *slots[i] = doc::CellBorder{};
      if (const Json* one = br->at(i)) {
        auto border = border_from_json(*one);
        if (!border) return std::unexpected(border.error());
        *slots[i] = *border;
      }
    }
  }
  if (const Json* f = r->at(9)) {
    auto i = pj::read_enum(*f, kFormats, "format");
    if (!i) return std::unexpected(i.error());
    s.format = doc::CellFormat(*i);
  }
  QUODRA_PJ_TRY(pj::read_uint_as(r->at(10), s.precision, "precision"));
  QUODRA_PJ_TRY(pj::read_bool(r->at(11), s.merge, "merge"));
  return s;
}

// Members go in following the key lists of cell_style_from_json and border_from_json. A new field
// needs its key in both the writer and the reader, and the reader finds its value by position in
// the list.
Json cell_style_json(const doc::CellStyle& s) {
  Json j = Json::object();
  j["name"] = s.name;
  j["textStyle"] = s.text_style;
  j["textHeight"] = s.text_height;
  j["textColor"] = pj::color_to_json(s.text_color);
  j["fill"] = s.fill ? pj::color_to_json(*s.fill) : Json(nullptr);
  j["align"] = s.align;
  j["marginH"] = s.margin_h;
  j["marginV"] = s.margin_v;
  Json b = Json::object();
  b["top"] = border_json(s.borders.top);
  b["insideH"] = border_json(s.borders.inside_h);
  b["bottom"] = border_json(s.borders.bottom);
  b["left"] = border_json(s.borders.left);
  b["insideV"] = border_json(s.borders.inside_v);
  b["right"] = border_json(s.borders.right);
  j["borders"] = std::move(b);
  // A format value outside the list is written as "general" instead of indexing past the end: with
  // four names, 3 gives "text" and 4 falls back to index 0.
  j["format"] = kFormats.begin()[std::size_t(s.format) < kFormats.size() ? std::size_t(s.format) : 0];
  j["precision"] = s.precision;
  j["merge"] = s.merge;
  return j;
}

Json write_cell_styles_json(const std::vector<doc::CellStyle>& list) {
  Json a = Json::array();
  for (const doc::CellStyle& s : list) a.push_back(cell_style_json(s));
  return a;
}

// Both members must be present, and this is checked before either value is read. The version is
// handed to the caller as read, without being compared with anything here. The text is held to the
// extended-data cap, while the drawing-wide copy is parsed under kPayloadTextCap.
std::expected<CellStylesPayload, std::string> parse_cell_styles_payload(std::string_view text) {
  auto root = pj::parse_strict(text, kXdataPayloadTextCap);
  if (!root) return std::unexpected(root.error());
  auto r = Record::open(*root, {"v", "styles"}, "the cell styles payload");
  if (!r) return std::unexpected(r.error());
  CellStylesPayload p;
  auto v = r->need(0);
  if (!v) return std::unexpected(v.error());
  auto styles = r->need(1);
  if (!styles) return std::unexpected(styles.error());
  QUODRA_PJ_TRY(pj::read_uint_as(*v, p.v, "v"));
  QUODRA_PJ_TRY(read_cell_style_list(*styles, p.styles, "styles"));
  return p;
}

std::expected<KeptCellStyles, std::string> parse_kept_cell_styles(std::string_view text) {
  auto root = pj::parse_strict(text, kPayloadTextCap);
  if (!root) return std::unexpected(root.error());
  auto r = Record::open(*root, {"version", "styles"}, "the kept cell styles");
  if (!r) return std::unexpected(r.error());
  KeptCellStyles p;
  auto v = r->need(0);
  if (!v) return std::unexpected(v.error());
  QUODRA_PJ_TRY(pj::read_uint_as(*v, p.version, "version"));
  // Unlike in the extended-data payload, "styles" is taken with at() and not need(), so its
  // absence is not reported as a missing member.
  QUODRA_PJ_TRY(pj::read_each(r->at(1), "styles", [&](const Json& e) -> Status {
    // The entry is a bare pair, not a record, so its shape is tested by hand before e[0] and e[1]
    // are used. Entries are appended as they come: two with the same table style name both stay in
    // the list.
    if (!e.is_array() || e.size() != 2 || !e[0].is_string())
      return std::unexpected(std::string("a kept cell-style entry must be [table style name, cell styles]"));
    std::vector<doc::CellStyle> list;
    QUODRA_PJ_TRY(read_cell_style_list(&e[1], list, "styles"));
    p.styles.emplace_back(e[0].get<std::string>(), std::move(list));
    return {};
  }));
  return p;
}

// The name string comes first and the JSON pieces follow in order, so joining everything after the
// first string gives the text back.
std::vector<std::string> table_style_xdata_strings(const doc::TableStyle& t) {
  if (t.cell_styles.empty()) return {};
  Json root = Json::object();
  root["v"] = 1;
  root["styles"] = write_cell_styles_json(t.cell_styles);
  std::vector<std::string> out = {"CELLSTYLES"};
  for (std::string& p : pj::xdata_payload_pieces(pj::compact(root))) out.push_back(std::move(p));
  return out;
}

void write_kept_cell_styles_entries(
    Json& object, std::string_view key,
    const std::vector<std::pair<std::string, std::vector<doc::CellStyle>>>& entries) {
  // `list` refers into `object`; adding another member to `object` while it is in use could move
  // the array, so the loop touches nothing but the array.
  Json& list = object[std::string(key)] = Json::array();
  for (const auto& [name, cells] : entries) list.push_back(Json::array({name, write_cell_styles_json(cells)}));
}

// Table styles without own cell styles are left out, so a name absent from the payload means that
// the style had none when it was written. Of three styles where one has cell styles, the payload
// holds one entry.
std::optional<std::string> kept_cell_styles_payload(const std::vector<doc::TableStyle>& styles) {
  std::vector<std::pair<std::string, std::vector<doc::CellStyle>>> entries;
  for (const doc::TableStyle& t : styles)
    if (!t.cell_styles.empty()) entries.emplace_back(t.name, t.cell_styles);
  if (entries.empty()) return std::nullopt;
  Json root = Json::object();
  root["version"] = 1;
  write_kept_cell_styles_entries(root, "styles", entries);
  return pj::compact(root);
}

// No payload stays distinct from an empty list of chunks: the caller gets nullopt when there is
// nothing to store.
std::optional<std::vector<std::string>> cell_styles_payload_chunks(const std::vector<doc::TableStyle>& styles) {
  auto text = kept_cell_styles_payload(styles);
  if (!text) return std::nullopt;
  return payload_text_chunks(*text);
}

}  // namespace quodra::io
