// Small reads of the current drawing that several system variables share: its plot
// style mode, its current colour text and its annotation scale.
#pragma once

#include <optional>
#include <string>

#include "doc/drawing.h"
#include "doc/plot_style_mode.h"

namespace quodra::engine {

using PlotStyleMode = doc::PlotStyleMode;
using doc::plot_style_mode;

/// "RGB:r,g,b", "BYBLOCK", the colour number, or "BYLAYER".
std::string current_color_text(const doc::Drawing& drawing);

/// The scale named by CANNOSCALE (default 1:1) when its units are positive and finite.
doc::AnnoScale current_anno_scale(const doc::Drawing& drawing);

}  // namespace quodra::engine
