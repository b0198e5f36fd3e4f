// One command of a drop-down list: of the ribbon's lists, its rows of icon buttons and
// the application menu's right pane.
#pragma once

#include <cstdint>
#include <string_view>

namespace quodra::ui {

struct RibbonEntry {
  std::string_view id;     ///< a command id of the catalog or of the interface; empty for none
  std::string_view label;  ///< English, translated when shown
  std::uint16_t icon = 0;  ///< drawn by the command icon painter
};

}  // namespace quodra::ui
