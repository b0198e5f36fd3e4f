// The options of BREAKLINE, which the editing session keeps from one run to the next.
#pragma once

#include <string>

namespace quodra::engine {

/// The symbol block (empty: the built-in zigzag), its size factor and the extension past
/// both ends; a new editing session starts with the built-in symbol, size 1 and no extension.
struct BreaklineSettings {
  std::string block;
  double size = 1.0;
  double extension = 0.0;
};

}  // namespace quodra::engine
