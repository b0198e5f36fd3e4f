/*
 * Turns panels into their JSON words and back. Both accepted JSON forms, the plain string and the
 * one-member object, end in the same word lookup, and a failure is returned as a message for the
 * caller to report. Writing yields the string form, which the reader accepts again.
 */
#include "dock/panel.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include "dock/json_fields.h"

namespace quodra::dock {

std::expected<Panel, std::string> panel_from_word(std::string_view word) {
  // The index found in one table is used in the other, so PANEL_WORDS and ALL_PANELS must keep the
  // same order.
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
    // Must come before begin() is read, since an empty object has no first member.
    if (v.size() != 1) return std::unexpected(std::string("invalid value: map, expected map with a single key"));
    const auto it = v.begin();
    const bool unit = it.value().is_null() || (empty_object_as_null && it.value().is_object() && it.value().empty());
    // The value is judged before the key: {"nope": 1} reports the value's type, not an unknown
    // word.
    if (!unit) return std::unexpected(json_fields::invalid_type(it.value(), "unit"));
    return panel_from_word(it.key());
  }
  // A panel names a null as null, where the layout's other readers say "unit value".
  if (v.is_null()) return std::unexpected(std::string("invalid type: null, expected string or map"));
  return std::unexpected(json_fields::invalid_type(v, "string or map"));
}

nlohmann::json panel_to_json(Panel p) { return std::string(panel_word(p)); }

}  // namespace quodra::dock
