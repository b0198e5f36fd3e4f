// Preparing a sheet for a PDF page: render, scale, place, collect layers and links.
#include "io/export/pdf_sheet.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "io/export/sheet_geometry.h"
#include "render/entity_extents.h"
#include "render/glyph_geometry.h"
#include "render/render_view.h"
#include "render/stroke_styles.h"

namespace quodra::io {

// Renders one sheet into a display list that stays in drawing units, and derives the mapping to
// page points that the clip rectangle and link boxes share. The page setup is resolved first and
// is the one source of errors; the options, the frame and the rendering settings all build on it.
// The plot scale comes out of the rendering, so lineweights and stroke styles are adjusted only
// afterwards. Anchors, scale, points per unit and clip rectangle must be set in `out` before the
// link step, which calls `to_page` and trims against the clip.
std::expected<PreparedSheet, std::string> prepare_pdf_sheet(const doc::Drawing& drawing,
                                                            const std::optional<std::string>& sheet,
                                                            const ExportOptions& options,
                                                            std::span<const PdfLink> links,
                                                            std::shared_ptr<std::atomic<bool>> stop) {
  auto ps = effective_page_setup(drawing, sheet, options);
  if (!ps) return std::unexpected(ps.error());
  const ExportOptions o = resolve_sheet_options(sheet, *ps, options);
  const SheetFrame f = sheet_frame(*ps, drawing);
  const PlotRendering r = plot_rendering(drawing, *ps, o);

  const bool model = !sheet;
  const bool window = model && o.window;
  const bool fit = o.fit.value_or(false);
  render::RenderOptions ro = plot_render_options(0.001, r);
  ro.glyph_outlines = true;
  if (window) ro.point_size_reference = o.window->y1 - o.window->y0;
  ro.stop = std::move(stop);
  // 0.05 mm on paper.
  auto tolerance_at = [&](double scale) {
    // Converts the paper distance to drawing units: with 1 mm paper units and scale 0.01 it is 5
    // units. An infinite or NaN scale yields 0 or NaN here and falls back to 0.001.
    const double tol = 0.05 / f.unit_mm / std::max(scale, 1e-300);
    return std::isfinite(tol) && tol > 0 ? tol : 0.001;
  };
  RenderedPlot plot = render_plot_sheet(
      drawing, sheet, window ? std::optional<Extents>(window_extents(*o.window)) : std::nullopt, fit, f, o, ro,
      tolerance_at);

  PreparedSheet out;
  out.list = std::move(plot.list);
  const Extents area = plot.area;
  const double s = plot.scale;
  const SheetPlacement place = sheet_placement(model, area, fit, f, o);
  scale_plot_lineweights(out.list, s, model, *ps);
  render::apply_stroke_styles(out.list, f.unit_mm * s);

  // Points per paper unit: for 1 mm units about 2.835, so a width of 210 becomes about 595.3
  // points.
  const double k = f.unit_mm * (72.0 / 25.4);
  out.points_per_unit = k;
  out.page_width = f.width * k;
  out.page_height = f.height * k;
  out.drawing_anchor = place.drawing_anchor;
  out.paper_anchor = place.paper_anchor;
  out.scale = s;
  if (model || fit) {
    out.clip_min = {f.area_min.x * k, f.area_min.y * k};
    out.clip_max = {f.area_max.x * k, f.area_max.y * k};
  } else {
    out.clip_min = {0, 0};
    out.clip_max = {out.page_width, out.page_height};
  }
  out.name = model ? "Model" : *sheet;

  if (o.layers) {
    std::vector<bool> seen(drawing.layers.size(), false);
    for (std::uint32_t l : out.list.primitive_layers) {
      if (l >= drawing.layers.size() || seen[l]) continue;
      seen[l] = true;
      out.used_layers.push_back(l);
      // Checked after the push, so the list stops at exactly kMaxPdfLayers entries.
      if (out.used_layers.size() >= kMaxPdfLayers) break;
    }
  }

  if (!links.empty()) {
    std::unordered_map<std::uint64_t, Extents> boxes;
    // Links with the same handle share one box, yet each gets its own rectangle and url below.
    for (const PdfLink& l : links) boxes.emplace(l.handle, Extents{});
    const auto& list = out.list;
    // Glyph stand-ins keep no points: their boxes come from their records.
    std::unordered_map<std::size_t, const render::GlyphRecord*> stand_ins;
    for (const render::GlyphRecord& g : list.glyphs)
      if (g.stand_in && g.primitive < list.primitives.size() && list.primitives[g.primitive].count == 0)
        stand_ins.emplace(g.primitive, &g);
    for (std::size_t pi = 0; pi < list.primitives.size(); ++pi) {
      const auto& p = list.primitives[pi];
      // Kinds 0 and 1 store a base and a direction; the direction is no position and would distort
      // the box.
      if (static_cast<std::uint8_t>(p.kind) < 2) continue;
      auto it = boxes.find(p.entity);
      if (it == boxes.end()) continue;
      if (const auto g = p.count == 0 ? stand_ins.find(pi) : stand_ins.end(); g != stand_ins.end()) {
        for (const geom::Vec2 v : render::stand_in_triangles({&list, 1}, *g->second)) it->second.add(out.to_page(v));
        continue;
      }
      const auto& pts = render::uses_fill_vertices(p.kind) ? list.fill_vertices : list.vertices;
      // Widened before adding, so the range check cannot wrap around in 32 bits.
      if (static_cast<std::size_t>(p.first) + p.count > pts.size()) continue;
      for (std::uint32_t i = 0; i < p.count; ++i) it->second.add(out.to_page(pts[p.first + i]));
    }
    for (const PdfLink& l : links) {
      const Extents& b = boxes[l.handle];
      // Still empty when the entity drew nothing usable on this sheet.
      if (b.is_empty()) continue;
      PageLink pl;
      // The 2 point margin gives flat geometry an area: a horizontal line at y = 100 spans 98 to
      // 102.
      pl.x0 = std::max(b.min.x - 2, out.clip_min.x);
      pl.y0 = std::max(b.min.y - 2, out.clip_min.y);
      pl.x1 = std::min(b.max.x + 2, out.clip_max.x);
      pl.y1 = std::min(b.max.y + 2, out.clip_max.y);
      // A box wholly outside the clip rectangle ends up inverted here and is dropped; the negated
      // test also catches NaN.
      if (!(pl.x1 - pl.x0 > 0) || !(pl.y1 - pl.y0 > 0)) continue;
      pl.url = l.url;
      out.links.push_back(std::move(pl));
    }
  }
  return out;
}

}  // namespace quodra::io
