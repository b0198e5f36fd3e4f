// Readers of the structured `mtext` call's arguments that need more than a lookup: the
// justification word, bounded numbers, columns and the paragraph settings that become
// a \p code or a list in the contents.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/entity/text_kinds.h"
#include "engine/session/catalog.h"
#include "text/mtext_paragraph.h"

namespace quodra::engine {

/// TL 1 ... BR 9, trimmed and ignoring ASCII case.
std::optional<std::uint8_t> parse_attach_keyword(std::string_view word);
/// Absent: none; a finite JSON number of magnitude at most 1000; else "`key` must be a number".
std::expected<std::optional<double>, CommandError> optional_number_arg(const Json& args, std::string_view key);
/// The reals among the first `limit` elements of the array that are finite and above 0,
/// in array order; other elements are passed over.
std::vector<double> positive_numbers_of_array(const Json& array, std::size_t limit);
/// The `columns` argument; none for no columns.
std::expected<std::optional<doc::MTextColumns>, CommandError> mtext_columns_arg(const Json& args,
                                                                               double default_gutter,
                                                                               double width);
/// The contents (line feeds already written as \P) with the `list` or paragraph
/// arguments applied.
std::expected<std::string, CommandError> mtext_paragraph_args(const Json& args, const std::string& contents,
                                                              double text_height);
/// Stable, by ascending position in the total order of reals.
void sort_tab_stops(std::vector<text::TabStop>& stops);

}  // namespace quodra::engine
