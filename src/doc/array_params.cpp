// Associative array parameters: validity and the saved JSON form.
#include "doc/array_params.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/json_parse.h"

namespace quodra::doc {

using nlohmann::ordered_json;

namespace {

bool counts_fit(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
  if (a == 0 || b == 0 || c == 0) return false;
  // Each factor is below 2^32, so a·b cannot overflow 64 bits; check before the third.
  std::uint64_t ab = a * b;
  if (ab > kMaxArrayItems) return false;
  return ab * c <= kMaxArrayItems;
}

bool all_finite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace

bool array_params_valid(const ArrayParams& p) {
  if (base::trim_ascii(p.source).empty()) return false;
  if (!std::isfinite(p.level_spacing)) return false;
  if (p.replaced.size() > kMaxArrayItems) return false;
  if (const auto* r = std::get_if<RectArray>(&p.kind))
    return counts_fit(r->cols, r->rows, p.levels) &&
           all_finite({r->col_spacing, r->row_spacing, r->axis_angle, r->row_elevation});
  const auto& q = std::get<PolarArray>(p.kind);
  return counts_fit(q.items, q.rows, p.levels) &&
         all_finite({q.center.x, q.center.y, q.fill, q.row_spacing, q.row_elevation});
}

const std::string& array_item_block(const ArrayParams& p, std::uint32_t i, std::uint32_t j, std::uint32_t level) {
  for (auto it = p.replaced.rbegin(); it != p.replaced.rend(); ++it)
    if (it->i == i && it->j == j && it->level == level) return it->block;
  return p.source;
}

std::string array_params_to_json(const ArrayParams& p) {
  ordered_json j;
  j["source"] = p.source;
  ordered_json kind;
  if (const auto* r = std::get_if<RectArray>(&p.kind)) {
    kind["type"] = "rect";
    kind["cols"] = r->cols;
    kind["rows"] = r->rows;
    kind["colSpacing"] = r->col_spacing;
    kind["rowSpacing"] = r->row_spacing;
    kind["axisAngle"] = r->axis_angle;
    kind["rowElevation"] = r->row_elevation;
  } else {
    const auto& q = std::get<PolarArray>(p.kind);
    kind["type"] = "polar";
    kind["center"] = {{"x", q.center.x}, {"y", q.center.y}};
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
  ordered_json replaced = ordered_json::array();
  for (const ReplacedItem& r : p.replaced)
    replaced.push_back({{"i", r.i}, {"j", r.j}, {"level", r.level}, {"block", r.block}});
  j["replaced"] = std::move(replaced);
  return j.dump();
}

namespace {

// Reads members with a message naming the first one that is missing or mistyped.
struct Reader {
  std::string error;

  const ordered_json* member(const ordered_json& obj, const char* key) {
    if (!error.empty()) return nullptr;
    auto it = obj.find(key);
    if (it == obj.end()) {
      error = std::string("missing field `") + key + "`";
      return nullptr;
    }
    return &*it;
  }
  double real(const ordered_json& obj, const char* key) {
    const ordered_json* v = member(obj, key);
    if (!v) return 0.0;
    if (!v->is_number()) {
      error = std::string("`") + key + "` must be a number";
      return 0.0;
    }
    return v->get<double>();
  }
  std::uint32_t u32(const ordered_json& obj, const char* key) {
    const ordered_json* v = member(obj, key);
    if (!v) return 0;
    if (!v->is_number_unsigned() || v->get<std::uint64_t>() > UINT32_MAX) {
      error = std::string("`") + key + "` must be an integer from 0 to 4294967295";
      return 0;
    }
    return v->get<std::uint32_t>();
  }
  std::string text(const ordered_json& obj, const char* key) {
    const ordered_json* v = member(obj, key);
    if (!v) return {};
    if (!v->is_string()) {
      error = std::string("`") + key + "` must be a text";
      return {};
    }
    return v->get<std::string>();
  }
  bool flag(const ordered_json& obj, const char* key) {
    const ordered_json* v = member(obj, key);
    if (!v) return false;
    if (!v->is_boolean()) {
      error = std::string("`") + key + "` must be true or false";
      return false;
    }
    return v->get<bool>();
  }
};

}  // namespace

std::expected<ArrayParams, std::string> array_params_from_json(std::string_view text) {
  auto parsed = base::parse_json(text);
  if (!parsed) return std::unexpected("array parameters: " + parsed.error());
  const ordered_json& j = *parsed;
  if (!j.is_object()) return std::unexpected("array parameters must be a JSON object");
  Reader r;
  ArrayParams p;
  p.source = r.text(j, "source");
  const ordered_json* kind = r.member(j, "kind");
  if (kind && !kind->is_object()) r.error = "`kind` must be an object";
  if (r.error.empty()) {
    std::string type = r.text(*kind, "type");
    if (type == "rect") {
      RectArray a;
      a.cols = r.u32(*kind, "cols");
      a.rows = r.u32(*kind, "rows");
      a.col_spacing = r.real(*kind, "colSpacing");
      a.row_spacing = r.real(*kind, "rowSpacing");
      a.axis_angle = r.real(*kind, "axisAngle");
      a.row_elevation = r.real(*kind, "rowElevation");
      p.kind = a;
    } else if (type == "polar") {
      PolarArray a;
      const ordered_json* c = r.member(*kind, "center");
      if (c && !c->is_object()) r.error = "`center` must be an object";
      if (r.error.empty()) a.center = {r.real(*c, "x"), r.real(*c, "y")};
      a.items = r.u32(*kind, "items");
      a.fill = r.real(*kind, "fill");
      a.rotate = r.flag(*kind, "rotate");
      a.rows = r.u32(*kind, "rows");
      a.row_spacing = r.real(*kind, "rowSpacing");
      a.row_elevation = r.real(*kind, "rowElevation");
      p.kind = a;
    } else if (r.error.empty()) {
      r.error = "unknown array type `" + type + "`";
    }
  }
  p.levels = r.u32(j, "levels");
  p.level_spacing = r.real(j, "levelSpacing");
  const ordered_json* rep = r.member(j, "replaced");
  if (rep && !rep->is_array()) r.error = "`replaced` must be an array";
  if (r.error.empty()) {
    if (rep->size() > kMaxArrayItems) return std::unexpected("too many replaced items");
    p.replaced.reserve(rep->size());
    for (const ordered_json& item : *rep) {
      if (!item.is_object()) {
        r.error = "a replaced item must be an object";
        break;
      }
      ReplacedItem ri;
      ri.i = r.u32(item, "i");
      ri.j = r.u32(item, "j");
      ri.level = r.u32(item, "level");
      ri.block = r.text(item, "block");
      p.replaced.push_back(std::move(ri));
    }
  }
  if (!r.error.empty()) return std::unexpected(r.error);
  return p;
}

}  // namespace quodra::doc
