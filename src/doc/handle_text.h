// Handle texts of structured-call arguments that may carry a sign.
#pragma once

#include <optional>
#include <string_view>

#include "doc/handle.h"

namespace quodra::doc {

/// As parse_hex_handle, also taking one leading '+' after the trimming ("+2F"), the form that
/// some structured calls accept in a handle argument.
std::optional<Handle> parse_hex_handle_plus(std::string_view text);

}  // namespace quodra::doc
