// Reading the cells of a feature control frame from typed answers and structured calls:
// datum references ("A(M)" or {letter, material}) and tolerance values ("%%c0.1(M)",
// 0.05 or {value, diameter, material}).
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

/// A typed tolerance value: trimmed; a leading "%%c", "%%C", "Ø", "ø", "⌀", "dia " or
/// "DIA " sets the diameter; an ending (M), (L) or (S) (any case) the material condition.
/// Anything else is kept as typed.
doc::ToleranceValue parse_tolerance_value_text(std::string_view text);
/// A tolerance value of a structured call: a number (in its JSON form), a text (as
/// typed), or {value, diameter?, material?} (`modifier` is read when `material` is
/// absent). None for null, booleans, arrays and a missing value.
std::optional<doc::ToleranceValue> tolerance_value_from_json(const nlohmann::json* value);

}  // namespace quodra::engine
