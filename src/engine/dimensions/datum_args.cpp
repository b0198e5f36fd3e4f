// Datum references of structured tolerance calls.
#include "engine/dimensions/datum_args.h"

#include <nlohmann/json.hpp>

#include "base/ascii.h"

namespace quodra::engine {

doc::DatumRef parse_datum_text(std::string_view text) {
  text = base::trim_ascii(text);
  const std::string upper = base::ascii_to_upper(text);
  for (const char* ending : {"(M)", "(L)", "(S)"})
    if (std::string_view(upper).ends_with(ending)) {
      return doc::DatumRef{std::string(base::trim_ascii(text.substr(0, text.size() - 3))), std::string(1, ending[1])};
    }
  return doc::DatumRef{std::string(text), std::nullopt};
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
