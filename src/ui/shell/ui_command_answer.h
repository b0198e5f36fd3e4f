// What the interface answers for a command id it may handle itself.
#pragma once

#include <string>

namespace quodra::ui {

/// Not one of its commands, done, or an error text.
struct UiCommandAnswer {
  enum class Kind { NotUi, Done, Error } kind = Kind::NotUi;
  std::string error;
};

}  // namespace quodra::ui
