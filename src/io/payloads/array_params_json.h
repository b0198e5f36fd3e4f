// The JSON text of an associative array's parameters, kept in the extended data of its
// block's record.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "doc/array_params.h"

namespace quodra::io {

/// Compact JSON, members in declared order; "replaced" only when an item is replaced,
/// reals that are not finite as null.
std::string array_params_to_json(const doc::ArrayParams& p);

/// Reads the text strictly: one value, no repeated key, unknown keys skipped, records
/// as objects or as arrays of their values; optional members take their defaults. Any
/// fault fails the whole text.
std::expected<doc::ArrayParams, std::string> array_params_from_json(std::string_view text);

/// The text cut into pieces for 1000 groups by what each costs once written: 1 for an
/// ASCII character, 7 below U+10000 and 14 above (its \U+ escapes in a file of a code
/// page), at most 240 a piece, never inside a character.
std::vector<std::string> array_params_pieces(std::string_view text);

}  // namespace quodra::io
