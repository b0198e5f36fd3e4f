// What the attribute commands share: the failed step of a message.
#pragma once

#include <expected>
#include <string>
#include <utility>

#include "engine/session/command.h"

// The family's own helpers, apart so that their plain names meet no other family's.
namespace quodra::engine::attrib_detail {

inline StepResult fail(std::string text) { return std::unexpected(CommandError::message(std::move(text))); }

}  // namespace quodra::engine::attrib_detail
