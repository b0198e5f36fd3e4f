// What the text commands share: the failures of a message and of an MTEXT argument.
#pragma once

#include <expected>
#include <string>
#include <utility>

#include "engine/args/call_args.h"
#include "engine/state/command_error.h"

// The family's own helpers, apart so that their plain names meet no other family's.
namespace quodra::engine::text_detail {

inline std::unexpected<CommandError> fail(std::string text) {
  return std::unexpected(CommandError::message(std::move(text)));
}

inline std::unexpected<CommandError> mtext_invalid(std::string message) {
  return std::unexpected(invalid_params("mtext", std::move(message)));
}

}  // namespace quodra::engine::text_detail
