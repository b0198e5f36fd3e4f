#include "dock/panel.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

namespace quodra::dock {
namespace {

// How a refused JSON value is named in a reading error.
std::string refused_text(const nlohmann::json& v) {
  switch (v.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return fmt::format("boolean `{}`", v.get<bool>());
    case nlohmann::json::value_t::number_integer: return fmt::format("integer `{}`", v.get<std::int64_t>());
    case nlohmann::json::value_t::number_unsigned: return fmt::format("integer `{}`", v.get<std::uint64_t>());
    case nlohmann::json::value_t::number_float: return fmt::format("floating point `{}`", v.get<double>());
    case nlohmann::json::value_t::string: return fmt::format("string \"{}\"", v.get_ref<const std::string&>());
    case nlohmann::json::value_t::array: return "sequence";
    default: return "map";
  }
}

}  // namespace

std::expected<Panel, std::string> panel_from_word(std::string_view word) {
  for (std::size_t i = 0; i < PANEL_COUNT; ++i)
    if (PANEL_WORDS[i] == word) return ALL_PANELS[i];
  return std::unexpected(fmt::format(
      "unknown variant `{}`, expected one of `canvas`, `toolSets`, `razivOduz`, `layers`, `properties`, "
      "`externalReferences`, `assistant`",
      word));
}

std::expected<Panel, std::string> panel_from_json(const nlohmann::json& v, bool empty_object_as_null) {
  if (v.is_string()) return panel_from_word(v.get_ref<const std::string&>());
  if (v.is_object()) {
    if (v.size() != 1) return std::unexpected(std::string("invalid value: map, expected map with a single key"));
    const auto it = v.begin();
    const bool unit = it.value().is_null() || (empty_object_as_null && it.value().is_object() && it.value().empty());
    if (!unit) return std::unexpected(fmt::format("invalid type: {}, expected unit", refused_text(it.value())));
    return panel_from_word(it.key());
  }
  return std::unexpected(fmt::format("invalid type: {}, expected string or map", refused_text(v)));
}

nlohmann::json panel_to_json(Panel p) { return std::string(panel_word(p)); }

}  // namespace quodra::dock
