/*
 * Keeps a rendered picture of what a layout's active viewport shows and draws it moved and scaled
 * while the view inside the viewport changes. Once a frame update_viewport_cache resolves the
 * viewport, compares a key and the view against what the list was built for, renders again where
 * needed, and returns a plan. paint_viewport_cache then takes that plan and the same cache, so it
 * has to come after the update. The two share the list, the rebuild count and the mask origin held
 * in ViewportCache. Without a drawable viewport the cache is emptied and no plan comes back.
 */
#include "ui/canvas/viewport_cache.h"

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/layouts/floating_viewports.h"
#include "engine/session/document_views.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "render/viewport_render.h"
#include "ui/canvas/display_rebuild.h"
#include "ui/gpu/change_key.h"
#include "ui/gpu/display_list_paint.h"
#include "ui/gpu/gpu_canvas.h"

namespace quodra::ui {

namespace {

// Stands in when the cache has no render function of its own; the paper window is repacked as
// extents for the renderer.
render::DisplayList render_through_viewport(const doc::Drawing& drawing, std::optional<std::string_view> layout,
                                            doc::Handle viewport, const render::Rect& window,
                                            const render::RenderOptions& options) {
  const render::Extents paper{{window.min_x, window.min_y}, {window.max_x, window.max_y}};
  return render::render_viewport_by_handle(drawing, layout, viewport, paper, options);
}

bool viewport_finite_point(geom::Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The window the list covers: the viewport's rectangle grown on every side by half its
// larger side, so that a pan by up to half the viewport, or a zoom out to half, needs no
// render.
render::Rect grown_window(const render::Rect& r) {
  // A rectangle with no positive side is returned as it is, but one with a single positive side
  // still grows both ways. For the 8 × 6 viewport at (5, 4) the larger side is 8, so m is 4 and
  // the window runs from (-3, -3) to (13, 11).
  if (!(r.max_x > r.min_x) && !(r.max_y > r.min_y)) return r;
  double side = std::max(r.max_x - r.min_x, r.max_y - r.min_y);
  // Keeps the margin finite when the subtraction overflows or a side is not a number.
  if (!std::isfinite(side)) side = std::numeric_limits<double>::max();
  const double m = side / 2;
  return {r.min_x - m, r.min_y - m, r.max_x + m, r.max_y + m};
}

// Shared edges count as inside, which lets a view that needs exactly the grown window reuse the
// list; a NaN bound fails the test.
bool inside(const render::Rect& a, const render::Rect& b) {
  return a.min_x >= b.min_x && a.max_x <= b.max_x && a.min_y >= b.min_y && a.max_y <= b.max_y;
}

}  // namespace

std::optional<ActiveViewport> active_viewport_with_clip(const engine::DocumentSlot& slot, bool clip_allowed) {
  const auto vp = engine::active_viewport(slot);
  if (!vp) return std::nullopt;
  const doc::Viewport& v = vp->second;
  ActiveViewport out{vp->first, {v.center.x, v.center.y}, v.width, v.height, v.view_center, v.view_height, {}};
  // If the boundary entity is not found or gives no path, out.clip stays empty and the viewport is
  // treated as its plain rectangle.
  if (engine::viewport_is_clipped(vp->first, v))
    if (const doc::SharedEntity* boundary = doc::entity_by_handle(*slot.drawing, *v.clip))
      if (std::optional<std::vector<geom::Vec2>> points = engine::curve_to_clip_path((*boundary)->kind)) {
        ViewportClip clip{std::move(*points), {}};
        geom::Extents box;
        for (geom::Vec2 p : clip.polygon) box.add(p);
        clip.bounds = {box.min.x, box.min.y, box.max.x, box.max.y};
        out.clip = std::move(clip);
      }
  // Tests the outline actually found, not the viewport's clip setting, so a viewport whose
  // boundary is gone is still returned when clipping is not allowed.
  if (out.clip && !clip_allowed) return std::nullopt;
  return out;
}

std::optional<ViewportPaintPlan> update_viewport_cache(ViewportCache& cache, const engine::Session& session,
                                                       const ViewportFrame& frame,
                                                       const std::function<void(double ms)>& repaint_after) {
  const CanvasTransform& canvas = frame.canvas;
  const double now_ms = frame.now_ms;
  const engine::DocumentSlot* slot = session.current_document();
  const std::optional<ActiveViewport> vp = slot && slot->drawing && slot->current_layout
                                               ? active_viewport_with_clip(*slot, frame.clip_supported)
                                               : std::nullopt;
  if (!vp) {
    // A set key marks a cache that has been filled. The reset also restores slots_stale to true
    // and the rebuild count to 0, so the next GPU paint drops the old batches; the render function
    // is carried over because it is not cached data.
    if (cache.key) {
      ViewportRenderFunction render = std::move(cache.render);
      cache = ViewportCache{};
      cache.render = std::move(render);
    }
    return std::nullopt;
  }
  if (!cache.render) cache.render = render_through_viewport;

  render::Rect r = vp->clip ? vp->clip->bounds
                            : render::Rect{vp->paper_center.x - vp->paper_width / 2,
                                           vp->paper_center.y - vp->paper_height / 2,
                                           vp->paper_center.x + vp->paper_width / 2,
                                           vp->paper_center.y + vp->paper_height / 2};
  // A negative width or height would give reversed bounds, which the window and containment tests
  // below cannot work with.
  if (r.min_x > r.max_x) std::swap(r.min_x, r.max_x);
  if (r.min_y > r.max_y) std::swap(r.min_y, r.max_y);

  // The level changes only at powers of two: a canvas scale of 50 gives 0.02 paper units per point
  // and level -6, a scale of 120 gives about 0.0083 and level -7, which renders again. The lower
  // bound on the scale avoids dividing by zero.
  const ViewportCacheKey key{slot->id,
                             engine::content_revision(*slot),
                             slot->display_generation,
                             slot->drawing.get(),
                             vp->handle,
                             level_of_units(1 / std::max(canvas.scale, 1e-300)),
                             session.settings.lwdisplay,
                             session.settings.transparencyDisplay,
                             frame.edited};

  // Restarts the settle time at each change of view, and has to run before the age is taken below.
  if (vp->view_center.x != cache.seen_center.x || vp->view_center.y != cache.seen_center.y ||
      vp->view_height != cache.seen_height) {
    cache.seen_center = vp->view_center;
    cache.seen_height = vp->view_height;
    cache.changed_at_ms = now_ms;
  }
  // Paper units per model unit, and the transform from the built view to this one.
  const double paper_per_model = vp->paper_height / vp->view_height;
  // A model point lies on paper at centre + paper_per_model · (point - view centre). Solving that
  // for the built view and inserting it into the present one gives p = m · q + n. With 6 paper
  // units over 30 model units, a pan from x = 50 to 60 gives m = 1 and n.x = 0.2 · -10 = -2. The
  // built view is read at the time of the call, so a later call sees a new render.
  const auto transform = [&](double& m, geom::Vec2& n) {
    m = cache.built_height / vp->view_height;
    n = {paper_per_model * (cache.built_center.x - vp->view_center.x) + (1 - m) * vp->paper_center.x,
         paper_per_model * (cache.built_center.y - vp->view_center.y) + (1 - m) * vp->paper_center.y};
  };
  double m = 0;
  geom::Vec2 n;
  transform(m, n);
  bool reuse = false;
  // An empty key equals no key, so the first frame renders.
  if (viewport_finite_point(n) && std::isfinite(m) && m > 0 && cache.key == key) {
    const double d = std::abs(m - 1);
    const double age = now_ms - cache.changed_at_ms;
    // A pan leaves m at 1 and so never causes a render by resting; the tolerance absorbs rounding.
    const bool zoomed = d > 1e-9;
    if (zoomed && age < kViewportZoomSettleMs && repaint_after)
      repaint_after(std::max(kViewportZoomSettleMs - age, 1.0));
    // Carries the viewport's rectangle back into list coordinates, where the window is kept. For a
    // 6 × 6 viewport at (5, 4) zoomed out 2×, m is 0.5 and n.x is 2.5, so x runs from -1 to 11,
    // exactly the grown window.
    render::Rect back{(r.min_x - n.x) / m, (r.min_y - n.y) / m, (r.max_x - n.x) / m, (r.max_y - n.y) / m};
    if (back.min_x > back.max_x) std::swap(back.min_x, back.max_x);
    if (back.min_y > back.max_y) std::swap(back.min_y, back.max_y);
    reuse = m >= 0.5 && m < 2 && inside(back, cache.window) && !(age >= kViewportZoomSettleMs && zoomed);
  }
  if (!reuse) {
    cache.window = grown_window(r);
    // Uses the level's power of two rather than the exact scale, so the tolerances hold for every
    // scale that shares the key: level -6 gives 0.015625.
    const double pixel = std::ldexp(1.0, key.level);
    render::RenderOptions options;
    // The same scales as the canvas list: half a zoom step for curves, two for pixels.
    options.curve_tolerance = 0.5 * pixel;
    options.pixel_size = 2.0 * pixel;
    options.lineweights = key.show_lineweights;
    options.transparency = key.show_transparency;
    // Point markers sized relative to the screen follow the layout's saved view height.
    options.point_size_reference = engine::current_view(*slot).height;
    options.viewport_value = key.edited;
    const auto t0 = std::chrono::steady_clock::now();
    cache.list = std::make_shared<const render::DisplayList>(
        cache.render(*slot->drawing, slot->current_layout, vp->handle, cache.window, options));
    cache.render_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    cache.key = key;
    cache.built_center = vp->view_center;
    cache.built_height = vp->view_height;
    // Gives the GPU batches a new key, since the list's contents are not hashed.
    ++cache.rebuilds;
    // Now that the built view is the present one, this yields m = 1 and n = 0 for a usable view
    // height.
    transform(m, n);
  }
  // Catches views with no usable transform, such as a height of 0, where m becomes 0 / 0.
  if (!viewport_finite_point(n) || !std::isfinite(m) || !(m > 0)) {
    cache.transform_valid = false;
    return std::nullopt;
  }
  cache.transform_valid = true;
  cache.scale = m;
  cache.offset = n;
  ViewportPaintPlan plan;
  if (vp->clip) plan.clip = vp->clip->polygon;
  plan.view = canvas;
  // Folds p = m · q + n into the canvas view, so the list is drawn without touching its vertices.
  // After the pan above, a canvas centre of x = 5 becomes (5 + 2) / 1 = 7.
  plan.view.center_x = (canvas.center_x - n.x) / m;
  plan.view.center_y = (canvas.center_y - n.y) / m;
  plan.view.scale = canvas.scale * m;
  plan.view.twist = 0;
  // Screen y runs downwards, so the corners swap order and the smaller and larger values are
  // picked afresh.
  const ScreenPoint a = world_to_screen(canvas, r.min_x, r.min_y), b = world_to_screen(canvas, r.max_x, r.max_y);
  plan.screen = {std::min<double>(a.x, b.x), std::min<double>(a.y, b.y), std::max<double>(a.x, b.x),
                 std::max<double>(a.y, b.y)};
  return plan;
}

// An outline of n points gives n - 2 triangles, so five points make 9 vertices; fewer than three
// points give an empty list without a primitive.
render::DisplayList viewport_mask_list(std::span<const geom::Vec2> polygon) {
  render::DisplayList list;
  for (std::size_t i = 1; i + 1 < polygon.size(); ++i)
    for (geom::Vec2 p : {polygon[0], polygon[i], polygon[i + 1]}) {
      list.fill_vertices.push_back(p);
      list.extents.add(p);
    }
  if (!list.fill_vertices.empty()) {
    render::DisplayPrimitive fill;
    fill.kind = render::PrimitiveKind::Fill;
    fill.count = static_cast<std::uint32_t>(list.fill_vertices.size());
    list.primitives.push_back(fill);
  }
  return list;
}

void paint_viewport_cache(ViewportCache& cache, gpu::GpuCanvas* gpu, ImDrawList& draw, const ViewportPaintPlan& plan,
                          const CanvasTransform& canvas, const gpu::Rgb& background, bool show_lineweights) {
  if (!cache.list) return;
  const CanvasTransform& v = plan.view;
  // The list covers more than the viewport, for the pans to come: only its rectangle shows.
  const ImVec2 lo{std::max(float(plan.screen.min_x), v.min_x), std::max(float(plan.screen.min_y), v.min_y)};
  const ImVec2 hi{std::min(float(plan.screen.max_x), v.max_x), std::min(float(plan.screen.max_y), v.max_y)};
  // Written as negations so that a NaN bound also ends the paint.
  if (!(lo.x < hi.x) || !(lo.y < hi.y)) return;
  const gpu::ViewTransform view = view_of(v);
  const gpu::PixelRect rect = rect_of(v);
  // This path cuts to the rectangle alone and does not look at plan.clip.
  if (!gpu) {
    draw.PushClipRect(lo, hi, true);
    gpu::paint_display_list(draw, view, rect, *cache.list, background, show_lineweights, std::nullopt);
    draw.PopClipRect();
    return;
  }
  if (cache.slots_stale) {
    gpu->forget_batches(kViewportCacheSlot);
    gpu->forget_batches(kViewportMaskSlot);
    cache.slots_stale = false;
  }
  std::uint8_t variant = 0;
  if (plan.clip) {
    gpu::ChangeKey mask;
    for (geom::Vec2 p : *plan.clip) mask.f64(p.x).f64(p.y);
    const std::uint64_t mask_key = mask.finish();
    // The origin moves only together with the key, so it stays the one the kept mask batches were
    // built around.
    if (cache.mask_key != mask_key) {
      geom::Extents box;
      for (geom::Vec2 p : *plan.clip)
        if (viewport_finite_point(p)) box.add(p);
      cache.mask_origin = box.is_empty() ? geom::Vec2{0, 0} : geom::point_midpoint(box.min, box.max);
      cache.mask_key = mask_key;
    }
    // The outline lies on the paper as it is now: it is drawn in the layout's own view.
    const gpu::ViewTransform paper = view_of(canvas);
    const gpu::PixelRect whole = rect_of(canvas);
    const std::span<const geom::Vec2> outline = *plan.clip;
    const geom::Vec2 origin = cache.mask_origin;
    // The mask has to be painted before the list, which is then drawn against it with variant 2.
    gpu->paint_batches(
        draw, kViewportMaskSlot, mask_key,
        [&] { return gpu::build_gpu_batches(viewport_mask_list(outline), origin, {0, 0, 0}, false, std::nullopt); },
        origin, paper, whole, 0, 1);
    variant = 2;
  }
  draw.PushClipRect(lo, hi, true);
  const double visible_height = double(v.max_y - v.min_y) / std::max(v.scale, 1e-300);
  const geom::Vec2 origin = gpu::canvas_vertex_origin(cache.list->extents, {v.center_x, v.center_y}, visible_height);
  gpu::ChangeKey key;
  // The view itself is not hashed: a pan or zoom keeps the batches as long as the origin stays the
  // same.
  key.u64(cache.rebuilds).f64(origin.x).f64(origin.y).bytes(background).u8(show_lineweights ? 1 : 0);
  const render::DisplayList& list = *cache.list;
  gpu->paint_batches(draw, kViewportCacheSlot, key.finish(),
                     [&] { return gpu::build_gpu_batches(list, origin, background, show_lineweights, std::nullopt); },
                     origin, view, rect, 0, variant);
  draw.PopClipRect();
}

}  // namespace quodra::ui
