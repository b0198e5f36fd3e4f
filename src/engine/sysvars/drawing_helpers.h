// Small reads of the current drawing that several system variables share: its plot
// style mode, its current colour text and its annotation scale.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "doc/drawing.h"
#include "doc/plot_style_mode.h"

namespace quodra::engine {

using PlotStyleMode = doc::PlotStyleMode;
using doc::plot_style_mode;

/// "RGB:r,g,b", "BYBLOCK", the colour number, or "BYLAYER".
std::string current_color_text(const doc::Drawing& drawing);

/// CECOLOR (256 ByLayer, 0 ByBlock, or the index; the nearest index for a true colour)
/// and CECOLOR_RGB, which is kept only while the colour is a true one.
void set_current_color(doc::Drawing& drawing, const doc::Color& color);

/// A value given for CECOLOR: a colour text (trimmed; "RGB:" followed by a true colour,
/// as CECOLOR reads back), or an integer 0 ByBlock, 256 ByLayer or 1..255; none else.
std::optional<doc::Color> current_color_from_json(const nlohmann::json& value);

/// The scale named by CANNOSCALE (default 1:1) when its units are positive and finite.
doc::AnnoScale current_anno_scale(const doc::Drawing& drawing);

}  // namespace quodra::engine
