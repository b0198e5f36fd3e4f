// Datum references of structured tolerance calls.
#include "engine/dimensions/datum_args.h"

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/json_text.h"
#include "base/utf8.h"

namespace quodra::engine {

namespace {

// The text before an ending (M), (L) or (S) (any case) and that condition's letter; the
// whole text and none without one.
std::pair<std::string, std::optional<std::string>> split_material_condition(std::string_view text) {
  const std::string upper = base::ascii_to_upper(text);
  for (const char* ending : {"(M)", "(L)", "(S)"})
    if (std::string_view(upper).ends_with(ending))
      return {std::string(base::trim_ascii(text.substr(0, text.size() - 3))), std::string(1, ending[1])};
  return {std::string(text), std::nullopt};
}

// A number as JSON writes it: integers in decimal digits, reals in their shortest form.
std::string number_text(const nlohmann::json& v) {
  if (v.is_number_float()) return base::json_real_text(v.get<double>());
  return v.dump();
}

}  // namespace

doc::DatumRef parse_datum_text(std::string_view text) {
  auto [letter, material] = split_material_condition(base::trim_ascii(text));
  return doc::DatumRef{std::move(letter), std::move(material)};
}

doc::ToleranceValue parse_tolerance_value_text(std::string_view text) {
  doc::ToleranceValue out;
  text = base::trim_unicode(text);
  for (std::string_view prefix : {"%%c", "%%C", "\u00D8", "\u00F8", "\u2300", "dia ", "DIA "})
    if (text.starts_with(prefix)) {
      text = base::trim_unicode(text.substr(prefix.size()));
      out.diameter = true;
      break;
    }
  auto [value, material] = split_material_condition(text);
  out.value = std::move(value);
  out.modifier = std::move(material);
  return out;
}

std::optional<doc::ToleranceValue> tolerance_value_from_json(const nlohmann::json* value) {
  if (!value) return std::nullopt;
  const nlohmann::json& v = *value;
  if (v.is_number()) return doc::ToleranceValue{number_text(v), std::nullopt, false};
  if (v.is_string()) return parse_tolerance_value_text(v.get_ref<const std::string&>());
  if (!v.is_object()) return std::nullopt;
  doc::ToleranceValue out;
  if (auto it = v.find("value"); it != v.end()) {
    if (it->is_number()) out.value = number_text(*it);
    if (it->is_string()) out.value = it->get<std::string>();
  }
  if (auto it = v.find("diameter"); it != v.end() && it->is_boolean()) out.diameter = it->get<bool>();
  auto material = v.find("material");
  if (material == v.end()) material = v.find("modifier");
  if (material != v.end() && material->is_string()) out.modifier = material->get<std::string>();
  return out;
}

std::optional<doc::DatumRef> datum_from_json(const nlohmann::json& value) {
  if (value.is_string()) return parse_datum_text(value.get_ref<const std::string&>());
  if (!value.is_object()) return std::nullopt;
  doc::DatumRef d;
  if (auto it = value.find("letter"); it != value.end() && it->is_string()) d.value = it->get<std::string>();
  if (auto it = value.find("material"); it != value.end() && it->is_string()) d.modifier = it->get<std::string>();
  return d;
}

}  // namespace quodra::engine
