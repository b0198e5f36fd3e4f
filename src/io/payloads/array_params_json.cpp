// Associative array parameters as JSON: the writer, the strict reader with the defaults
// of the optional members, and the cutting of the text into extended-data pieces.
#include "io/payloads/array_params_json.h"

#include <algorithm>

#include "io/payloads/program_xdata.h"
#include "io/payloads/record_json.h"

namespace quodra::io {

using pj::Json;
using pj::Status;

std::string array_params_to_json(const doc::ArrayParams& p) {
  Json j = Json::object();
  j["source"] = p.source;
  Json kind = Json::object();
  if (const auto* r = std::get_if<doc::RectArray>(&p.kind)) {
    kind["type"] = "rect";
    kind["cols"] = r->cols;
    kind["rows"] = r->rows;
    kind["colSpacing"] = r->col_spacing;
    kind["rowSpacing"] = r->row_spacing;
    kind["axisAngle"] = r->axis_angle;
    kind["rowElevation"] = r->row_elevation;
  } else {
    const auto& q = std::get<doc::PolarArray>(p.kind);
    kind["type"] = "polar";
    Json center = Json::object();
    center["x"] = q.center.x;
    center["y"] = q.center.y;
    kind["center"] = std::move(center);
    kind["items"] = q.items;
    kind["fill"] = q.fill;
    kind["rotate"] = q.rotate;
    kind["rows"] = q.rows;
    kind["rowSpacing"] = q.row_spacing;
    kind["rowElevation"] = q.row_elevation;
  }
  j["kind"] = std::move(kind);
  j["levels"] = p.levels;
  j["levelSpacing"] = p.level_spacing;
  if (!p.replaced.empty()) {
    Json replaced = Json::array();
    for (const doc::ReplacedItem& r : p.replaced) {
      Json item = Json::object();
      item["i"] = r.i;
      item["j"] = r.j;
      item["level"] = r.level;
      item["block"] = r.block;
      replaced.push_back(std::move(item));
    }
    j["replaced"] = std::move(replaced);
  }
  return pj::compact(j);
}

namespace {

// A member that must be there: its reader runs on the value.
template <class F>
Status required(const pj::Record& r, std::size_t i, F&& read) {
  auto v = r.need(i);
  if (!v) return std::unexpected(v.error());
  return read(*v);
}

Status read_u32(const Json* v, std::uint32_t& out, std::string_view key) { return pj::read_uint_as(v, out, key); }

Status read_rect(const pj::Record& r, doc::RectArray& a) {
  // Field 0 is the tag.
  QUODRA_PJ_TRY(required(r, 1, [&](const Json* v) { return read_u32(v, a.cols, "cols"); }));
  QUODRA_PJ_TRY(required(r, 2, [&](const Json* v) { return read_u32(v, a.rows, "rows"); }));
  QUODRA_PJ_TRY(required(r, 3, [&](const Json* v) { return pj::read_real(v, a.col_spacing, "colSpacing"); }));
  QUODRA_PJ_TRY(required(r, 4, [&](const Json* v) { return pj::read_real(v, a.row_spacing, "rowSpacing"); }));
  a.axis_angle = 0;
  a.row_elevation = 0;
  QUODRA_PJ_TRY(pj::read_real(r.at(5), a.axis_angle, "axisAngle"));
  QUODRA_PJ_TRY(pj::read_real(r.at(6), a.row_elevation, "rowElevation"));
  return {};
}

Status read_polar(const pj::Record& r, doc::PolarArray& a) {
  QUODRA_PJ_TRY(required(r, 1, [&](const Json* v) -> Status {
    auto c = pj::Record::open(*v, {"x", "y"}, "center");
    if (!c) return std::unexpected(c.error());
    QUODRA_PJ_TRY(required(*c, 0, [&](const Json* x) { return pj::read_real(x, a.center.x, "x"); }));
    return required(*c, 1, [&](const Json* y) { return pj::read_real(y, a.center.y, "y"); });
  }));
  QUODRA_PJ_TRY(required(r, 2, [&](const Json* v) { return read_u32(v, a.items, "items"); }));
  QUODRA_PJ_TRY(required(r, 3, [&](const Json* v) { return pj::read_real(v, a.fill, "fill"); }));
  QUODRA_PJ_TRY(required(r, 4, [&](const Json* v) { return pj::read_bool(v, a.rotate, "rotate"); }));
  a.rows = 1;
  a.row_spacing = 0;
  a.row_elevation = 0;
  QUODRA_PJ_TRY(read_u32(r.at(5), a.rows, "rows"));
  QUODRA_PJ_TRY(pj::read_real(r.at(6), a.row_spacing, "rowSpacing"));
  QUODRA_PJ_TRY(pj::read_real(r.at(7), a.row_elevation, "rowElevation"));
  return {};
}

// The kind: an object whose "type" member (anywhere in it) names the record, or an
// array whose first element is that name.
Status read_kind(const Json& v, doc::ArrayParams& p) {
  const Json* tag = nullptr;
  if (v.is_object()) {
    auto it = v.find("type");
    if (it != v.end()) tag = &*it;
  } else if (v.is_array()) {
    if (!v.empty()) tag = &v[0];
  } else {
    return std::unexpected(std::string("\"kind\" must be an object"));
  }
  if (!tag) return std::unexpected(std::string("\"kind\": missing field `type`"));
  const bool rect = tag->is_string() && tag->get_ref<const std::string&>() == "rect";
  const bool polar = tag->is_string() && tag->get_ref<const std::string&>() == "polar";
  if (!rect && !polar) return std::unexpected(std::string("\"kind\": unknown variant, expected one of `rect`, `polar`"));
  if (rect) {
    auto r = pj::Record::open(v, {"type", "cols", "rows", "colSpacing", "rowSpacing", "axisAngle", "rowElevation"}, "rect");
    if (!r) return std::unexpected(r.error());
    doc::RectArray a;
    QUODRA_PJ_TRY(read_rect(*r, a));
    p.kind = a;
  } else {
    auto r = pj::Record::open(v, {"type", "center", "items", "fill", "rotate", "rows", "rowSpacing", "rowElevation"},
                              "polar");
    if (!r) return std::unexpected(r.error());
    doc::PolarArray a;
    QUODRA_PJ_TRY(read_polar(*r, a));
    p.kind = a;
  }
  return {};
}

Status read_replaced(const Json& v, doc::ReplacedItem& out) {
  auto r = pj::Record::open(v, {"i", "j", "level", "block"}, "replaced item");
  if (!r) return std::unexpected(r.error());
  QUODRA_PJ_TRY(required(*r, 0, [&](const Json* x) { return read_u32(x, out.i, "i"); }));
  QUODRA_PJ_TRY(required(*r, 1, [&](const Json* x) { return read_u32(x, out.j, "j"); }));
  QUODRA_PJ_TRY(read_u32(r->at(2), out.level, "level"));
  return required(*r, 3, [&](const Json* x) { return pj::read_text(x, out.block, "block"); });
}

}  // namespace

std::expected<doc::ArrayParams, std::string> array_params_from_json(std::string_view text) {
  auto root = pj::parse_strict(text, kXdataPayloadTextCap);
  if (!root) return std::unexpected("array parameters: " + root.error());
  auto r = pj::Record::open(*root, {"source", "kind", "levels", "levelSpacing", "replaced"}, "array parameters");
  if (!r) return std::unexpected(r.error());
  doc::ArrayParams p;
  p.levels = 1;
  p.level_spacing = 0;
  Status s = required(*r, 0, [&](const Json* v) { return pj::read_text(v, p.source, "source"); });
  if (s) s = required(*r, 1, [&](const Json* v) { return read_kind(*v, p); });
  if (s) s = read_u32(r->at(2), p.levels, "levels");
  if (s) s = pj::read_real(r->at(3), p.level_spacing, "levelSpacing");
  if (s && r->at(4)) {
    const Json& list = *r->at(4);
    if (list.is_array() && list.size() > doc::kMaxArrayItems) return std::unexpected(std::string("too many replaced items"));
    s = pj::read_each(&list, "replaced", [&](const Json& e) -> Status {
      doc::ReplacedItem item;
      QUODRA_PJ_TRY(read_replaced(e, item));
      p.replaced.push_back(std::move(item));
      return {};
    });
  }
  if (!s) return std::unexpected(s.error());
  return p;
}

std::vector<std::string> array_params_pieces(std::string_view text) {
  constexpr std::size_t kMaxCost = 240;
  std::vector<std::string> out;
  std::string piece;
  std::size_t cost = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    // The length of the character from its lead byte; a stray byte stands alone.
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t len = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    len = std::min(len, text.size() - i);
    const std::size_t c = len == 1 ? 1 : len == 4 ? 14 : 7;
    if (cost + c > kMaxCost && !piece.empty()) {
      out.push_back(std::move(piece));
      piece.clear();
      cost = 0;
    }
    piece.append(text.substr(i, len));
    cost += c;
    i += len;
  }
  if (!piece.empty()) out.push_back(std::move(piece));
  return out;
}

}  // namespace quodra::io
