// The keys of a property change that only attribute definitions take (tag, prompt,
// default value, text settings and the six modes), read and checked once before
// anything changes.
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "doc/entity/text_kinds.h"
#include "doc/text_style.h"
#include "engine/state/command_error.h"

namespace quodra::engine {

/// Every field absent keeps the definition's current value.
struct AttDefArgs {
  std::optional<double> height;
  std::optional<double> rotation;  // radians in [0, 2π)
  std::optional<double> width_factor;
  std::optional<double> oblique;  // radians
  std::optional<std::string> tag;
  std::optional<std::string> prompt;
  std::optional<std::string> value;
  std::optional<std::string> style;  // as the drawing spells it
  std::optional<std::pair<doc::TextHAlign, doc::TextVAlign>> justification;
  std::optional<bool> invisible, constant, verify, preset, lock_position, multiple_lines;
};

/// The tag without white space at its ends; refused when that leaves nothing, holds
/// white space or has more than 255 characters.
std::expected<std::string, CommandError> validate_attribute_tag(std::string_view tag);

/// Keys of the wrong JSON type count as absent; out-of-range values are refused with
/// the invalid-parameters error of `command`.
std::expected<AttDefArgs, CommandError> parse_attdef_args(std::span<const doc::TextStyle> styles,
                                                          const nlohmann::json& args,
                                                          std::string_view command = "properties.set");

}  // namespace quodra::engine
