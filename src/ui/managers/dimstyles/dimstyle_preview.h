// The picture of a dimension style: a small sample drawing, a cut box and a circle,
// dimensioned in the style by the real dimension commands in a private session, drawn
// by the renderer and kept as one texture until the style, the drawing's text styles,
// the size or the canvas background change.
#pragma once

#include <cstdint>
#include <optional>

#include "render/raster_output.h"
#include "ui/look/theme.h"

namespace quodra::doc {
struct Drawing;
struct DimStyle;
}  // namespace quodra::doc

namespace quodra::ui {

/// The sample's unit in drawing units: the fixed height of the style's text style when
/// it has one, else scale (1 unless finite and positive) times text height; 0.18 when
/// that is not a positive finite size.
double dimstyle_sample_unit(const doc::Drawing& source, const doc::DimStyle& style);

/// The sample drawn in the style, using the source drawing's linetypes and text styles,
/// rasterised to width × height pixels; none when the sample cannot be built or drawn.
std::optional<render::RgbaImage> paint_dimstyle_preview(const doc::Drawing& source, const doc::DimStyle& style,
                                                        std::uint32_t width_px, std::uint32_t height_px,
                                                        Rgba background);

/// What the picture depends on, hashed.
std::uint64_t dimstyle_preview_key(const doc::Drawing& source, const doc::DimStyle& style, std::uint32_t width_px,
                                   std::uint32_t height_px, Rgba background);

/// A size in points as whole pixels, at least 16 (not a number: 16).
std::uint32_t preview_pixels(float points);

/// An image of width × height points showing the picture, painted again only when its
/// key changed; an empty area of that size when no picture can be made. Every preview of
/// the interface shares the one kept texture.
void show_dimstyle_preview(const doc::Drawing& source, const doc::DimStyle& style, float width, float height);

}  // namespace quodra::ui
