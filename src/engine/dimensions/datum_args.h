// Reading one datum reference of a feature control frame from a structured call: a
// text such as "A(M)" or an object {letter, material}.
#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "doc/tolerance_text.h"

namespace quodra::engine {

/// The letter and, for a text ending in (M), (L) or (S) (any case), that material
/// condition; the text's case is kept. {letter, material} takes either member when it
/// is a text. None for any other value (null, booleans, numbers, arrays).
std::optional<doc::DatumRef> datum_from_json(const nlohmann::json& value);

/// The letter and material condition of a typed datum text, as datum_from_json reads it.
doc::DatumRef parse_datum_text(std::string_view text);

}  // namespace quodra::engine
