// The WCMATCH pattern language, shared with the selection filters.
#pragma once

#include <cstdint>
#include <expected>
#include <string_view>

#include "engine/lisp/value.h"

namespace quodra::lisp {

/// Whether the text matches the pattern; spends from `steps` and fails with "wcmatch:
/// pattern too complex" when they run out or "*" nests deeper than 256.
std::expected<bool, LispError> lisp_wcmatch(std::string_view text, std::string_view pattern, std::uint64_t& steps);
/// The same with a budget of its own; running out counts as no match.
bool lisp_wcmatch_text(std::string_view text, std::string_view pattern);

}  // namespace quodra::lisp
