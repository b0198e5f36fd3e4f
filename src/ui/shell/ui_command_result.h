// What the interface answers for a command id it may handle itself.
#pragma once

#include <string>

#include "base/json_value.h"

namespace quodra::ui {

/// Not one of its commands, done (with the value that goes back to a structured call,
/// often null), or an error text.
struct UiCommandResult {
  enum class Kind { NotHandled, Done, Failed } kind = Kind::NotHandled;
  std::string error;
  base::JsonValue value;
};

}  // namespace quodra::ui
