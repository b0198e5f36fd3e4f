// The outline font of a drawing's text style, looked up once per font name.
#pragma once

#include <optional>
#include <string_view>

#include "doc/drawing.h"
#include "text/font_face.h"

namespace quodra::render {

/// The font face of the named text style (else "Standard"); none for the built-in
/// stroke font or a font that cannot be found.
std::optional<text::FontFace> style_font(const doc::Drawing& drawing, std::string_view style_name);

}  // namespace quodra::render
