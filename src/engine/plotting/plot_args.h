// Argument readers and error texts that the plotter, plot style and page setup
// commands share, so that their users see one wording for one fault.
#pragma once

#include <algorithm>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/state/command_error.h"

namespace quodra::engine {

/// "`{configuration}` has no paper `{paper}`".
CommandError paper_not_found_error(std::string_view command, std::string_view configuration, std::string_view paper);
/// "{path}: {problem}" for a file that could not be read or written.
CommandError file_error(std::string_view command, std::string_view path, std::string_view problem);
/// "`{key}` must be 0 (automatic) to {largest}".
CommandError bad_lineweight_error(std::string_view command, std::string_view key, double largest);
/// "`{name}` is a named table already".
CommandError table_exists_error(std::string_view command, std::string_view name);

/// A text argument that may also be cleared: null, a blank text or exactly "object"
/// (ASCII case ignored) give none.
struct OptionalText {
  enum class Kind : std::uint8_t { Absent, None, Text };
  Kind kind = Kind::Absent;
  std::string text;  // for Kind::Text: trimmed, at most 255 characters
  friend bool operator==(const OptionalText&, const OptionalText&) = default;
};
/// Absent without the key (or without an object); any value other than null or a text
/// fails with "`{key}` must be a string or null".
std::expected<OptionalText, CommandError> read_text_or_null(std::string_view command, const nlohmann::json& args,
                                                            std::string_view key);

/// True when a record is named exactly (byte for byte) so.
template <typename Record>
bool list_has_name(const std::vector<Record>& records, std::string_view name) {
  return std::any_of(records.begin(), records.end(), [&](const Record& r) { return r.name == name; });
}

/// A named plot style table file: the name ends with ".stb", ASCII case ignored.
bool is_named_plot_style_file(std::string_view file_name);

}  // namespace quodra::engine
