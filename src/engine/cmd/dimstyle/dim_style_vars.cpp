// The dimension variables of a style in their fixed listing order.
#include "engine/cmd/dimstyle/dim_style_vars.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/json_text.h"
#include "doc/color_names.h"
#include "doc/dim_style.h"
#include "engine/forms/json_helpers.h"
#include "engine/properties/dim_style_fields.h"
#include "engine/session/session.h"

namespace quodra::engine {

using nlohmann::json;

std::string dim_var_columns(std::string_view variable, std::string_view value, std::string_view rest) {
  return fmt::format("{:<10} {:<20} {}", variable, value, rest);
}

std::map<std::string, base::JsonValue> dim_style_vars(const doc::DimStyle& style) {
  const json form = doc::dim_style_to_value(style);
  std::map<std::string, base::JsonValue> out;
  for (const doc::DimVariable& v : doc::DIM_STYLE_VARS)
    if (auto it = form.find(std::string(v.field)); it != form.end()) out.emplace(std::string(v.variable), *it);
  return out;
}

json dim_style_vars_json(const doc::DimStyle& style) {
  return std::move(string_map_to_json_object(dim_style_vars(style)).get());
}

std::vector<DimVarDifference> dim_style_var_differences(const doc::DimStyle& first, const doc::DimStyle& second) {
  const auto a = dim_style_vars(first), b = dim_style_vars(second);
  std::vector<DimVarDifference> out;
  for (const doc::DimVariable& v : doc::DIM_STYLE_VARS) {
    const std::string key(v.variable);
    const auto x = a.find(key), y = b.find(key);
    if (x == a.end() || y == b.end()) continue;
    if (!base::json_strict_equal(x->second.get(), y->second.get())) out.push_back({key, x->second, y->second});
  }
  return out;
}

std::string dim_style_value_text(const json& value) {
  if (value.is_boolean()) return value.get<bool>() ? "On" : "Off";
  if (value.is_string()) {
    const std::string& t = value.get_ref<const std::string&>();
    return t.empty() ? "\"\"" : t;
  }
  if (value.is_object())
    if (auto c = doc::color_from_value(value)) return doc::color_display_name(*c);
  if (value.is_number_float()) return base::json_real_text(value.get<double>());
  return value.dump();
}

std::vector<std::string> dim_style_var_lines(const doc::DimStyle& style) {
  std::vector<std::string> lines{"Dimension style: " + style.name};
  const auto vars = dim_style_vars(style);
  for (const doc::DimVariable& v : doc::DIM_STYLE_VARS) {
    const auto it = vars.find(std::string(v.variable));
    if (it == vars.end()) continue;
    const DimStyleField* f = dim_style_field_by_key(v.field);
    const std::string_view label = f ? f->label : v.field;
    lines.push_back(dim_var_columns(v.variable, dim_style_value_text(it->second.get()), label));
  }
  return lines;
}

void list_dim_style_vars(Session& session, const doc::DimStyle& style) {
  for (const std::string& line : dim_style_var_lines(style)) session_echo(session, line);
}

}  // namespace quodra::engine
