// Files dropped onto one of the program's floating panel windows, with where they landed.
// Each such window runs a toolkit context of its own, whose frames and points are not the
// main window's: a panel that takes drops (the assistant's chat takes pictures) compares
// the place it showed itself at with the drop's in that context.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dock/screen_rect.h"

namespace quodra::ui {

struct DropSite {
  const void* toolkit = nullptr;  ///< the toolkit context of the window dropped onto
  std::uint64_t frame = 0;        ///< that context's frame at the drop
  std::optional<dock::ScreenPoint> pointer;  ///< in that window's points; none when unknown
};

struct WindowDrop {
  std::vector<std::string> files;  ///< in the order dropped
  DropSite site;
};

}  // namespace quodra::ui
