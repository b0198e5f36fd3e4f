// What the page setup commands share: the refusal of a call's arguments.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "engine/state/command_error.h"

// The family's own helpers, apart so that their plain names meet no other family's.
namespace quodra::engine::pagesetup_detail {

inline CommandError bad(std::string_view command, std::string message) {
  return CommandError::invalid_params(std::string(command), std::move(message));
}

}  // namespace quodra::engine::pagesetup_detail
