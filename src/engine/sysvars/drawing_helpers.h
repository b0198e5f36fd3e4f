// Small reads of the current drawing that several system variables share: its plot
// style mode, its current colour text and its annotation scale.
#pragma once

#include <optional>
#include <string>

#include "doc/drawing.h"

namespace quodra::engine {

enum class PlotStyleMode : std::uint8_t { Named, ColorDependent, Undecided };
/// PSTYLEMODE 0 named, 1 colour-dependent; otherwise the page setups' tables (one named
/// table outweighs any colour-dependent ones); otherwise named when CPLOTSTYLE, a layer,
/// an object or a viewport's layer override names a named style.
PlotStyleMode plot_style_mode(const doc::Drawing& drawing);

/// "RGB:r,g,b", "BYBLOCK", the colour number, or "BYLAYER".
std::string current_color_text(const doc::Drawing& drawing);

/// The scale named by CANNOSCALE (default 1:1) when its units are positive and finite.
doc::AnnoScale current_anno_scale(const doc::Drawing& drawing);

}  // namespace quodra::engine
