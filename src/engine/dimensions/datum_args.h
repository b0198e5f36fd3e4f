// Reading the cells of a feature control frame from typed answers and structured calls:
// datum references ("A(M)" or {letter, material}) and tolerance values ("%%c0.1(M)",
// 0.05 or {value, diameter, material}).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/tolerance_text.h"

namespace quodra::engine {

struct Session;

/// The letter and, for a text ending in (M), (L) or (S) (any case), that material
/// condition; the text's case is kept. {letter, material} takes either member when it
/// is a text. None for any other value (null, booleans, numbers, arrays).
std::optional<doc::Datum> datum_from_json(const nlohmann::json& value);

/// The letter and material condition of a typed datum text, as datum_from_json reads it.
doc::Datum parse_datum_text(std::string_view text);

/// A typed tolerance value: trimmed; a leading "%%c", "%%C", "Ø", "ø", "⌀", "dia " or
/// "DIA " sets the diameter; an ending (M), (L) or (S) (any case) the material condition.
/// Anything else is kept as typed.
doc::ToleranceValue parse_tolerance_text(std::string_view text);
/// A tolerance value of a structured call: a number (in its JSON form), a text (as
/// typed), or {value, diameter?, material?} (`modifier` is read when `material` is
/// absent). None for null, booleans, arrays and a missing value.
std::optional<doc::ToleranceValue> parse_tolerance_json(const nlohmann::json* value);

/// One frame line of the answers, with no zone height, projected zone or datum
/// identifier.
doc::FrameSpec tolerance_frame_spec(std::optional<doc::GdtSymbol> symbol, std::optional<doc::ToleranceValue> tol1,
                                    std::optional<doc::ToleranceValue> tol2, std::vector<doc::Datum> datums);

/// The drawing's DIMSTYLE as stored (letter case kept); "Standard" when it is unset or
/// not text, or without a drawing.
std::string current_dimstyle_name(const Session& session);

}  // namespace quodra::engine
