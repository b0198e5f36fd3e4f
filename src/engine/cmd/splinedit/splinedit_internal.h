// What the SPLINEDIT command and calls share: the error of a message.
#pragma once

#include <string>
#include <string_view>

#include "engine/state/command_error.h"

// The family's own helpers, apart so that their plain names meet no other family's.
namespace quodra::engine::splinedit_detail {

inline CommandError fail(std::string_view text) { return CommandError::message(std::string(text)); }

}  // namespace quodra::engine::splinedit_detail
