// Key names of synthetic key presses: the window shell's key codes by their names
// ("a", "7", "F2", "Enter", "Left" …) and a few aliases in any ASCII case ("esc",
// "return", "space" …).
#pragma once

#include <optional>
#include <string_view>

#include "ui/shell/raw_input.h"

namespace quodra::ui {

struct ControlKey {
  int key = 0;  ///< the window shell's key code
  KeyRole role = KeyRole::Other;
};

std::optional<ControlKey> key_from_control_name(std::string_view name);

}  // namespace quodra::ui
