// What the multileader commands share: the typed text and the Enter of an input.
#pragma once

#include <string>
#include <variant>

#include "engine/session/command.h"

// The family's own helpers, apart so that their plain names meet no other family's.
namespace quodra::engine::mleader_detail {

inline const std::string* typed_text(const CommandInput& input) {
  const auto* t = std::get_if<CommandInput::Text>(&input.v);
  return t ? &t->text : nullptr;
}

inline bool is_enter(const CommandInput& input) { return std::holds_alternative<CommandInput::Enter>(input.v); }

}  // namespace quodra::engine::mleader_detail
