// The built-in sample drawing "Bracket": a dimensioned mounting bracket in inches,
// built in code.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "doc/drawing.h"

namespace quodra::engine {

/// The whole drawing: imperial header, CENTER and HIDDEN among the linetypes, seven
/// layers, 46 model-space entities on consecutive handles. Never fails.
doc::Drawing build_bracket_sample();

/// The default properties of a new entity on that layer.
doc::Common common_on_layer(std::string_view layer);
/// A layer with layer "0"'s defaults but its name, colour, linetype and lineweight
/// (hundredths of a millimetre).
doc::Layer sample_layer(std::string_view name, std::uint8_t aci, std::string_view linetype, std::uint16_t mm100);

}  // namespace quodra::engine
