// The outline font of a drawing's text style, looked up once per font name.
#pragma once

#include <optional>
#include <string_view>

#include "doc/drawing.h"
#include "text/font_face.h"

namespace quodra::render {

/// The font face of the named text style; none for the built-in stroke font, for a font
/// that cannot be found, and for a name no style has (such a text takes the built-in
/// standard style, not the drawing's "Standard", whose font may be another).
std::optional<text::FontFace> style_font(const doc::Drawing& drawing, std::string_view style_name);

}  // namespace quodra::render
