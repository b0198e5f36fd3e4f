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

// Reads a style's dimension variables by walking the DIM_STYLE_VARS table over the style's JSON
// form, and builds the comparison and the listing on the resulting map. The map sorts its keys by
// name, so whatever needs the listing order walks the table again and looks up each variable. The
// listing turns a value into text, sets it in columns and echoes it line by line. The style itself
// is only read.
std::string dim_var_columns(std::string_view variable, std::string_view value, std::string_view rest) {
  return fmt::format("{:<10} {:<20} {}", variable, value, rest);
}

std::map<std::string, base::JsonValue> dim_style_vars(const doc::DimStyle& style) {
  const json form = doc::dim_style_to_value(style);
  std::map<std::string, base::JsonValue> out;
  // The table ties each variable to a field name. A field that the form lacks is left out of the
  // map, so later steps must allow for a missing key.
  for (const doc::DimVariable& v : doc::DIM_STYLE_VARS)
    if (auto it = form.find(std::string(v.field)); it != form.end()) out.emplace(std::string(v.variable), *it);
  return out;
}

json dim_style_vars_json(const doc::DimStyle& style) {
  return std::move(string_map_to_json_object(dim_style_vars(style)).get());
}

std::optional<DimVarDifference> changed_setting(const std::string& key,
                                                const std::map<std::string, base::JsonValue>& first,
                                                const std::map<std::string, base::JsonValue>& second) {
  const auto x = first.find(key), y = second.find(key);
  if (x == first.end() || y == second.end() || base::json_strict_equal(x->second.get(), y->second.get()))
    return std::nullopt;
  return DimVarDifference{key, x->second, y->second};
}

std::vector<DimVarDifference> dim_style_var_differences(const doc::DimStyle& first, const doc::DimStyle& second) {
  // Both maps are built once, before the loop, since each one needs the whole style converted to
  // JSON.
  const auto a = dim_style_vars(first), b = dim_style_vars(second);
  std::vector<DimVarDifference> out;
  for (const doc::DimVariable& v : doc::DIM_STYLE_VARS)
    if (auto d = changed_setting(std::string(v.variable), a, b)) out.push_back(std::move(*d));
  return out;
}

// The order of the tests matters: whatever no branch claims, such as an integer, null or an object
// that is no colour, falls through to the compact JSON text at the end.
std::string dim_style_value_text(const json& value) {
  if (value.is_boolean()) return value.get<bool>() ? "On" : "Off";
  if (value.is_string()) {
    const std::string& t = value.get_ref<const std::string&>();
    // An empty text is shown as two quotes, so that its column does not look as if the value were
    // missing.
    return t.empty() ? "\"\"" : t;
  }
  if (value.is_object())
    if (auto c = doc::color_from_value(value)) return doc::color_display_name(*c);
  if (value.is_number_float()) return base::json_real_text(value.get<double>());
  return value.dump();
}

std::optional<std::string> dim_variable_row(const doc::DimVariable& v,
                                            const std::map<std::string, base::JsonValue>& values) {
  // Looks up by variable name, while the label below is found by field name; the table entry holds
  // both.
  const auto it = values.find(std::string(v.variable));
  if (it == values.end()) return std::nullopt;
  const DimStyleField* f = dim_style_field_by_key(v.field);
  const std::string_view label = f ? f->label : v.field;
  return dim_var_columns(v.variable, dim_style_value_text(it->second.get()), label);
}

std::vector<std::string> dim_style_var_lines(const doc::DimStyle& style) {
  std::vector<std::string> lines{"Dimension style: " + style.name};
  const auto vars = dim_style_vars(style);
  for (const doc::DimVariable& v : doc::DIM_STYLE_VARS)
    if (auto row = dim_variable_row(v, vars)) lines.push_back(std::move(*row));
  return lines;
}

void list_dim_style_vars(Session& session, const doc::DimStyle& style) {
  for (const std::string& line : dim_style_var_lines(style)) session_echo(session, line);
}

}  // namespace quodra::engine
