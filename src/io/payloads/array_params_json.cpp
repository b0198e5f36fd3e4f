// Associative array parameters as JSON: the writer, the strict reader with the defaults
// of the optional members, and the cutting of the text into extended-data pieces.
#include "io/payloads/array_params_json.h"

#include <algorithm>
#include <array>
#include <limits>
#include <span>

#include <fmt/format.h>

#include "doc/json_text.h"
#include "doc/record_read.h"
#include "io/payloads/program_xdata.h"
#include "io/payloads/record_json.h"

namespace quodra::io {

using pj::Json;
using pj::Status;

namespace {

Json write_vec2_json(const geom::Vec2& p) {
  Json j = Json::object();
  j["x"] = p.x;
  j["y"] = p.y;
  return j;
}

}  // namespace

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
    kind["center"] = write_vec2_json(q.center);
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
  // Spacings, angles and the centre are reals whatever their value: a whole one keeps its
  // fraction part, and only the counts are written as integers.
  static constexpr std::string_view kRealKeys[] = {"colSpacing", "rowSpacing", "axisAngle", "rowElevation",
                                                   "levelSpacing", "fill", "x", "y"};
  return pj::compact(j, kRealKeys);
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

// The variants of the kind and their centre point are refused in the standard words of
// the program's JSON records ("invalid length 3, expected struct RectArray with 6
// elements", "invalid type: floating point `3.5`, expected u32"), so that a hand-edited
// block record says which value was wrong.
namespace rr = doc::record_read;

std::string found(const Json& v) {
  if (v.is_array()) return "sequence";
  if (v.is_object()) return "map";
  return doc::json_value_found(nlohmann::json(v));
}

Status wrong_type(const Json& v, std::string_view wanted) {
  return std::unexpected(fmt::format("invalid type: {}, expected {}", found(v), wanted));
}

Status f64(const Json& v, double& out) {
  if (!v.is_number()) return wrong_type(v, "f64");
  out = v.get<double>();
  return {};
}

Status u32(const Json& v, std::uint32_t& out) {
  if (!v.is_number_integer()) return wrong_type(v, "u32");
  const bool negative = !v.is_number_unsigned() && v.get<std::int64_t>() < 0;
  if (!negative && v.get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max()) {
    out = static_cast<std::uint32_t>(v.get<std::uint64_t>());
    return {};
  }
  return rr::invalid_value(found(v), "u32");
}

Status boolean(const Json& v, bool& out) {
  if (!v.is_boolean()) return wrong_type(v, "a boolean");
  out = v.get<bool>();
  return {};
}

// One struct: an object by key (other keys ignored; the parser has already refused a
// key given twice) or an array of its values in key order, read from element `first`
// on (past the tag). The first `required` keys must be given; `field(i, value)` reads
// the value of key i.
template <class Field>
Status read_struct(const Json& v, std::span<const std::string_view> keys, std::size_t required, std::string_view name,
                   std::size_t first, Field&& field) {
  if (v.is_object()) {
    std::array<bool, 8> seen{};
    for (auto it = v.begin(); it != v.end(); ++it)
      for (std::size_t i = 0; i < keys.size(); ++i)
        if (it.key() == keys[i]) {
          seen[i] = true;
          QUODRA_PJ_TRY(field(i, it.value()));
          break;
        }
    for (std::size_t i = 0; i < required; ++i)
      if (!seen[i]) return rr::missing_field(keys[i]);
    return {};
  }
  if (v.is_array()) {
    const std::size_t n = v.size() - std::min(first, v.size());
    for (std::size_t i = 0; i < n && i < keys.size(); ++i) QUODRA_PJ_TRY(field(i, v[first + i]));
    if (n < required) return rr::invalid_length(n, fmt::format("struct {} with {} elements", name, keys.size()));
    if (n > keys.size()) return rr::invalid_length(n, rr::kFewerElements);
    return {};
  }
  return wrong_type(v, fmt::format("struct {}", name));
}

constexpr std::array<std::string_view, 6> kRectKeys{"cols", "rows", "colSpacing", "rowSpacing", "axisAngle",
                                                    "rowElevation"};
constexpr std::array<std::string_view, 7> kPolarKeys{"center", "items", "fill", "rotate", "rows", "rowSpacing",
                                                     "rowElevation"};
constexpr std::array<std::string_view, 2> kVec2Keys{"x", "y"};

Status read_rect(const Json& v, std::size_t first, doc::RectArray& a) {
  a.axis_angle = 0;
  a.row_elevation = 0;
  return read_struct(v, kRectKeys, 4, "RectArray", first, [&](std::size_t i, const Json& x) -> Status {
    switch (i) {
      case 0: return u32(x, a.cols);
      case 1: return u32(x, a.rows);
      case 2: return f64(x, a.col_spacing);
      case 3: return f64(x, a.row_spacing);
      case 4: return f64(x, a.axis_angle);
      default: return f64(x, a.row_elevation);
    }
  });
}

Status read_polar(const Json& v, std::size_t first, doc::PolarArray& a) {
  a.rows = 1;
  a.row_spacing = 0;
  a.row_elevation = 0;
  return read_struct(v, kPolarKeys, 4, "PolarArray", first, [&](std::size_t i, const Json& x) -> Status {
    switch (i) {
      case 0:
        return read_struct(x, kVec2Keys, 2, "Vec2", 0, [&](std::size_t k, const Json& c) {
          return f64(c, k == 0 ? a.center.x : a.center.y);
        });
      case 1: return u32(x, a.items);
      case 2: return f64(x, a.fill);
      case 3: return boolean(x, a.rotate);
      case 4: return u32(x, a.rows);
      case 5: return f64(x, a.row_spacing);
      default: return f64(x, a.row_elevation);
    }
  });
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
  // An array's tag is its first element; the variant's values follow it.
  const std::size_t first = v.is_array() ? 1 : 0;
  if (rect) {
    doc::RectArray a;
    QUODRA_PJ_TRY(read_rect(v, first, a));
    p.kind = a;
  } else {
    doc::PolarArray a;
    QUODRA_PJ_TRY(read_polar(v, first, a));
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
