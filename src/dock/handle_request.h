// A request of assistive technology to a resize handle: a step up or down, or a value to
// set. Apart from the handles' geometry, so that the interface's record of its controls
// can carry requests without it.
#pragma once

#include <cstdint>
#include <optional>

namespace quodra::dock {

struct HandleRequest {
  enum class Kind : std::uint8_t { Increase, Decrease, SetValue } kind;
  std::optional<double> value;  ///< of a set-value request
};

}  // namespace quodra::dock
