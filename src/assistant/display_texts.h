// The texts people see for a tool call: a one-line label while it starts, and a summary
// and a longer detail once it has finished. The model never sees them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "assistant/texts.h"

namespace quodra::assistant {

/// The first 320 characters on one line, white space folded, at most 80 characters.
std::string one_line(std::string_view text);
/// The text, or a prefix and "…" within `max_bytes`, never splitting a character.
std::string cut_with_ellipsis(std::string_view text, std::size_t max_bytes);
std::string call_label(std::string_view name, const Json& input);
/// What a call that runs code runs: a routine's LISP (when it brings its own) or a
/// script's lines; none for other calls.
std::optional<std::string> call_code(std::string_view name, const Json& input);
std::string result_text(const Json& content);
std::string call_summary(const Json& content);
std::string call_detail(std::string_view name, const Json& input, const Json& content);

}  // namespace quodra::assistant
