// Table extension data: cell entries as four-element arrays in row-major order, break
// settings and data link as optional members.
#include "io/payloads/table_extra.h"

#include "base/utf8.h"
#include "io/payloads/program_xdata.h"
#include "io/payloads/record_json.h"

namespace quodra::io {

namespace {

using pj::Json;
using pj::Record;
using pj::Status;

// The order here is the numeric order of doc::BreakDirection: reading casts a position in this
// list to the enum and writing indexes the list with the enum. Reordering the names would change
// the meaning of stored tables.
const std::initializer_list<std::string_view> kDirections = {"right", "left", "down"};

// Takes {"x":1,"y":2} or [1,2]. Both coordinates are required, so a point with one missing is an
// error and never gets a default.
Status read_point(const Json& v, doc::Vec2& out) {
  auto r = Record::open(v, {"x", "y"}, "a point");
  if (!r) return std::unexpected(r.error());
  auto x = r->need(0);
  if (!x) return std::unexpected(x.error());
  auto y = r->need(1);
  if (!y) return std::unexpected(y.error());
  QUODRA_PJ_TRY(pj::read_real(*x, out.x, "x"));
  QUODRA_PJ_TRY(pj::read_real(*y, out.y, "y"));
  return {};
}

std::expected<doc::TableBreak, std::string> break_from_json(const Json& v) {
  // The key order is also the layout of the array form, and the indexes passed to at() below count
  // along it, so a new key can only go at the end.
  auto r = Record::open(v, {"enabled", "direction", "repeatTop", "repeatBottom", "height", "heights", "spacing", "offsets"},
                        "the table breaks");
  if (!r) return std::unexpected(r.error());
  doc::TableBreak b;
  // These stand in for absent members and must be set before the readers run, as a reader leaves
  // its target alone when the member is missing.
  b.repeat_top = true;
  b.spacing = 0.5;
  QUODRA_PJ_TRY(pj::read_bool(r->at(0), b.enabled, "enabled"));
  // at() rather than given(): a direction of JSON null reaches read_enum instead of counting as
  // absent.
  if (const Json* d = r->at(1)) {
    auto i = pj::read_enum(*d, kDirections, "direction");
    if (!i) return std::unexpected(i.error());
    b.direction = doc::BreakDirection(*i);
  }
  QUODRA_PJ_TRY(pj::read_bool(r->at(2), b.repeat_top, "repeatTop"));
  QUODRA_PJ_TRY(pj::read_bool(r->at(3), b.repeat_bottom, "repeatBottom"));
  QUODRA_PJ_TRY(pj::read_real(r->at(4), b.height, "height"));
  QUODRA_PJ_TRY(pj::read_real_list(r->at(5), b.heights, "heights"));
  QUODRA_PJ_TRY(pj::read_real(r->at(6), b.spacing, "spacing"));
  QUODRA_PJ_TRY(pj::read_each(r->at(7), "offsets", [&](const Json& e) -> Status {
    doc::Vec2 p;
    QUODRA_PJ_TRY(read_point(e, p));
    b.offsets.push_back(p);
    return {};
  }));
  return b;
}

std::expected<doc::DataLink, std::string> link_from_json(const Json& v) {
  auto r = Record::open(v, {"path", "startRow"}, "the data link");
  if (!r) return std::unexpected(r.error());
  doc::DataLink l;
  QUODRA_PJ_TRY(pj::read_text(r->at(0), l.path, "path"));
  QUODRA_PJ_TRY(pj::read_uint(r->at(1), UINT64_MAX, l.start_row, "startRow"));
  return l;
}

Json write_data_link_json(const doc::DataLink& link) {
  Json l = Json::object();
  l["path"] = link.path;
  l["startRow"] = link.start_row;
  return l;
}

Json write_table_break_json(const doc::TableBreak& b) {
  Json j = Json::object();
  j["enabled"] = b.enabled;
  // A value outside the list is written as "right", so the index stays within the three names.
  j["direction"] = kDirections.begin()[std::size_t(b.direction) < 3 ? std::size_t(b.direction) : 0];
  j["repeatTop"] = b.repeat_top;
  j["repeatBottom"] = b.repeat_bottom;
  j["height"] = b.height;
  j["heights"] = b.heights;
  j["spacing"] = b.spacing;
  j["offsets"] = Json::array();
  for (const doc::Vec2& p : b.offsets) {
    Json o = Json::object();
    o["x"] = p.x;
    o["y"] = p.y;
    j["offsets"].push_back(std::move(o));
  }
  return j;
}

}  // namespace

std::expected<TableExtra, std::string> parse_table_extra(std::string_view text) {
  auto root = pj::parse_strict(text, kXdataPayloadTextCap);
  if (!root) return std::unexpected(root.error());
  auto r = Record::open(*root, {"v", "rows", "cells", "breaks", "link"}, "the table data");
  if (!r) return std::unexpected(r.error());
  TableExtra x;
  // The version is required in the text although TableExtra defaults it to 1. Another number still
  // parses here; apply_table_extra is what ignores it.
  auto v = r->need(0);
  if (!v) return std::unexpected(v.error());
  QUODRA_PJ_TRY(pj::read_uint_as(*v, x.v, "v"));
  QUODRA_PJ_TRY(pj::read_text_list(r->at(1), x.rows, "rows"));
  QUODRA_PJ_TRY(pj::read_each(r->at(2), "cells", [&](const Json& e) -> Status {
    // Exactly four values, such as [2,0,"Head",null]. Row and column are not checked against a
    // grid here, since no table is known yet; apply_table_extra does that.
    if (!e.is_array() || e.size() != 4)
      return std::unexpected(std::string("a cell entry must be [row, column, style, formula]"));
    TableExtraCell c;
    QUODRA_PJ_TRY(pj::read_uint(&e[0], UINT64_MAX, c.row, "row"));
    QUODRA_PJ_TRY(pj::read_uint(&e[1], UINT64_MAX, c.column, "column"));
    QUODRA_PJ_TRY(pj::read_text(&e[2], c.style, "style"));
    // null leaves the formula unset, which stays distinct from a formula given as a string.
    if (!e[3].is_null()) {
      std::string f;
      QUODRA_PJ_TRY(pj::read_text(&e[3], f, "formula"));
      c.formula = std::move(f);
    }
    x.cells.push_back(std::move(c));
    return {};
  }));
  // given() makes a null member the same as a missing one, for the breaks and for the link below.
  if (const Json* b = r->given(3)) {
    auto br = break_from_json(*b);
    if (!br) return std::unexpected(br.error());
    x.breaks = std::move(*br);
  }
  if (const Json* l = r->given(4)) {
    auto link = link_from_json(*l);
    if (!link) return std::unexpected(link.error());
    x.link = std::move(*link);
  }
  return x;
}

std::vector<std::string> table_extra_texts(const doc::Table& t) {
  Json cells = Json::array();
  for (std::size_t r = 0; r < t.cells.size(); ++r)
    for (std::size_t c = 0; c < t.cells[r].size(); ++c) {
      const doc::TableCell& cell = t.cells[r][c];
      // Cells with neither style nor formula are left out, which is why each entry carries its own
      // row and column.
      if (cell.style.empty() && !cell.formula) continue;
      cells.push_back(Json::array({r, c, cell.style, cell.formula ? Json(*cell.formula) : Json(nullptr)}));
    }
  // An empty result tells the caller there is nothing to store, so a plain table gets no "TABLEX"
  // marker.
  if (t.row_styles.empty() && cells.empty() && !t.breaks && !t.data_link) return {};
  Json root = Json::object();
  root["v"] = 1;
  if (!t.row_styles.empty()) pj::write_text_list(root, "rows", t.row_styles);
  if (!cells.empty()) root["cells"] = std::move(cells);
  if (t.breaks) root["breaks"] = write_table_break_json(*t.breaks);
  if (t.data_link) root["link"] = write_data_link_json(*t.data_link);
  std::vector<std::string> out = {"TABLEX"};
  // compact gets no fraction keys, so a height of 12.0 is stored as 12.
  for (std::string& p : pj::xdata_payload_pieces(pj::compact(root))) out.push_back(std::move(p));
  return out;
}

void apply_table_extra(const TableExtra& x, doc::Table& t) {
  // This test comes before anything is cleared, so another version leaves the table untouched.
  if (x.v != 1) return;
  t.row_styles.clear();
  // Styles beyond the grid are dropped: three names for a table of two rows keep the first two.
  for (std::size_t i = 0; i < x.rows.size() && i < t.cells.size(); ++i) t.row_styles.push_back(std::string(base::first_chars(x.rows[i], 255)));
  for (const TableExtraCell& c : x.cells) {
    // The row is tested first because the column test indexes with it; rows may differ in length.
    // An entry off the grid is skipped and the rest still apply.
    if (c.row >= t.cells.size() || c.column >= t.cells[c.row].size()) continue;
    doc::TableCell& cell = t.cells[c.row][c.column];
    cell.style = std::string(base::first_chars(c.style, 255));
    // The sizes are equal only when first_chars cut nothing. A long style name is shortened, but a
    // formula over 1024 characters is dropped whole, as a cut one would be a different formula.
    bool fits = c.formula && base::first_chars(*c.formula, 1024).size() == c.formula->size();
    cell.formula = fits ? c.formula : std::nullopt;
  }
  // Breaks and link replace what the table had, even when the payload has none.
  t.breaks = x.breaks;
  if (t.breaks) {
    if (t.breaks->heights.size() > 1000) t.breaks->heights.resize(1000);
    if (t.breaks->offsets.size() > 1000) t.breaks->offsets.resize(1000);
  }
  t.data_link.reset();
  // A blank path, or one over 4096 bytes, leaves the table without a link.
  if (x.link && !base::trim_unicode(x.link->path).empty() && x.link->path.size() <= 4096) t.data_link = x.link;
}

}  // namespace quodra::io
