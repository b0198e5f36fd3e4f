// What the wipeout and scale bar commands share: the failed step of a message.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "engine/session/command.h"

// The family's own helpers, apart so that their plain names meet no other family's.
namespace quodra::engine::wipeout_detail {

inline StepResult fail(std::string_view text) { return std::unexpected(CommandError::message(std::string(text))); }

}  // namespace quodra::engine::wipeout_detail
