// A group of controls inside a thin frame that spans the room left on the row.
#pragma once

#include <functional>

#include "ui/look/theme.h"

namespace quodra::ui {

/// Draws `body` inside a 1-point frame in `border` as wide as the room left, the content
/// `margin` points in from the frame on all four sides: controls that stretch to the
/// right edge stop short of the frame, and the frame ends `margin` below the last one.
void framed_group(float margin, Rgba border, const std::function<void()>& body);

}  // namespace quodra::ui
