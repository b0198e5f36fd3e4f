#include "ui/canvas/compare_overlay.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/ascii.h"
#include "engine/compare/drawing_compare.h"
#include "engine/session/document_views.h"
#include "engine/session/session.h"
#include "ui/canvas/entity_lists.h"
#include "ui/canvas/frame_paint.h"
#include "ui/look/paint_helpers.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

namespace {

constexpr std::size_t kCompareGreen = 34, kCompareRed = 35, kCompareOrange = 36;

render::RenderOptions compare_render_options(double scale) {
  render::RenderOptions o;
  o.curve_tolerance = 0.5 / std::fmax(scale, 1e-12);
  o.pixel_size = o.curve_tolerance;
  o.text = o.fills = o.linetypes = true;
  o.lineweights = false;
  o.point_budget = 100000000;
  return o;
}

void render_compare_lists(CompareOverlayCache& cache, const doc::Drawing& here, const engine::DrawingComparison& c,
                          double scale) {
  std::vector<doc::Handle> mine = c.added, theirs = c.removed;
  for (const auto& [a, b] : c.changed) mine.push_back(a), theirs.push_back(b);
  const render::RenderOptions o = compare_render_options(scale);
  cache.here = render_entities_by_handle(here, mine, o);
  cache.there = c.other ? render_entities_by_handle(*c.other, theirs, o) : render::DisplayList{};
  ++cache.renders;
}

}  // namespace

Rgba compare_veil(Rgba c) {
  // The painter takes straight colours: the background at three quarters of its opacity
  // keeps its own red, green and blue.
  return {c.r, c.g, c.b, std::uint8_t(std::clamp(c.a * 0.75 + 0.5, 0.0, 255.0))};
}

std::int32_t compare_zoom_level(double scale) {
  if (std::isnan(scale)) return 0;
  const double l = std::round(std::log2(std::fmax(scale, 1e-300)));
  return std::int32_t(std::clamp(l, double(std::numeric_limits<std::int32_t>::min()),
                                 double(std::numeric_limits<std::int32_t>::max())));
}

bool compare_overlay_shown(const engine::DrawingComparison& comparison, const engine::DocumentSlot& slot) {
  if (comparison.document_id != slot.id || !slot.drawing) return false;
  const bool same_space = comparison.layout.has_value() == slot.current_layout.has_value() &&
                          (!comparison.layout || base::ascii_iequal(*comparison.layout, *slot.current_layout));
  return same_space && !engine::active_viewport(slot);
}

std::optional<MarkRect> change_box_on_screen(const geom::Extents& box, const CanvasTransform& view) {
  MarkRect r{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (const auto& [x, y] : {std::pair{box.min.x, box.min.y}, {box.max.x, box.min.y}, {box.max.x, box.max.y},
                             {box.min.x, box.max.y}}) {
    const ScreenPoint p = world_to_screen(view, x, y);
    r.min_x = std::fmin(r.min_x, p.x), r.max_x = std::fmax(r.max_x, p.x);
    r.min_y = std::fmin(r.min_y, p.y), r.max_y = std::fmax(r.max_y, p.y);
  }
  r = {r.min_x - 6, r.min_y - 6, r.max_x + 6, r.max_y + 6};
  const bool meets = r.max_x >= view.min_x && r.min_x <= view.max_x && r.max_y >= view.min_y && r.min_y <= view.max_y;
  if (!meets) return std::nullopt;
  return r;
}

bool paint_compare_overlay(AppState& app, CompareOverlayCache& cache, ImDrawList& draw, const CanvasTransform& view) {
  const engine::DocumentSlot* slot = app.session.current_document();
  const std::optional<engine::DrawingComparison>& c = engine::session_comparison(app.session);
  if (!slot || !c || !compare_overlay_shown(*c, *slot)) return false;
  const Palette palette = theme_palette();
  draw.AddRectFilled({view.min_x, view.min_y}, {view.max_x, view.max_y},
                     packed(compare_veil(palette[palette_index::kModelBackground])));
  const CompareOverlayKey key{slot->id, slot->drawing.get(), c->other.get(),
                              c->added.size() + c->removed.size() + c->changed.size(), compare_zoom_level(view.scale)};
  if (cache.key != key) {
    render_compare_lists(cache, *slot->drawing, *c, view.scale);
    cache.key = key;
  }
  paint_highlight(draw, view, cache.there, palette[kCompareRed], {2.0f, false});
  paint_highlight(draw, view, cache.here, palette[kCompareGreen], {2.0f, false});
  for (std::size_t i = 0; i < c->regions.size(); ++i)
    if (const std::optional<MarkRect> r = change_box_on_screen(c->regions[i], view)) {
      const float width = c->current_region == i ? 2.5f : 1.0f;
      draw.AddRect({r->min_x, r->min_y}, {r->max_x, r->max_y}, packed(palette[kCompareOrange]), 0.0f, 0, width);
    }
  return true;
}

}  // namespace quodra::ui
