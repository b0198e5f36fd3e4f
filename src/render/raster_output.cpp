// Rasterising through cairo: primitives grouped into batches of one style wherever the
// stacking of colours allows, everything clipped to a guard band around the image first
// so huge coordinates never reach cairo.
#include "render/raster_output.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <span>
#include <cmath>
#include <limits>
#include <memory>

#include "render/raster_batches.h"

namespace quodra::render {

namespace {

constexpr double kGuard = 4096;
// Outlines and points of one batch before the next operation of its key opens another.
constexpr std::size_t kBatchOutlines = 128;
constexpr std::size_t kBatchPoints = 2048;

struct Px {
  float x, y;
};

struct Mapper {
  const ImageView& v;
  Vec2 operator()(Vec2 p) const {
    return {(p.x - v.center_x) * v.scale + v.width / 2.0, v.height / 2.0 - (p.y - v.center_y) * v.scale};
  }
};

int outcode(Vec2 p, double w, double h) {
  int c = 0;
  if (p.x < -kGuard) c |= 1;
  if (p.x > w + kGuard) c |= 2;
  if (p.y < -kGuard) c |= 4;
  if (p.y > h + kGuard) c |= 8;
  return c;
}

// Pieces of the mapped polyline inside the guard rectangle.
std::vector<std::vector<Px>> clip_polyline_to_pixels(std::span<const Vec2> points, const ImageView& view) {
  Mapper map{view};
  const double w = view.width, h = view.height;
  std::vector<std::vector<Px>> pieces;
  Vec2 last_end{std::numeric_limits<double>::quiet_NaN(), 0};
  for (std::size_t i = 1; i < points.size(); ++i) {
    Vec2 a = map(points[i - 1]), b = map(points[i]);
    if (!geom::is_finite(a) || !geom::is_finite(b) || std::abs(a.x) > 1e15 || std::abs(a.y) > 1e15 ||
        std::abs(b.x) > 1e15 || std::abs(b.y) > 1e15)
      continue;
    bool keep = false;
    for (int iter = 0; iter < 8; ++iter) {
      int ca = outcode(a, w, h), cb = outcode(b, w, h);
      if (!(ca | cb)) { keep = true; break; }
      if (ca & cb) break;
      int c = ca ? ca : cb;
      Vec2& p = ca ? a : b;
      Vec2 q = ca ? b : a;
      if (c & 1) p = {-kGuard, p.y + (q.y - p.y) * (-kGuard - p.x) / (q.x - p.x)};
      else if (c & 2) p = {w + kGuard, p.y + (q.y - p.y) * (w + kGuard - p.x) / (q.x - p.x)};
      else if (c & 4) p = {p.x + (q.x - p.x) * (-kGuard - p.y) / (q.y - p.y), -kGuard};
      else p = {p.x + (q.x - p.x) * (h + kGuard - p.y) / (q.y - p.y), h + kGuard};
    }
    if (!keep) continue;
    if (pieces.empty() || !(a == last_end)) pieces.push_back({{float(a.x), float(a.y)}});
    pieces.back().push_back({float(b.x), float(b.y)});
    last_end = b;
  }
  return pieces;
}

std::vector<Vec2> clip_triangle_px(std::vector<Vec2> ring, double w, double h) {
  for (int edge = 0; edge < 4 && !ring.empty(); ++edge) {
    auto d = [&](Vec2 p) {
      switch (edge) {
        case 0: return p.x + kGuard;
        case 1: return w + kGuard - p.x;
        case 2: return p.y + kGuard;
        default: return h + kGuard - p.y;
      }
    };
    std::vector<Vec2> out;
    for (std::size_t i = 0; i < ring.size(); ++i) {
      Vec2 cur = ring[i], prev = ring[(i + ring.size() - 1) % ring.size()];
      double dc = d(cur), dp = d(prev);
      if (dc >= 0) {
        if (dp < 0) out.push_back(prev + (cur - prev) * (dp / (dp - dc)));
        out.push_back(cur);
      } else if (dp >= 0) {
        out.push_back(prev + (cur - prev) * (dp / (dp - dc)));
      }
    }
    ring = std::move(out);
  }
  return ring;
}

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct CairoDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};

// The outlines one batch paints: subpath i runs from starts[i] to starts[i + 1].
struct BatchPath {
  std::vector<Vec2> points;
  std::vector<std::uint32_t> starts;
  void begin() { starts.push_back(static_cast<std::uint32_t>(points.size())); }
};

std::uint32_t pack_rgba(int r, int g, int b, int a) {
  return (std::uint32_t(r) << 24) | (std::uint32_t(g) << 16) | (std::uint32_t(b) << 8) | std::uint32_t(a);
}

void paint_batch(cairo_t* c, const PaintKey& key, const BatchPath& path) {
  for (std::size_t i = 0; i < path.starts.size(); ++i) {
    const std::size_t from = path.starts[i];
    const std::size_t to = i + 1 < path.starts.size() ? path.starts[i + 1] : path.points.size();
    if (from >= to) continue;
    cairo_move_to(c, path.points[from].x, path.points[from].y);
    for (std::size_t k = from + 1; k < to; ++k) cairo_line_to(c, path.points[k].x, path.points[k].y);
    if (key.shape == PaintKey::Shape::Fill) cairo_close_path(c);
  }
  cairo_set_source_rgba(c, (key.rgba >> 24) / 255.0, ((key.rgba >> 16) & 0xFF) / 255.0,
                        ((key.rgba >> 8) & 0xFF) / 255.0, (key.rgba & 0xFF) / 255.0);
  if (key.shape == PaintKey::Shape::Fill) {
    cairo_fill(c);
    return;
  }
  cairo_set_line_width(c, key.width);
  const bool round = key.shape == PaintKey::Shape::RoundStroke;
  cairo_set_line_cap(c, round ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(c, round ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
  cairo_stroke(c);
}

}  // namespace

std::optional<RgbaImage> rasterize_display_list(const DisplayList& list, const ImageView& view,
                                                const RasterStyle& style) {
  if (view.width < 1 || view.width > kMaxImageSide || view.height < 1 || view.height > kMaxImageSide)
    return std::nullopt;
  std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(view.width), static_cast<int>(view.height)));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
  std::unique_ptr<cairo_t, CairoDeleter> cr(cairo_create(surface.get()));
  cairo_t* c = cr.get();
  const double bg[3] = {style.background[0] / 255.0, style.background[1] / 255.0, style.background[2] / 255.0};
  cairo_set_source_rgb(c, bg[0], bg[1], bg[2]);
  cairo_paint(c);
  cairo_set_antialias(c, style.anti_alias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(c, CAIRO_FILL_RULE_WINDING);
  cairo_set_miter_limit(c, 4.0);

  const double lum = (0.2126 * style.background[0] + 0.7152 * style.background[1] + 0.0722 * style.background[2]) / 255.0;
  const double contrast = lum < 0.5 ? 1.0 : 0.0;
  // The visible world rectangle and its perimeter bound how far infinite lines reach.
  const double hw = view.width / 2.0 / view.scale, hh = view.height / 2.0 / view.scale;
  Extents visible;
  visible.add({view.center_x - hw, view.center_y - hh});
  visible.add({view.center_x + hw, view.center_y + hh});
  double vw = std::abs(2 * hw), vh = std::abs(2 * hh);
  const double big = std::numeric_limits<double>::max();
  if (!std::isfinite(vw)) vw = big;
  if (!std::isfinite(vh)) vh = big;
  const double perimeter = std::min(big, 2 * (vw + vh));

  // Every primitive becomes a paint operation placed into a batch; the batches are
  // painted in order at the end, so one cairo paint serves many entities.
  PaintBatcher batcher(view.width, view.height);
  std::vector<BatchPath> paths;
  auto path_for = [&](const PaintKey& key, bool thin) -> BatchPath* {
    std::optional<std::size_t> b = batcher.place(key, thin);
    if (!b) return nullptr;
    if (*b >= paths.size()) paths.resize(*b + 1);
    // cairo stroke and fill times grow faster than the path once a path is large
    // (every crossing inside it is tessellated), so batches are kept moderate.
    if (paths[*b].starts.size() >= kBatchOutlines || paths[*b].points.size() >= kBatchPoints) batcher.close_batch(key);
    return &paths[*b];
  };
  auto touch_pieces = [&](const std::vector<std::vector<Px>>& pieces, double reach) {
    for (const auto& piece : pieces) {
      if (piece.size() == 1) batcher.touch_segment(piece[0].x, piece[0].y, piece[0].x, piece[0].y, reach);
      for (std::size_t i = 1; i < piece.size(); ++i)
        batcher.touch_segment(piece[i - 1].x, piece[i - 1].y, piece[i].x, piece[i].y, reach);
    }
  };
  auto add_pieces = [](BatchPath& path, const std::vector<std::vector<Px>>& pieces) {
    for (const auto& piece : pieces) {
      path.begin();
      for (const Px& q : piece) path.points.push_back({q.x, q.y});
    }
  };
  // What anti-aliasing and rounding may reach beyond a shape's outline.
  constexpr double kMargin = 2.0;
  const std::uint32_t mask_rgba = pack_rgba(style.background[0], style.background[1], style.background[2], 255);

  for (const DisplayPrimitive& p : list.primitives) {
    int ri = p.red, gi = p.green, bi = p.blue;
    if (p.color_flags) ri = gi = bi = contrast > 0 ? 255 : 0;
    const int alpha_i = ((100 - std::min<int>(p.transparency, 90)) * 51 + 10) / 20;
    const std::uint32_t rgba = pack_rgba(ri, gi, bi, alpha_i);
    const auto& src = uses_fill_vertices(p.kind) ? list.fill_vertices : list.vertices;
    std::span<const Vec2> pts;
    if (std::uint64_t{p.first} + p.count <= src.size()) pts = {src.data() + p.first, p.count};
    switch (p.kind) {
      case PrimitiveKind::Stroke: {
        if (pts.empty()) break;
        Extents box;
        for (Vec2 q : pts) box.add(q);
        if (box.is_empty() || box.max.x < visible.min.x || box.min.x > visible.max.x || box.max.y < visible.min.y ||
            box.min.y > visible.max.y)
          break;
        double f = style.px_per_mm > 0 && p.width > 0 ? std::max<double>(style.min_line_px, p.width * style.px_per_mm)
                                                      : style.min_line_px;
        std::vector<Vec2> pv(pts.begin(), pts.end());
        if (pv.size() == 1) pv.push_back(pv[0]);
        auto pieces = clip_polyline_to_pixels(pv, view);
        if (pieces.empty()) break;
        const bool thin = f == 0 || (f <= 1 && style.anti_alias);
        touch_pieces(pieces, f / 2 + kMargin);
        if (BatchPath* path = path_for({rgba, static_cast<float>(f), PaintKey::Shape::RoundStroke}, thin))
          add_pieces(*path, pieces);
        break;
      }
      case PrimitiveKind::Point: {
        if (pts.empty()) break;
        Vec2 q = Mapper{view}(pts[0]);
        if (!(q.x >= -kGuard && q.x <= view.width + kGuard && q.y >= -kGuard && q.y <= view.height + kGuard)) break;
        batcher.touch_box(q.x - 0.5 - kMargin, q.y - 0.5 - kMargin, q.x + 1 + kMargin, q.y + 1 + kMargin);
        if (BatchPath* path = path_for({rgba, 0.0f, PaintKey::Shape::Fill}, false)) {
          path->begin();
          path->points.insert(path->points.end(),
                              {{q.x - 0.5, q.y - 0.5}, {q.x + 1.0, q.y - 0.5}, {q.x + 1.0, q.y + 1.0}, {q.x - 0.5, q.y + 1.0}});
        }
        break;
      }
      case PrimitiveKind::Xline:
      case PrimitiveKind::Ray: {
        if (pts.size() < 2) break;
        Vec2 base = pts[0], dir = pts[1];
        Vec2 centre{view.center_x, view.center_y};
        double reach = std::min(big, geom::length(base - centre) + perimeter);
        std::array<Vec2, 2> seg{p.kind == PrimitiveKind::Ray ? base : base - dir * reach, base + dir * reach};
        auto pieces = clip_polyline_to_pixels(seg, view);
        if (pieces.empty()) break;
        touch_pieces(pieces, style.min_line_px / 2.0 + kMargin);
        if (BatchPath* path = path_for({rgba, style.min_line_px, PaintKey::Shape::ButtStroke}, false))
          add_pieces(*path, pieces);
        break;
      }
      case PrimitiveKind::Fill:
      case PrimitiveKind::Mask: {
        Mapper map{view};
        std::vector<std::vector<Vec2>> rings;
        for (std::size_t i = 0; i + 2 < pts.size(); i += 3) {
          std::vector<Vec2> tri{map(pts[i]), map(pts[i + 1]), map(pts[i + 2])};
          if (!geom::is_finite(tri[0]) || !geom::is_finite(tri[1]) || !geom::is_finite(tri[2])) continue;
          tri = clip_triangle_px(std::move(tri), view.width, view.height);
          if (tri.size() < 3) continue;
          // One winding for every outline, so that fills merged into one path add up
          // instead of cancelling where they overlap.
          double area2 = 0;
          for (std::size_t k = 0; k < tri.size(); ++k) area2 += geom::cross(tri[k], tri[(k + 1) % tri.size()]);
          if (area2 < 0) std::reverse(tri.begin(), tri.end());
          Extents b;
          for (Vec2 q : tri) b.add(q);
          batcher.touch_box(b.min.x - kMargin, b.min.y - kMargin, b.max.x + kMargin, b.max.y + kMargin);
          rings.push_back(std::move(tri));
        }
        if (rings.empty()) break;
        const std::uint32_t key_rgba = p.kind == PrimitiveKind::Mask ? mask_rgba : rgba;
        if (BatchPath* path = path_for({key_rgba, 0.0f, PaintKey::Shape::Fill}, false))
          for (const auto& ring : rings) {
            path->begin();
            path->points.insert(path->points.end(), ring.begin(), ring.end());
          }
        break;
      }
    }
  }
  for (std::size_t b = 0; b < paths.size(); ++b) paint_batch(c, batcher.batch_key(b), paths[b]);
  cairo_surface_flush(surface.get());

  RgbaImage img;
  img.width = view.width;
  img.height = view.height;
  img.pixels.resize(std::size_t{view.width} * view.height * 4);
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (std::uint32_t y = 0; y < view.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
    std::uint8_t* out = img.pixels.data() + std::size_t(y) * view.width * 4;
    for (std::uint32_t x = 0; x < view.width; ++x) {
      std::uint32_t px = row[x];  // opaque: the background was painted first
      out[4 * x] = (px >> 16) & 0xFF;
      out[4 * x + 1] = (px >> 8) & 0xFF;
      out[4 * x + 2] = px & 0xFF;
      out[4 * x + 3] = 0xFF;
    }
  }
  return img;
}

namespace {
cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}
}  // namespace

std::optional<std::vector<std::uint8_t>> render_png(const DisplayList& list, const ImageView& view,
                                                    const RasterStyle& style) {
  auto img = rasterize_display_list(list, view, style);
  if (!img) return std::nullopt;
  std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(img->width), static_cast<int>(img->height)));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
  cairo_surface_flush(surface.get());
  unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (std::uint32_t y = 0; y < img->height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride);
    const std::uint8_t* in = img->pixels.data() + std::size_t(y) * img->width * 4;
    for (std::uint32_t x = 0; x < img->width; ++x)
      row[x] = 0xFF000000u | (std::uint32_t(in[4 * x]) << 16) | (std::uint32_t(in[4 * x + 1]) << 8) | in[4 * x + 2];
  }
  cairo_surface_mark_dirty(surface.get());
  std::vector<std::uint8_t> bytes;
  if (cairo_surface_write_to_png_stream(surface.get(), &append_bytes, &bytes) != CAIRO_STATUS_SUCCESS)
    return std::nullopt;
  return bytes;
}

namespace {
double finite_or_max(double v) { return std::isfinite(v) ? v : std::numeric_limits<double>::max(); }
Vec2 middle(const Extents& b) { return {b.min.x / 2 + b.max.x / 2, b.min.y / 2 + b.max.y / 2}; }
bool valid(const Extents& b) { return b.min.x <= b.max.x && b.min.y <= b.max.y; }
}  // namespace

ImageView fit_view_to_image(const Extents& box, std::uint32_t width, std::uint32_t height, double margin) {
  ImageView v;
  v.width = width;
  v.height = height;
  if (!valid(box)) return v;
  Vec2 m = middle(box);
  v.center_x = m.x;
  v.center_y = m.y;
  double bw = std::max(finite_or_max(box.max.x - box.min.x), 1e-9);
  double bh = std::max(finite_or_max(box.max.y - box.min.y), 1e-9);
  double s = (1 - margin) * std::min(width / bw, height / bh);
  v.scale = std::isfinite(s) && s > 0 ? s : 1.0;
  return v;
}

ImageView image_view_for_extents(const Extents& box, std::optional<std::uint32_t> width,
                                 std::optional<std::uint32_t> height) {
  double a = 1.0;
  if (valid(box)) {
    double bw = finite_or_max(box.max.x - box.min.x), bh = finite_or_max(box.max.y - box.min.y);
    if (bw > 1e-12 && bh > 1e-12) a = bw / bh;
  }
  auto clamp = [](double v) {
    return static_cast<std::uint32_t>(std::clamp(std::round(v), 16.0, 4294967295.0));
  };
  ImageView v;
  if (width) {
    v.width = clamp(*width);
    v.height = height ? clamp(*height) : clamp(*width / a);
  } else if (height) {
    v.width = clamp(a * *height);
    v.height = clamp(*height);
  } else {
    v.width = 1600;
    v.height = clamp(1600 / a);
  }
  if (!valid(box)) return v;
  Vec2 m = middle(box);
  v.center_x = m.x;
  v.center_y = m.y;
  double bw = std::max(finite_or_max(box.max.x - box.min.x), 1e-9);
  double bh = std::max(finite_or_max(box.max.y - box.min.y), 1e-9);
  double s = std::min(v.width / bw, v.height / bh);
  v.scale = std::isfinite(s) && s > 0 ? s : 1.0;
  return v;
}

}  // namespace quodra::render
