// What the plot style manager's files share: its command name and the refusal of its
// call's arguments.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "engine/state/command_error.h"

// The family's own helpers, apart so that their plain names meet no other family's.
namespace quodra::engine::plot_detail {

inline constexpr std::string_view kStylesManager = "stylesmanager";

inline CommandError styles_error(std::string message) {
  return CommandError::invalid_params(std::string(kStylesManager), std::move(message));
}

}  // namespace quodra::engine::plot_detail
