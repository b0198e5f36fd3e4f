// A vertical scroll area that fits inside a pop-up sizing itself to what it holds.
#pragma once

#include <functional>

namespace quodra::ui {

/// A vertical scroll area `id` as wide as the room left (or its rows, when wider) and up
/// to `max_height` high: the height its content took in the last frame, so a short body
/// is not padded out; a first frame starts at the most.
void scroll_area(const char* id, float max_height, const std::function<void()>& body);

}  // namespace quodra::ui
