// Plot preview: page setup with overrides, sheet and printable area, fit or fixed
// scale, anchors, then render and rasterise the whole sheet on white.
#include "render/plot_preview.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "base/ascii.h"
#include "doc/plot_style_lookup.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "render/entity_extents.h"
#include "render/paper_sizes.h"
#include "render/raster_output.h"
#include "render/render_view.h"
#include "render/stroke_styles.h"

namespace quodra::render {

namespace {

// Renders a sheet of paper with the drawing placed on it and returns it as a PNG. Request values
// are laid over a copy of the page setup first, because the sheet, margins and scale are all
// derived from the result. The drawing is then rendered to a display list, whose extents settle
// the final scale and position. Last, the sheet's corners are mapped back into drawing coordinates
// to aim the view, so the image shows the whole sheet and not just the drawing.
constexpr double kBig = std::numeric_limits<double>::max();

// Finite ends can lie too far apart for a double, as -1e308 and 1e308 do; the span is then the
// largest double instead of infinity.
double span_of(double lo, double hi) {
  double d = hi - lo;
  return std::isinf(d) && std::isfinite(lo) && std::isfinite(hi) ? kBig : d;
}

double fit_scale(const geom::Extents& box, Vec2 pmin, Vec2 pmax) {
  // Written as negations so that NaN bounds are caught along with inverted ones.
  if (!(box.max.x >= box.min.x) || !(box.max.y >= box.min.y)) return 1.0;
  double pw = std::max(0.0, span_of(pmin.x, pmax.x)), ph = std::max(0.0, span_of(pmin.y, pmax.y));
  // The floor lets a flat box fit by its other side: 100 by 0 in an area of 200 by 100 gives 2,
  // since the height ratio becomes huge.
  double ew = std::max(1e-12, span_of(box.min.x, box.max.x)), eh = std::max(1e-12, span_of(box.min.y, box.max.y));
  double a = pw / ew, b = ph / eh;
  double s = std::isnan(b) ? a : std::min(a, b);
  return std::isfinite(s) && s > 0 ? s : 1.0;
}

// With opposite signs b - a could overflow, so the halves are added; with equal signs the
// difference cannot.
double midpoint(double a, double b) { return (a < 0) != (b < 0) ? a / 2 + b / 2 : a + (b - a) / 2; }

}  // namespace

std::expected<PlotPreviewResult, std::string> plot_preview(const doc::Drawing& drawing,
                                                           std::optional<std::string_view> layout,
                                                           const PlotPreviewRequest& req) {
  std::optional<std::string_view> space = layout;
  if (layout && base::ascii_iequal(*layout, "Model")) space.reset();
  const doc::DrawingLayout* lay = nullptr;
  if (space) {
    lay = doc::layout_by_name(drawing, *space);
    if (!lay) return std::unexpected(fmt::format("no layout `{}`", *space));
  }
  doc::PlotSettings ps = lay ? lay->plot_settings : doc::model_page_setup(drawing);
  if (req.paper) {
    auto p = paper_size_by_name(*req.paper);
    if (!p) return std::unexpected(fmt::format("unknown paper size `{}`", *req.paper));
    ps.paper = std::string(p->name);
    ps.width_mm = p->width_mm;
    ps.height_mm = p->height_mm;
  }
  if (req.landscape) ps.landscape = *req.landscape;
  if (req.plot_style_table) ps.plot_style_table = req.plot_style_table->substr(0, 260);
  if (req.plot_with_plot_styles) ps.plot_with_plot_styles = *req.plot_with_plot_styles;
  if (req.scale_lineweights) ps.scale_lineweights = *req.scale_lineweights;

  // The sheet rules of layout_sheet_size are repeated here on the overridden settings, so a change
  // to one must be made in both to keep them in step.
  const doc::HeaderValue* m = doc::header_var(drawing.header, "MEASUREMENT");
  const double d = ps.paper_mm || (m && doc::header_value_as_int(*m) == 1) ? 1.0 : 25.4;
  auto side = [](double v, double fb) { return std::isfinite(v) && v > 0 ? std::min(v, 100000.0) : fb; };
  double w = side(ps.width_mm, 215.9), h = side(ps.height_mm, 279.4);
  const double W = (ps.landscape ? std::max(w, h) : std::min(w, h)) / d;
  const double H = (ps.landscape ? std::min(w, h) : std::max(w, h)) / d;
  auto margin = [&](double v) { return (std::isfinite(v) && v >= 0 ? v : 0.0) / d; };
  double ml = margin(ps.margins_mm[0]), mb = margin(ps.margins_mm[1]), mr = margin(ps.margins_mm[2]),
         mt = margin(ps.margins_mm[3]);
  Vec2 pmin{0, 0}, pmax{W, H};
  if (W > ml + mr && H > mb + mt) {
    pmin = {ml, mb};
    pmax = {W - mr, H - mt};
  }

  std::shared_ptr<const doc::PlotStyleTable> table;
  bool lineweights = req.lineweights.value_or(ps.lineweights);
  if (ps.plot_with_plot_styles)
    if (auto t = doc::find_plot_style_table(drawing, ps.plot_style_table)) {
      table = std::make_shared<const doc::PlotStyleTable>(std::move(*t));
      // A table that is found turns lineweights on, even over a request that turned them off.
      lineweights = true;
    }
  bool transparency = req.plot_transparency_override == 0   ? false
                      : req.plot_transparency_override == 2 ? true
                                                            : req.plot_transparency.value_or(ps.plot_transparency);
  // A layout plots at 1:1 unless the request says otherwise; the page setup's own fit and scale
  // count only for model space.
  const bool fit = req.fit.value_or(lay ? false : ps.scale_to_fit);
  double scale = lay ? 1.0 : (std::isfinite(ps.scale) && ps.scale > 0 ? ps.scale : 1.0);
  if (req.scale) scale = *req.scale > 0 ? *req.scale : 1.0;
  const bool center = req.center.value_or(ps.center);
  Vec2 offset{0, 0};
  if (std::isfinite(ps.plot_offset_mm[0]) && std::isfinite(ps.plot_offset_mm[1]))
    offset = {ps.plot_offset_mm[0] / d, ps.plot_offset_mm[1] / d};

  std::uint32_t width = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(req.width.value_or(1200), 16, 4096));
  // The height follows the sheet's proportions: 215.9 by 279.4 at 1200 pixels wide gives 1553.
  double hr = std::round(H * width / W);
  std::uint32_t height = std::isfinite(hr) ? static_cast<std::uint32_t>(std::clamp(std::max(hr, 0.0), 16.0, 4096.0)) : width;
  const double ppu = width / W;

  // Rendering needs a curve tolerance before the list exists, so a first scale comes from the
  // space's extents. The tolerance is half a pixel in drawing units; the final scale is taken from
  // the list below.
  double s1 = fit ? fit_scale(space_extents(drawing, space), pmin, pmax) : scale;
  double tol = 0.5 / (s1 * ppu);
  RenderOptions o;
  o.curve_tolerance = std::isfinite(tol) && tol > 0 ? tol : 0.01;
  o.plot_style_table = table;
  o.lineweights = lineweights;
  o.transparency = transparency;
  DisplayList list = render_view(drawing, space, o, true);

  const double s = fit ? fit_scale(list.extents, pmin, pmax) : scale;
  const bool empty = list.extents.is_empty();
  // Drawing point D lands on paper point P, so a point q is plotted at (q - D) * s + P. A layout
  // that is not fitted keeps its origin at the offset.
  Vec2 D{0, 0}, P = offset;
  if (!lay) {
    if (center) {
      D = empty ? Vec2{0, 0} : (list.extents.min + list.extents.max) * 0.5;
      P = (pmin + pmax) * 0.5;
    } else {
      D = empty ? Vec2{0, 0} : list.extents.min;
      P = req.offset_from_paper_edge ? offset : offset + pmin;
    }
  } else if (fit) {
    D = empty ? Vec2{0, 0} : (list.extents.min + list.extents.max) * 0.5;
    P = (pmin + pmax) * 0.5;
  }
  if (lay && ps.scale_lineweights)
    for (auto& p : list.primitives) {
      double v = p.width * s;
      p.width = std::isfinite(v) ? static_cast<float>(std::clamp(v, 0.0, 1000.0)) : 0.0f;
    }
  // d * s is millimetres on paper per drawing unit.
  apply_stroke_styles(list, d * s);
  // Inverts that mapping for the sheet's corners: with s = 2, P = (10, 10) and D = (0, 0), the
  // corner (0, 0) comes from (-5, -5).
  Vec2 a = (Vec2{0, 0} - P) / s + D, b = (Vec2{W, H} - P) / s + D;
  if (!geom::is_finite(a) || !geom::is_finite(b))
    return std::unexpected("the drawing is too large to preview at this scale");
  Vec2 lo{std::min(a.x, b.x), std::min(a.y, b.y)}, hi{std::max(a.x, b.x), std::max(a.y, b.y)};
  ImageView view;
  view.width = width;
  view.height = height;
  view.center_x = midpoint(lo.x, hi.x);
  view.center_y = midpoint(lo.y, hi.y);
  double vw = span_of(lo.x, hi.x), vh = span_of(lo.y, hi.y);
  // Rounding or clamping the height can change the proportions, so the smaller ratio is used to
  // keep the whole sheet in the image.
  double k = std::min(width / std::max(vw, 1e-9), height / std::max(vh, 1e-9));
  view.scale = std::isfinite(k) && k > 0 ? k : 1.0;
  RasterStyle style;
  style.background[0] = style.background[1] = style.background[2] = 255;
  // Dividing by d makes the result independent of the paper unit: 1200 pixels across 8.5 inches or
  // 215.9 mm both give about 5.56 per millimetre.
  double pxmm = lineweights ? ppu / d : 0.0;
  style.px_per_mm = std::isfinite(pxmm) ? static_cast<float>(pxmm) : 0.0f;
  auto png = render_png(list, view, style);
  if (!png) return std::unexpected("rendering the preview failed");
  PlotPreviewResult r;
  r.png = std::move(*png);
  r.width = width;
  r.height = height;
  r.layout = lay ? lay->name : "Model";
  r.paper = ps.paper;
  r.landscape = ps.landscape;
  return r;
}

}  // namespace quodra::render
