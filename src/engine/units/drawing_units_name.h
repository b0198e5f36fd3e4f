// The names of the drawing-unit codes of INSUNITS, for notes that tell the user which
// units a drawing is in.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace quodra::engine {

/// "inches", "millimetres", "US survey feet" … for the codes 0 to 24; none for others.
std::optional<std::string_view> drawing_units_name(std::int64_t code);

}  // namespace quodra::engine
