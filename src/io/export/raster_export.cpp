// PNG plots of sheets and PNG pictures of views, through the renderer's rasteriser.
#include "io/export/raster_export.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <tbb/parallel_for.h>

#include "io/export/sheet_geometry.h"
#include "render/entity_extents.h"
#include "render/raster_output.h"
#include "render/render_view.h"
#include "render/stroke_styles.h"

namespace quodra::io {

namespace {

std::uint32_t clamp_side(double v) {
  if (!(v >= 1)) return 1;
  return static_cast<std::uint32_t>(std::min(v, static_cast<double>(render::kMaxImageSide)));
}

// The view scale of a box fitted into the image: each side at least 1e-9, an infinite
// side as the largest finite real; 1 when no usable scale comes out.
double fit_pixels(double bw, double bh, std::uint32_t width, std::uint32_t height, double factor) {
  auto side = [](double v) { return std::max(std::isfinite(v) ? v : std::numeric_limits<double>::max(), 1e-9); };
  double k = factor * std::min(width / side(bw), height / side(bh));
  return std::isfinite(k) && k > 0 ? k : 1.0;
}

// Drops stroke vertices closer than half a pixel to the last one kept (the last vertex
// of a stroke always stays): the rasteriser's cost grows with every segment, and
// segments below a pixel change nothing that can be seen.
void thin_strokes_to_pixels(render::DisplayList& list, double px_per_unit) {
  if (!std::isfinite(px_per_unit) || !(px_per_unit > 0)) return;
  const double min_gap = 0.5 / px_per_unit, min_gap2 = min_gap * min_gap;
  if (!std::isfinite(min_gap2) || !(min_gap2 > 0)) return;
  render::ListArray<Vec2> kept;
  kept.reserve(list.vertices.size());
  for (auto& p : list.primitives) {
    if (render::uses_fill_vertices(p.kind)) continue;
    const std::size_t first = p.first, count = p.count;
    const std::size_t at = kept.size();
    if (first + count > list.vertices.size() || at > 0xFFFFFFFFu) {
      p.count = 0;
      p.first = 0;
      continue;
    }
    const Vec2* v = list.vertices.data() + first;
    if (p.kind != render::PrimitiveKind::Stroke || count <= 2) {
      kept.insert(kept.end(), v, v + count);
    } else {
      kept.push_back(v[0]);
      for (std::size_t i = 1; i + 1 < count; ++i) {
        Vec2 last = kept.back();
        double dx = v[i].x - last.x, dy = v[i].y - last.y;
        if (dx * dx + dy * dy >= min_gap2) kept.push_back(v[i]);
      }
      kept.push_back(v[count - 1]);
    }
    p.first = static_cast<std::uint32_t>(at);
    p.count = static_cast<std::uint32_t>(kept.size() - at);
  }
  list.vertices = std::move(kept);
}

}  // namespace

double plot_resolution(std::optional<double> requested) {
  double r = requested && std::isfinite(*requested) ? *requested : 300.0;
  return std::clamp(r, 50.0, 2400.0);
}

std::optional<PlotImageSize> plot_image_size(double width, double height, double unit_mm, double dpi) {
  double p = unit_mm / 25.4 * dpi;
  double wp = width * p, hp = height * p;
  double k = std::min({std::sqrt(kMaxPlotPixels / std::max(wp * hp, 1.0)),
                       render::kMaxImageSide / std::max(std::max(wp, hp), 1.0), 1.0});
  if (!(k > 0) || !std::isfinite(wp) || !std::isfinite(hp)) return std::nullopt;
  p *= k;
  PlotImageSize s;
  s.px_per_unit = p;
  s.width = clamp_side(std::round(width * p));
  s.height = clamp_side(std::round(height * p));
  return s;
}

namespace {

// The list is handed over: it is let go of as soon as the painting no longer needs it.
template <typename Lists>
OutputDone png_of(base::ByteSink& sink, Lists&& lists, const render::ImageView& view,
                  const render::RasterStyle& style) {
  const bool rendered = render::render_png_to(sink, std::forward<Lists>(lists), view, style);
  if (!rendered) return std::unexpected(OutputError{OutputMessage{"render failed"}});
  return {};
}


}  // namespace

OutputBytes plot_png(const doc::Drawing& drawing, std::optional<std::string_view> layout, const ExportOptions& options,
                     std::optional<double> resolution_dpi) {
  base::VectorSink sink;
  return gathered_bytes(plot_png_to(sink, drawing, layout, options, resolution_dpi), sink);
}

OutputDone plot_png_to(base::ByteSink& sink, const doc::Drawing& drawing, std::optional<std::string_view> layout,
                       const ExportOptions& options, std::optional<double> resolution_dpi) {
  auto sheet = sheet_of(drawing, layout);
  auto ps = effective_page_setup(drawing, sheet, options);
  if (!ps) return std::unexpected(OutputError{OutputMessage{ps.error()}});
  const SheetFrame f = sheet_frame(*ps, drawing);
  const ExportOptions o = resolve_sheet_options(sheet, *ps, options);
  auto size = plot_image_size(f.width, f.height, f.unit_mm, plot_resolution(resolution_dpi));
  if (!size) return std::unexpected(OutputError{OutputMessage{"the sheet is too large to plot as an image"}});
  const double p = size->px_per_unit;
  const PlotRendering r = plot_rendering(drawing, *ps, o);

  const bool model = !sheet;
  const bool fit = o.fit.value_or(false);
  const bool window = model && o.window;
  render::RenderOptions ro = plot_render_options(0.001, r);
  ro.glyph_outlines = true;
  // A fifth of a pixel.
  auto tolerance_at = [&](double scale) {
    const double tol = std::max(0.2 / (scale * p), 1e-9);
    return std::isfinite(tol) ? tol : 0.001;
  };
  RenderedPlot plot = render_plot_sheet(
      drawing, sheet, window ? std::optional<Extents>(window_extents(*o.window)) : std::nullopt, fit, f, o, ro,
      tolerance_at);
  render::DisplayList list = std::move(plot.list);
  const Extents area = plot.area;
  const double s = plot.scale;
  scale_plot_lineweights(list, s, model, *ps);
  render::apply_stroke_styles(list, f.unit_mm * s);
  const SheetPlacement place = sheet_placement(model, area, model || fit, f, o);

  thin_strokes_to_pixels(list, p * s);
  render::ImageView view;
  view.width = size->width;
  view.height = size->height;
  view.scale = p * s;
  Vec2 middle = p > 0 ? Vec2{view.width / (2 * p), view.height / (2 * p)} : Vec2{0, 0};
  Vec2 c = place.drawing_anchor;
  if (s != 0) c = c + Vec2{(middle.x - place.paper_anchor.x) / s, (middle.y - place.paper_anchor.y) / s};
  view.center_x = c.x;
  view.center_y = c.y;

  render::RasterStyle style;
  style.min_line_px = 1.0f;
  double px_mm = r.lineweights ? p / f.unit_mm : 0.0;
  style.px_per_mm = std::isfinite(px_mm) ? static_cast<float>(px_mm) : 0.0f;
  style.background[0] = style.background[1] = style.background[2] = 255;
  return png_of(sink, std::move(list), view, style);
}

OutputBytes export_png_bytes(const doc::Drawing& drawing, std::optional<std::string_view> layout,
                             std::uint32_t width, std::uint32_t height, std::optional<ExportWindow> window) {
  base::VectorSink sink;
  return gathered_bytes(export_png_to(sink, drawing, layout, width, height, window), sink);
}

OutputDone export_png_to(base::ByteSink& sink, const doc::Drawing& drawing, std::optional<std::string_view> layout,
                         std::uint32_t width, std::uint32_t height, std::optional<ExportWindow> window) {
  auto sheet = sheet_of(drawing, layout);
  PlotRendering r;
  r.transparency = true;
  // Curves are flattened to 0.001 drawing units, or to a quarter pixel when that is
  // coarser: chords finer than a pixel cannot be seen, and on a large drawing they
  // multiply the points to rasterise many times over.
  double tol = 0.001;
  Extents box = window ? window_extents(*window) : render::space_extents(drawing, sheet);
  if (!box.is_empty()) {
    double k = fit_pixels(box.max.x - box.min.x, box.max.y - box.min.y, width, height, window ? 1.0 : 0.95);
    if (std::isfinite(0.25 / k)) tol = std::max(tol, 0.25 / k);
  }
  render::RenderOptions ro = plot_render_options(tol, r);
  ro.glyph_outlines = true;
  // The lists the view was drawn in are painted as they are, without a merged copy.
  std::vector<render::DisplayList> lists = render::render_view_parts(drawing, sheet, ro, false);
  Extents extents;
  for (const render::DisplayList& l : lists) render::add_extents(extents, l.extents);
  render::ImageView view;
  view.width = width;
  view.height = height;
  if (window) {
    if (window->x0 <= window->x1 && window->y0 <= window->y1) {
      Vec2 c = midpoint(Vec2{window->x0, window->y0}, Vec2{window->x1, window->y1});
      view.center_x = c.x;
      view.center_y = c.y;
      view.scale = fit_pixels(window->x1 - window->x0, window->y1 - window->y0, width, height, 1.0);
    }
  } else if (!extents.is_empty()) {
    Vec2 c = midpoint(extents.min, extents.max);
    view.center_x = c.x;
    view.center_y = c.y;
    view.scale = fit_pixels(extents.max.x - extents.min.x, extents.max.y - extents.min.y, width, height, 0.95);
  }
  tbb::parallel_for(std::size_t{0}, lists.size(), [&](std::size_t k) { thin_strokes_to_pixels(lists[k], view.scale); });
  render::RasterStyle style;
  style.min_line_px = 1.0f;
  style.px_per_mm = 0.0f;
  style.background[0] = 33;
  style.background[1] = 40;
  style.background[2] = 48;
  return png_of(sink, std::move(lists), view, style);
}

}  // namespace quodra::io
