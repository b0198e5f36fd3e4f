/*
 * Rasterises highlighted primitives on the CPU into an image of one coverage byte per pixel, then
 * turns that image into an OpenGL texture of one colour. draw_highlight_image sizes and clears the
 * image, maps world points to canvas pixels and hands them to a CoveragePainter, which stamps
 * strokes at full coverage and washes triangles at half. Because the larger coverage wins, the
 * order of the primitives doesn't change the result. HighlightTexture::upload then scales the
 * colour's alpha by the coverage; it needs a current OpenGL context.
 */
#include "ui/canvas/highlight_image.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "render/fill_outline.h"
#include "ui/gpu/canvas_view.h"

namespace quodra::ui {

namespace {

constexpr std::uint8_t kFull = 255, kHalf = 128;

// A pixel column or row from a finite coordinate, held to where no image reaches so
// that a point far off the canvas converts safely.
int pixel_index(float v) { return int(std::clamp(v, -2.0f, 1.0e8f)); }

// Paints into the coverage image in pixels, the larger coverage winning.
struct CoveragePainter {
  // The coverage must already hold width times height bytes, row after row, since the painter
  // indexes it from these sizes.
  HighlightImage& image;
  float half;            // half the stroke width
  float dash_on = 0, dash_period = 0;  // 0: solid

  // Stamps an axis-aligned square of half side h. With cx 10 and h 1, x0 is ceil(8.5) = 9 and x1
  // is floor(10.5) = 10: the two columns whose centres, 9.5 and 10.5, lie inside.
  void square(float cx, float cy, float h, std::uint8_t value) {
    // Must come first: the clamp in pixel_index lets NaN through, and NaN has no int value.
    if (!std::isfinite(cx) || !std::isfinite(cy)) return;
    // The pixels whose centres lie in the square; at least the one under its centre.
    int x0 = pixel_index(std::ceil(cx - h - 0.5f)), x1 = pixel_index(std::floor(cx + h - 0.5f));
    int y0 = pixel_index(std::ceil(cy - h - 0.5f)), y1 = pixel_index(std::floor(cy + h - 0.5f));
    if (x0 > x1) x0 = x1 = pixel_index(std::floor(cx));
    if (y0 > y1) y0 = y1 = pixel_index(std::floor(cy));
    // Cutting to the image has to follow the one-pixel fallback above. The other way round, a
    // square off the canvas would look like one too thin to hold a pixel centre and be given an
    // index outside the image.
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, image.width - 1), y1 = std::min(y1, image.height - 1);
    for (int y = y0; y <= y1; ++y) {
      std::uint8_t* row = image.coverage.data() + std::size_t(y) * std::size_t(image.width);
      for (int x = x0; x <= x1; ++x) row[x] = std::max(row[x], value);
    }
  }

  // The piece of a-b inside the image grown by the stroke, as parameters along it. In
  // double precision: a line far longer than the canvas keeps its place to the pixel.
  std::optional<std::pair<double, double>> clip(double ax, double ay, double bx, double by) const {
    // Each side of the grown image narrows t0 to t1. For a line from x = -100 to 100 with half =
    // 1, m is 2 and the left side gives r = -98 / -200 = 0.49, so the piece starts at x = -2.
    const double m = half + 1;
    double t0 = 0, t1 = 1;
    const double p[4] = {-(bx - ax), bx - ax, -(by - ay), by - ay};
    const double q[4] = {ax + m, image.width + m - ax, ay + m, image.height + m - ay};
    for (int i = 0; i < 4; ++i) {
      // Parallel to this side: the line is either wholly beyond it or not limited by it.
      if (p[i] == 0) {
        if (q[i] < 0) return std::nullopt;
        continue;
      }
      const double r = q[i] / p[i];
      if (p[i] < 0) t0 = std::max(t0, r);
      else t1 = std::min(t1, r);
      if (t0 > t1) return std::nullopt;
    }
    return std::pair{t0, t1};
  }

  // One piece of a stroke that has run `along` pixels before it; gives the length after.
  double segment(ScreenPoint a, ScreenPoint b, double along) {
    const double ax = a.x, ay = a.y, bx = b.x, by = b.y;
    if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by)) return along;
    const double length = std::hypot(bx - ax, by - ay);
    if (const auto range = clip(ax, ay, bx, by)) {
      // Steps of half a pixel leave no gap in a stroke at least a pixel wide.
      const double from = range->first * length, to = range->second * length;
      // The clipped range bounds the number of steps by the image size, however long the line is.
      // At least one step is taken, so a segment of zero length still stamps its point.
      const int steps = std::max(1, int(std::ceil((to - from) / 0.5)));
      for (int i = 0; i <= steps; ++i) {
        const double s = from + (to - from) * i / steps;
        // The phase counts from the start of the whole stroke, not from the clipped end, so dashes
        // stay put when the view cuts the line. With 6 on in a period of 10, a sample at 27 has
        // phase 7 and is skipped.
        if (dash_period > 0 && std::fmod(along + s, double(dash_period)) >= dash_on) continue;
        const double t = length > 0 ? s / length : 0;
        square(float(ax + (bx - ax) * t), float(ay + (by - ay) * t), half, kFull);
      }
    }
    // The full length is added even if little or nothing was visible, which carries the dash phase
    // correctly into the next segment.
    return along + length;
  }

  void stroke(std::span<const ScreenPoint> pts) {
    if (pts.size() == 1) square(pts[0].x, pts[0].y, half, kFull);
    double along = 0;
    for (std::size_t i = 1; i < pts.size(); ++i) along = segment(pts[i - 1], pts[i], along);
  }

  void triangle(ScreenPoint a, ScreenPoint b, ScreenPoint c) {
    for (const ScreenPoint& p : {a, b, c})
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    // In double precision: a triangle far larger than the canvas still fills it.
    const auto edge = [](ScreenPoint p, ScreenPoint q, double x, double y) {
      return (double(q.x) - p.x) * (y - p.y) - (double(q.y) - p.y) * (x - p.x);
    };
    const double area = edge(a, b, c.x, c.y);
    // With no area the three products below would all be zero and the whole bounding box would
    // pass as inside.
    if (area == 0) return;
    const int x0 = std::max(0, pixel_index(std::floor(std::min({a.x, b.x, c.x}))));
    const int x1 = std::min(image.width - 1, pixel_index(std::ceil(std::max({a.x, b.x, c.x}))));
    const int y0 = std::max(0, pixel_index(std::floor(std::min({a.y, b.y, c.y}))));
    const int y1 = std::min(image.height - 1, pixel_index(std::ceil(std::max({a.y, b.y, c.y}))));
    for (int y = y0; y <= y1; ++y) {
      std::uint8_t* row = image.coverage.data() + std::size_t(y) * std::size_t(image.width);
      for (int x = x0; x <= x1; ++x) {
        const double px = x + 0.5, py = y + 0.5;
        // Multiplying by the signed area makes the test independent of the winding. Pixel centres
        // on an edge count as inside, so triangles sharing an edge leave no gap, and taking the
        // maximum keeps the shared pixels at half.
        const double w0 = edge(b, c, px, py) * area, w1 = edge(c, a, px, py) * area, w2 = edge(a, b, px, py) * area;
        if (w0 >= 0 && w1 >= 0 && w2 >= 0) row[x] = std::max(row[x], kHalf);
      }
    }
  }
};

}  // namespace

void draw_highlight_image(HighlightImage& image, const render::DisplayList& list,
                          std::span<const std::size_t> primitives, const CanvasTransform& view, float pixels_per_point,
                          const HighlightStyle& style) {
  const float ppp = std::isfinite(pixels_per_point) && pixels_per_point > 0 ? pixels_per_point : 1.0f;
  image.pixels_per_point = ppp;
  image.width = std::max(0, int(std::lround((view.max_x - view.min_x) * ppp)));
  image.height = std::max(0, int(std::lround((view.max_y - view.min_y) * ppp)));
  image.coverage.assign(std::size_t(image.width) * std::size_t(image.height), 0);
  if (image.coverage.empty()) return;
  CoveragePainter paint{image, style.width * ppp / 2};
  if (style.dashed) paint.dash_on = 6 * ppp, paint.dash_period = 10 * ppp;
  const auto to_pixels = [&](float x, float y) { return ScreenPoint{(x - view.min_x) * ppp, (y - view.min_y) * ppp}; };
  const auto pixel = [&](geom::Vec2 p) {
    const ScreenPoint s = world_to_screen(view, p.x, p.y);
    return to_pixels(s.x, s.y);
  };
  const gpu::ViewTransform v{view.center_x, view.center_y, view.scale, view.twist};
  const gpu::PixelRect rect{view.min_x, view.min_y, view.max_x, view.max_y};
  std::vector<ScreenPoint> path;
  const auto stroke_world = [&](std::span<const geom::Vec2> pts) {
    path.clear();
    for (geom::Vec2 q : pts) path.push_back(pixel(q));
    paint.stroke(path);
  };
  for (std::size_t index : primitives) {
    if (index >= list.primitives.size()) continue;
    const render::DisplayPrimitive& p = list.primitives[index];
    const auto& from = render::uses_fill_vertices(p.kind) ? list.fill_vertices : list.vertices;
    // The sum is taken in 64 bits so that it can't wrap, and a primitive reaching past its vertex
    // array is skipped whole.
    if (std::uint64_t{p.first} + p.count > from.size()) continue;
    const std::span<const geom::Vec2> pts(from.data() + p.first, p.count);
    switch (p.kind) {
      case render::PrimitiveKind::Xline:
      case render::PrimitiveKind::Ray:
        if (pts.size() >= 2)
          if (auto seg = gpu::infinite_line_segment(v, rect, pts[0], pts[1], p.kind == render::PrimitiveKind::Ray)) {
            const ScreenPoint ends[2] = {to_pixels((*seg)[0][0], (*seg)[0][1]), to_pixels((*seg)[1][0], (*seg)[1][1])};
            paint.stroke(ends);
          }
        break;
      case render::PrimitiveKind::Stroke: stroke_world(pts); break;
      case render::PrimitiveKind::Point:
        for (geom::Vec2 q : pts) {
          const ScreenPoint s = pixel(q);
          // Points ignore the style's width: the square is 3 points across, which is 6 pixels at 2
          // pixels per point.
          paint.square(s.x, s.y, 1.5f * ppp, kFull);
        }
        break;
      case render::PrimitiveKind::Fill:
      case render::PrimitiveKind::Mask:
        // A mask has nothing to show through a wash: it is outlined.
        if (style.dashed || p.kind == render::PrimitiveKind::Mask) {
          for (const std::vector<geom::Vec2>& loop : render::fill_outline(pts)) stroke_world(loop);
        } else {
          // One or two vertices left over after the last full triangle are ignored.
          for (std::size_t t = 0; t + 3 <= pts.size(); t += 3) paint.triangle(pixel(pts[t]), pixel(pts[t + 1]), pixel(pts[t + 2]));
        }
        break;
    }
  }
}

HighlightTexture::~HighlightTexture() {
  if (id_) glDeleteTextures(1, &id_);
}

void HighlightTexture::upload(const HighlightImage& image, Rgba colour) {
  if (image.width <= 0 || image.height <= 0) return;
  // Packed with red in the lowest byte and alpha in the highest, the order GL_RGBA bytes have on a
  // little-endian machine. The colour itself isn't premultiplied. Adding 127 rounds the division:
  // half coverage with alpha 191 gives (128 * 191 + 127) / 255 = 96.
  const std::uint32_t rgb = std::uint32_t(colour.r) | std::uint32_t(colour.g) << 8 | std::uint32_t(colour.b) << 16;
  rgba_.resize(image.coverage.size());
  for (std::size_t i = 0; i < rgba_.size(); ++i)
    rgba_[i] = rgb | std::uint32_t((image.coverage[i] * colour.a + 127) / 255) << 24;
  // The texture binding and unpack settings are shared state of the context, so they are saved
  // here and put back at the end.
  GLint bound = 0, alignment = 4, row_length = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  glGetIntegerv(GL_UNPACK_ROW_LENGTH, &row_length);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // Zero means rows are as long as the image is wide, which is how rgba_ is laid out.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  if (!id_) glGenTextures(1, &id_);
  glBindTexture(GL_TEXTURE_2D, id_);
  // Storage and sampling parameters are set only when the size differs; otherwise the pixels are
  // replaced in place.
  if (width_ != image.width || height_ != image.height) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba_.data());
    width_ = image.width, height_ = image.height;
  } else {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba_.data());
  }
  glBindTexture(GL_TEXTURE_2D, GLuint(bound));
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, row_length);
}

}  // namespace quodra::ui
