// Page setup, paper frame, scale and placement of one plotted sheet.
#include "io/export/sheet_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "base/ascii.h"
#include "doc/plot_style_lookup.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "base/utf8.h"
#include "io/export/export_options.h"
#include "render/entity_extents.h"
#include "render/paper_sizes.h"
#include "render/render_view.h"

namespace quodra::io {

namespace {

// Paper beyond 200 inches is no paper any device takes; below 1 mm there is nothing to draw.
constexpr double kMinPaperMm = 1.0;
// 200 inches at 25.4 mm each are 5080 mm.
constexpr double kMaxPaperMm = 5080.0;
constexpr double kMaxFinite = std::numeric_limits<double>::max();

// Infinity and NaN both become the largest finite number, so a ratio built on an endless side
// stays a tiny positive scale instead of zero or NaN.
double finite_side(double v) { return std::isfinite(v) ? v : kMaxFinite; }

}  // namespace

// With opposite signs b - a can overflow: for -1.5e308 and 1.5e308 it would be infinite, while the
// halves add up to 0. With equal signs the difference stays in range.
double midpoint(double a, double b) {
  if ((a < 0) != (b < 0)) return a / 2 + b / 2;
  return a + (b - a) / 2;
}
Vec2 midpoint(Vec2 a, Vec2 b) { return {midpoint(a.x, b.x), midpoint(a.y, b.y)}; }

Extents window_extents(const ExportWindow& w) { return Extents{{w.x0, w.y0}, {w.x1, w.y1}}; }

// None means model space throughout. Layouts are looked up first, so one that is itself called
// "model" wins over the space. An unknown name is returned unchanged, which lets
// effective_page_setup report it instead of plotting the model by mistake.
std::optional<std::string> sheet_of(const doc::Drawing& drawing, std::optional<std::string_view> layout) {
  if (!layout) return std::nullopt;
  if (const doc::DrawingLayout* l = doc::layout_by_name(drawing, *layout)) return l->name;
  if (base::ascii_iequal(*layout, "model")) return std::nullopt;
  return std::string(*layout);
}

// Starts from the page setup stored in the drawing and lays the request's overrides over it; the
// limits come last so that they hold for stored and requested sizes alike.
std::expected<doc::PlotSettings, std::string> effective_page_setup(const doc::Drawing& drawing,
                                                                   const std::optional<std::string>& sheet,
                                                                   const ExportOptions& o) {
  std::optional<std::string_view> name;
  if (sheet) name = *sheet;
  auto found = doc::page_setup_of(drawing, name);
  if (!found) return std::unexpected(fmt::format("no layout `{}`", *sheet));
  doc::PlotSettings ps = std::move(*found);
  if (o.paper) {
    auto p = render::paper_size_by_name(*o.paper);
    if (!p) return std::unexpected(fmt::format("unknown paper size `{}`", *o.paper));
    ps.paper = std::string(p->name);
    ps.width_mm = p->width_mm;
    ps.height_mm = p->height_mm;
  }
  // Written after the named paper, so an explicit size wins when both are given; an unknown paper
  // name has failed by then all the same. The label keeps the requested figures: 6000 x 300 is
  // named so but is 5080 mm wide.
  if (o.size_mm) {
    auto [w, h] = *o.size_mm;
    ps.paper = fmt::format("User ({:.2f} x {:.2f} MM)", w, h);
    ps.width_mm = std::min(w, kMaxPaperMm);
    ps.height_mm = std::min(h, kMaxPaperMm);
  }
  if (o.landscape) ps.landscape = *o.landscape;
  if (o.plot_style_table) ps.plot_style_table = *o.plot_style_table;
  if (o.plot_with_plot_styles) ps.plot_with_plot_styles = *o.plot_with_plot_styles;
  if (o.scale_lineweights) ps.scale_lineweights = *o.scale_lineweights;
  // Only model space takes margins from the options. Those of a layout arrive already written into
  // its page setup by run_plot_to.
  if (!sheet && o.margins) ps.margins_mm = {o.margins->left, o.margins->bottom, o.margins->right, o.margins->top};
  // A size that is not a number is taken as the smallest paper.
  ps.width_mm = std::isnan(ps.width_mm) ? kMinPaperMm : std::clamp(ps.width_mm, kMinPaperMm, kMaxPaperMm);
  // NaN needs its own test because std::clamp would hand it back unchanged; infinity is clamped to
  // the largest paper.
  ps.height_mm = std::isnan(ps.height_mm) ? kMinPaperMm : std::clamp(ps.height_mm, kMinPaperMm, kMaxPaperMm);
  return ps;
}

// Model space inherits scale, centring and fit from the page setup where the request is silent. A
// layout inherits just the offset, so it is fitted only when the request says so.
ExportOptions resolve_sheet_options(const std::optional<std::string>& sheet, const doc::PlotSettings& ps,
                                    const ExportOptions& options) {
  ExportOptions o = options;
  if (!sheet) {
    if (!o.scale && std::isfinite(ps.scale) && ps.scale > 0) o.scale = ps.scale;
    if (!o.center) o.center = ps.center;
    if (!o.fit) o.fit = ps.scale_to_fit;
  }
  // An invalid offset is treated like a missing one. The stored offset is not tested here;
  // sheet_placement does that and falls back to zero.
  if (!o.offset_mm || !offset_is_valid(*o.offset_mm)) {
    std::array<double, 2> off{ps.plot_offset_mm[0], ps.plot_offset_mm[1]};
    o.offset_mm = off;
  }
  return o;
}

// All lengths in the frame are in sheet units, millimetres or inches, measured from the paper
// corner; unit_mm converts back.
SheetFrame sheet_frame(const doc::PlotSettings& ps, const doc::Drawing& drawing) {
  SheetFrame f;
  const doc::HeaderValue* m = doc::header_var(drawing.header, "MEASUREMENT");
  // Millimetres apply when the page setup says so or MEASUREMENT is 1. Without either, a sheet
  // unit is an inch.
  f.unit_mm = ps.paper_mm || (m && doc::header_value_as_int(*m) == 1) ? 1.0 : 25.4;
  auto side = [](double v, double fallback) { return std::isfinite(v) && v > 0 && v <= 100000 ? v : fallback; };
  double w = side(ps.width_mm, 215.9), h = side(ps.height_mm, 279.4);
  // The stored order of the sides does not matter, the flag alone decides: 210 x 297 and 297 x 210
  // both give 297 wide and 210 high in landscape, and 210 wide and 297 high otherwise.
  f.width = (ps.landscape ? std::max(w, h) : std::min(w, h)) / f.unit_mm;
  f.height = (ps.landscape ? std::min(w, h) : std::max(w, h)) / f.unit_mm;
  auto margin = [&](double v) { return (std::isfinite(v) && v >= 0 ? v : 0.0) / f.unit_mm; };
  double l = margin(ps.margins_mm[0]), b = margin(ps.margins_mm[1]), r = margin(ps.margins_mm[2]),
         t = margin(ps.margins_mm[3]);
  // Margins that leave no room are dropped together, in both directions: 120 left and 100 right on
  // a 210 mm wide sheet make the whole paper printable, top and bottom included.
  if (l + r >= f.width || b + t >= f.height) {
    f.area_min = {0, 0};
    f.area_max = {f.width, f.height};
  } else {
    f.area_min = {l, b};
    f.area_max = {f.width - r, f.height - t};
  }
  return f;
}

PlotRendering plot_rendering(const doc::Drawing& drawing, const doc::PlotSettings& ps, const ExportOptions& o) {
  PlotRendering r;
  if (ps.plot_with_plot_styles) {
    // A table that cannot be found is no error; the plot goes on without one.
    if (auto t = doc::find_plot_style_table(drawing, ps.plot_style_table))
      r.table = std::make_shared<const doc::PlotStyleTable>(std::move(*t));
  }
  // With a table line weights are drawn even if the request turns them off.
  r.lineweights = r.table ? true : o.lineweights.value_or(ps.lineweights);
  r.transparency = o.plot_transparency.value_or(ps.plot_transparency);
  return r;
}

double plot_scale(bool model, bool fit, const Extents& area, const SheetFrame& f, const ExportOptions& o) {
  if (fit && !area.is_empty()) {
    double aw = std::max(finite_side(area.max.x - area.min.x), 1e-12);
    double ah = std::max(finite_side(area.max.y - area.min.y), 1e-12);
    double pw = finite_side(f.area_max.x - f.area_min.x), ph = finite_side(f.area_max.y - f.area_min.y);
    double s = std::min(pw / aw, ph / ah);
    return std::isfinite(s) && s > 0 ? s : 1.0;
  }
  // A layout that is not fitted plots at 1; a scale in the options has no effect on it.
  if (!model) return 1.0;
  return o.scale && std::isfinite(*o.scale) && *o.scale > 0 ? *o.scale : 1.0;
}

// Yields a pair of points, one in the drawing and one on the paper, that must fall on each other;
// with the scale they fix the whole placement.
SheetPlacement sheet_placement(bool model, const Extents& area, bool fit, const SheetFrame& f,
                               const ExportOptions& o) {
  Vec2 offset{0, 0};
  if (o.offset_mm && offset_is_valid(*o.offset_mm)) offset = {(*o.offset_mm)[0] / f.unit_mm, (*o.offset_mm)[1] / f.unit_mm};
  const bool empty = area.is_empty();
  // The negated comparisons make a NaN bound count as empty too.
  const bool printable_empty = !(f.area_max.x >= f.area_min.x) || !(f.area_max.y >= f.area_min.y);
  SheetPlacement p;
  // Centring joins the two midpoints and ignores the offset. Otherwise the area's lower left
  // corner goes to the offset, counted from the printable corner unless offset_from_paper is set:
  // 10 mm with a 5 mm left margin lands 15 mm from the edge.
  if (model) {
    const bool center = o.center.value_or(false);
    if (!empty) p.drawing_anchor = center ? midpoint(area.min, area.max) : area.min;
    if (center)
      p.paper_anchor = printable_empty ? Vec2{0, 0} : midpoint(f.area_min, f.area_max);
    else
      p.paper_anchor = o.offset_from_paper ? offset : offset + f.area_min;
  } else if (fit) {
    if (!empty) p.drawing_anchor = midpoint(area.min, area.max);
    if (!printable_empty) p.paper_anchor = midpoint(f.area_min, f.area_max);
  } else {
    // An unfitted layout is shifted by the offset from the paper corner; margins are not added.
    p.paper_anchor = offset;
  }
  return p;
}

// An unfitted layout has scale 1, so widths really change only under fit: 0.5 at half scale
// becomes 0.25.
void scale_plot_lineweights(render::DisplayList& list, double s, bool model, const doc::PlotSettings& ps) {
  if (model || !ps.scale_lineweights || !std::isfinite(s) || !(s > 0)) return;
  for (auto& prim : list.primitives) {
    double v = static_cast<double>(prim.width) * s;
    prim.width = std::isfinite(v) ? static_cast<float>(std::clamp(v, 0.0, 1000.0)) : 0.0f;
  }
}

// Curve tolerance depends on the scale, a fitted scale on the extents, and the drawn extents on
// rendering. So the scale is first estimated from space_extents, then corrected from what was
// drawn.
RenderedPlot render_plot_sheet(const doc::Drawing& drawing, const std::optional<std::string>& sheet,
                               std::optional<Extents> window, bool fit, const SheetFrame& frame,
                               const ExportOptions& resolved, render::RenderOptions request,
                               const std::function<double(double)>& tolerance_at) {
  const bool model = !sheet;
  RenderedPlot out;
  out.area = window ? *window : render::space_extents(drawing, sheet);
  out.scale = plot_scale(model, fit, out.area, frame, resolved);
  request.curve_tolerance = tolerance_at(out.scale);
  // One render is enough here: a window fixes the area, and without fit plot_scale does not look
  // at the area. The drawn extents still replace the estimate, since placement uses them.
  if (window || !fit) {
    out.list = render::render_view(drawing, sheet, request, true);
    if (!window) out.area = out.list.extents;
    return out;
  }
  {
    // What the first render leaves out is told only when its list is the one kept.
    render::LeftOutWatch first;
    out.list = render::render_view(drawing, sheet, request, true);
  }
  out.area = out.list.extents;
  out.scale = plot_scale(model, fit, out.area, frame, resolved);
  const double finer = tolerance_at(out.scale);
  // A second render is worth it only when the corrected scale asks for less than half the
  // tolerance used: after 0.01, a need of 0.006 keeps the list and 0.004 renders again.
  if (!(finer < request.curve_tolerance / 2)) {
    render::note_left_out(out.list.left_out);
    return out;
  }
  // Given up before the next render, so that two full lists are not held at once.
  render::release_display_list(std::move(out.list));
  request.curve_tolerance = finer;
  out.list = render::render_view(drawing, sheet, request, true);
  // Finer curves can shift the extents, so area and scale are taken again to match the list
  // returned. There is no third pass.
  out.area = out.list.extents;
  out.scale = plot_scale(model, fit, out.area, frame, resolved);
  return out;
}

// For sheets the tolerance given here is provisional, as render_plot_sheet overwrites it once the
// scale is known.
render::RenderOptions plot_render_options(double tolerance, const PlotRendering& r) {
  render::RenderOptions o;
  o.curve_tolerance = tolerance;
  o.plot_style_table = r.table;
  o.point_budget = kPlotByteBudget;
  o.text = true;
  o.fills = true;
  o.lineweights = r.lineweights;
  o.linetypes = true;
  o.text_boxes = false;
  o.transparency = r.transparency;
  o.unplotted_layers = false;
  return o;
}

}  // namespace quodra::io
