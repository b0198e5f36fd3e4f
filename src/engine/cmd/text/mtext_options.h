// The option steps of MTEXT at its opposite-corner prompt: height, justification, line
// spacing, rotation, style, width and columns, each a prompt and an input step.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "engine/cmd/text/mtext_call.h"
#include "engine/session/command.h"

namespace quodra::engine {

/// The step after which the opposite corner is asked again.
inline constexpr std::uint8_t kMTextCornerStep = 12;

/// "Height" 0, "Justify" 1, "Line spacing" 2, "Rotation" 4, "Style" 5, "Width" 6,
/// "Columns" 7; none for any other text.
std::optional<std::uint8_t> mtext_option_keyword(std::string_view keyword);
Prompt mtext_option_prompt(std::uint8_t step, const MTextSettings& settings, geom::Vec2 first);
/// The next step (12: the corner prompt again), or the step's message; the settings
/// change only with a step that succeeds.
std::expected<std::uint8_t, CommandError> mtext_option_input(std::uint8_t step, Session& session,
                                                             const CommandInput& input, MTextSettings& settings,
                                                             geom::Vec2 first);
/// Four decimals, trailing zeros and then a trailing point removed.
std::string format_trimmed_number(double value);

}  // namespace quodra::engine
