// Which side of the main area a dock of columns sits on. Shared by the dock model and
// the style (which of the two lies on the left).
#pragma once

#include <cstdint>

namespace quodra::dock {

enum class ColumnSide : std::uint8_t { Start, End };

}  // namespace quodra::dock
