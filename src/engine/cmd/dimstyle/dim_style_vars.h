// The dimension variables of a style (DIMSCALE, DIMASZ ...): as a map, the ones two
// styles differ in, and the command-line listing, all in the variables' fixed order.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/json_value.h"
#include "doc/dim_style.h"

namespace quodra::engine {

struct Session;

/// Variable name → the style's value in its structured form (non-finite reals null),
/// keys in byte order; `name` and `annotative` have no variable and never appear.
std::map<std::string, base::JsonValue> dim_style_vars(const doc::DimStyle& style);
/// The same map as a JSON object.
nlohmann::json dim_style_vars_json(const doc::DimStyle& style);

struct DimVarDifference {
  std::string variable;
  base::JsonValue first, second;
};
/// (key, old value, new value) when both maps hold the key and its values differ (same
/// kind and value; a null never equals a number, 1 never equals 1.0); none otherwise.
std::optional<DimVarDifference> changed_setting(const std::string& key,
                                                const std::map<std::string, base::JsonValue>& first,
                                                const std::map<std::string, base::JsonValue>& second);
/// The variables whose values differ (same kind and value; a null never equals a
/// number), in listing order.
std::vector<DimVarDifference> dim_style_var_differences(const doc::DimStyle& first, const doc::DimStyle& second);

/// One value as the listing shows it: On/Off, a text ("" when empty), a colour's
/// name, else the compact JSON text ("0.18", "4", "null").
std::string dim_style_value_text(const nlohmann::json& value);

/// The variable in 10 columns, the value in 20 (longer texts are not cut), the rest.
std::string dim_var_columns(std::string_view variable, std::string_view value, std::string_view rest);
/// The listing line of one variable from a map of values by variable name: the name in
/// 10 columns, the value in 20, then the palette label (the field name where there is
/// none); none when the map lacks the variable.
std::optional<std::string> dim_variable_row(const doc::DimVariable& v,
                                            const std::map<std::string, base::JsonValue>& values);
/// "Dimension style: NAME" and one line per variable: the name in 10 columns, the
/// value in 20, then the palette label (the field name where there is none).
std::vector<std::string> dim_style_var_lines(const doc::DimStyle& style);
/// Echoes those lines on the command line.
void list_dim_style_vars(Session& session, const doc::DimStyle& style);

}  // namespace quodra::engine
