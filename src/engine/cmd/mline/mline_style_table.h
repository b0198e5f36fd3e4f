// The multiline style table as the mlstyle call reads it: the current style's name,
// whether a style is in use, the style list answer and the cap arguments.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "doc/drawing.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

/// CMLSTYLE when it is a text, else "STANDARD".
std::string current_mline_style_name(const doc::Drawing& d);

/// Whether a multiline in model space, a layout or a block definition names the style.
bool mline_style_in_use(const doc::Drawing& d, std::string_view name);

/// Equal apart from their descriptions (doc::mline_style_eq with the descriptions left out).
bool mline_styles_alike(const doc::MLineStyle& a, const doc::MLineStyle& b);

/// {"current": CMLSTYLE text or "STANDARD", "styles": [...]} in table order.
Json mline_styles_json(const doc::Drawing& d);

/// Updates the caps from args[key]: null leaves them; an object sets line, outerArc,
/// innerArcs (booleans) and angle (10..170 degrees, stored in radians).
std::expected<void, CommandError> read_mline_caps(const Json& args, std::string_view key, doc::MLineCaps& caps);

}  // namespace quodra::engine
