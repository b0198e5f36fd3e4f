// Display lists to pixels and PNG bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/byte_sink.h"
#include "render/display_list.h"

namespace quodra::render {

/// The part of the drawing shown and the image size.
struct ImageView {
  double center_x = 0, center_y = 0;
  double scale = 1;  // pixels per drawing unit
  std::uint32_t width = 0, height = 0;
};

struct RasterStyle {
  float min_line_px = 1.0f;
  float px_per_mm = 0.0f;  // 0 draws every line at min_line_px
  std::uint8_t background[3] = {33, 40, 48};
  bool anti_alias = true;
};

/// Row-major RGBA, 4 bytes a pixel, not premultiplied.
struct RgbaImage {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
};

inline constexpr std::uint32_t kMaxImageSide = 16384;
/// Rows of the image one worker paints at a time.
inline constexpr std::uint32_t kRasterBandRows = 64;

/// None when the size is outside 1..16384 on either side.
std::optional<RgbaImage> rasterize_display_list(const DisplayList& list, const ImageView& view,
                                                const RasterStyle& style);
/// The same with the image painted in bands of `band_rows` rows (at least 1) on
/// several threads; the band height changes the time taken, not the picture.
std::optional<RgbaImage> rasterize_display_list_in_bands(const DisplayList& list, const ImageView& view,
                                                         const RasterStyle& style, std::uint32_t band_rows);
/// None when rasterising or encoding fails.
std::optional<std::vector<std::uint8_t>> render_png(const DisplayList& list, const ImageView& view,
                                                    const RasterStyle& style);
/// The same bytes handed to the sink as they are encoded; false when rasterising or
/// encoding fails or the sink refused them.
bool render_png_to(base::ByteSink& sink, const DisplayList& list, const ImageView& view, const RasterStyle& style);
/// The same for a list handed over, which is let go of (on all threads, beside the
/// painting) as soon as it is no longer needed; the list is left empty.
bool render_png_to(base::ByteSink& sink, DisplayList&& list, const ImageView& view, const RasterStyle& style);
/// The same for the lists of one picture in draw order, painted as the list that
/// appending them in turn would give; they are let go of as the list handed over is.
bool render_png_to(base::ByteSink& sink, std::vector<DisplayList>&& lists, const ImageView& view,
                   const RasterStyle& style);
/// The premultiplied pixel (cairo's ARGB32) that cairo paints for the colour, given as
/// 0xRRGGBBAA.
std::uint32_t solid_source_pixel(std::uint32_t rgba);
/// Composites an A8 coverage mask (`mask_width` × `mask_height` bytes, row after row)
/// with its top left corner at (x, y) over `width` × `rows` premultiplied ARGB32 pixels,
/// with the solid source pixel `src`, clipped to the pixels: exactly the pixels cairo's
/// mask of that source gives, at a fraction of its cost for small masks.
void composite_mask_over(std::uint32_t* pixels, int width, int rows, std::uint32_t src, const unsigned char* mask,
                         int mask_width, int mask_height, int x, int y);
/// Centres the box and scales it to fit inside the margin fraction.
ImageView fit_view_to_image(const Extents& box, std::uint32_t width, std::uint32_t height, double margin);
/// A view of the box with the given size, or a size following the box's aspect.
ImageView image_view_for_extents(const Extents& box, std::optional<std::uint32_t> width,
                                 std::optional<std::uint32_t> height);

}  // namespace quodra::render
