#include "ui/canvas/display_rebuild.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>
#include <thread>

#include "engine/log/engine_log.h"
#include "engine/session/document_views.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "engine/spatial/spatial_cache.h"
#include "render/layer_lists.h"
#include "render/plot_styles.h"
#include "render/render_view.h"
#include "ui/canvas/entity_lists.h"
#include "ui/gpu/change_key.h"
#include "ui/shell/failure.h"

namespace quodra::ui {

namespace {

constexpr std::string_view kListTarget = "quodra::ui::canvas::list";
constexpr std::string_view kRebuildTarget = "quodra::ui::canvas::rebuild";

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// The render's inputs besides the drawing, which the key names by its document,
// revision and snapshot.
std::uint64_t content_key(const DisplayListKey& key, const std::optional<std::string>& layout,
                          const render::RenderOptions& options, bool by_layer) {
  gpu::ChangeKey k;
  k.u64(key.document_id).u64(key.revision).u64(key.display_generation);
  k.u64(reinterpret_cast<std::uintptr_t>(key.drawing));
  k.u32(static_cast<std::uint32_t>(key.main_level)).u32(static_cast<std::uint32_t>(key.finest_level));
  k.u8(key.show_lineweights).u8(key.show_transparency).u64(key.viewport_hash);
  k.u8(layout.has_value());
  if (layout) k.u64(layout->size()).bytes({reinterpret_cast<const std::uint8_t*>(layout->data()), layout->size()});
  k.u8(options.window.has_value());
  if (const std::optional<render::Rect>& w = options.window) k.f64(w->min_x).f64(w->min_y).f64(w->max_x).f64(w->max_y);
  k.f64(options.point_size_reference);
  k.u8(options.skip_viewport.has_value()).u64(options.skip_viewport ? options.skip_viewport->value : 0);
  k.u8(by_layer);  // lists put together layer by layer order their primitives otherwise
  return k.finish();
}


bool default_spawn(std::function<void()> work, std::string& error) {
  try {
    std::thread([work = std::move(work)] {
      set_current_thread_name("vantel-regen");
      work();
    }).detach();
    return true;
  } catch (const std::system_error& e) {
    error = e.what();
    return false;
  }
}

bool window_inside(const render::Rect& r, const std::optional<render::Rect>& window) {
  return !window || (r.min_x >= window->min_x && r.max_x <= window->max_x && r.min_y >= window->min_y &&
                     r.max_y <= window->max_y);
}

// Changes exactly when the floating viewport that work goes through, or its view, does;
// one drawn from its own cache counts by its handle alone.
std::uint64_t viewport_hash(const engine::DocumentSlot& slot, std::optional<doc::Handle> cached) {
  gpu::ChangeKey h;
  if (cached) {
    h.u64(2).u64(cached->value);
  } else if (auto vp = engine::active_viewport(slot)) {
    h.u64(1).u64(vp->first.value);
    h.f64(vp->second.view_center.x).f64(vp->second.view_center.y).f64(vp->second.view_height);
  } else {
    h.u64(0);
  }
  return h.finish();
}

void clear_job(CanvasDisplayState& state) {
  if (!state.job) return;
  state.job->cancel->store(true);
  state.job.reset();
}

}  // namespace

struct CanvasLayerLists {
  render::LayerDisplayLists lists;
  render::RenderOptions options;
  std::size_t drawn = 0;  // groups the last update drew again
};

namespace {

bool same_rect(const std::optional<render::Rect>& a, const std::optional<render::Rect>& b) {
  if (!a || !b) return !a && !b;
  return a->min_x == b->min_x && a->min_y == b->min_y && a->max_x == b->max_x && a->max_y == b->max_y;
}

// Lists drawn with other options than these are of no use for them.
bool drawn_alike(const render::RenderOptions& a, const render::RenderOptions& b) {
  return same_rect(a.window, b.window) && a.pixel_size == b.pixel_size && a.curve_tolerance == b.curve_tolerance &&
         a.lineweights == b.lineweights && a.transparency == b.transparency;
}

// Model space through per-layer lists: those drawn alike are brought up to the
// drawing (only changed layers are drawn again), others are started afresh.
render::DisplayList render_by_layer(std::shared_ptr<CanvasLayerLists>& layers, const doc::Drawing& drawing,
                                    const render::RenderOptions& options) {
  if (!layers || !drawn_alike(layers->options, options)) {
    layers = std::make_shared<CanvasLayerLists>();
    layers->options = options;
  }
  layers->drawn = layers->lists.update(drawing, options);
  return layers->lists.shown();
}

// Layer lists hold model space as the canvas shows it, without plot styles shown.
bool layered_space(const engine::DocumentSlot& slot) {
  return !slot.current_layout && !render::view_plot_style_table(*slot.drawing, std::nullopt, {}, false);
}

}  // namespace

// A large model space draws only what its spatial index finds in the window the list
// covers, so a list for a close view costs what the view shows rather than the
// drawing; each entity found is drawn whole, so what is in view is drawn as before.
render::DisplayList render_canvas_view(const doc::Drawing& drawing, std::optional<std::string_view> layout,
                                       const render::RenderOptions& options) {
  if (!layout && options.window) {
    const render::Rect& w = *options.window;
    if (auto entities = engine::entities_meeting_box(drawing, std::nullopt, {{w.min_x, w.min_y}, {w.max_x, w.max_y}}))
      return render::render_model_entities(drawing, options, *entities);
  }
  return render::render_view(drawing, layout, options, false);
}

std::optional<std::size_t> layer_groups_drawn(const CanvasDisplayState& state) {
  if (!state.layers) return std::nullopt;
  return state.layers->drawn;
}

std::int32_t level_of_units(double units_per_point) { return floor_log2_level(units_per_point); }

std::optional<render::Rect> coverage_window(std::span<const ViewRegion> regions) {
  if (regions.empty()) return std::nullopt;
  constexpr double big = std::numeric_limits<double>::max();
  render::Rect out{big, big, -big, -big};
  for (const ViewRegion& r : regions) {
    if (!(r.min_x <= r.max_x) || !(r.min_y <= r.max_y)) return std::nullopt;
    double w = r.max_x - r.min_x, h = r.max_y - r.min_y;
    if (std::isinf(w)) w = big;
    if (std::isinf(h)) h = big;
    const double margin = std::fmax(w, h) / 2;
    if (!std::isfinite(margin)) return std::nullopt;
    out.min_x = std::fmin(out.min_x, r.min_x - margin), out.min_y = std::fmin(out.min_y, r.min_y - margin);
    out.max_x = std::fmax(out.max_x, r.max_x + margin), out.max_y = std::fmax(out.max_y, r.max_y + margin);
  }
  return out;
}

void rebuild_canvas_display_list(CanvasDisplayState& state, const engine::Session& session,
                                 const CanvasTransform& transform, std::span<const ViewRegion> regions,
                                 std::function<void()> repaint) {
  const engine::DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return;
  if (!state.render) {
    state.render = render_canvas_view;
    state.by_layer = true;
  }
  if (!state.spawn) state.spawn = default_spawn;

  DisplayListKey key;
  key.document_id = slot->id;
  key.revision = engine::content_revision(*slot);
  key.display_generation = slot->display_generation;
  key.drawing = slot->drawing.get();
  key.main_level = zoom_level(transform.scale);
  key.finest_level = key.main_level;
  for (const ViewRegion& r : regions) key.finest_level = std::min(key.finest_level, level_of_units(r.units_per_point));
  key.show_lineweights = session.settings.lwdisplay;
  key.show_transparency = session.settings.transparencyDisplay;
  key.viewport_hash = viewport_hash(*slot, state.cached_viewport);

  // A finished background job: installed when it still shows this content.
  if (state.job) {
    std::optional<RebuildResult> result;
    bool closed = false;
    {
      std::lock_guard lock(state.job->channel->mutex);
      result = std::move(state.job->channel->result);
      state.job->channel->result.reset();
      closed = state.job->channel->closed;
    }
    if (result) {
      if (state.list && state.job->key.same_identity(key) && state.job->key.viewport_hash == key.viewport_hash) {
        ++state.generation;
        state.list = std::make_shared<const render::DisplayList>(std::move(result->list));
        state.serial = state.job->serial;
        state.content = state.job->content;
        state.batches = std::move(result->batches);
        state.drawn = state.job->drawing;
        state.layers.reset();
        state.key = state.job->key;
        state.window = state.job->window;
        state.build_ms = result->render_ms;
      }
      clear_job(state);
    } else if (closed) {
      engine::log_record(engine::LogLevel::Warning, kListTarget,
                         "canvas: a background rebuild failed; rebuilding on the UI thread");
      clear_job(state);
      state.list.reset();
    }
  }

  std::optional<render::Rect> united;
  for (const ViewRegion& r : regions) {
    if (!(r.min_x <= r.max_x) || !(r.min_y <= r.max_y)) continue;
    if (!united) {
      united = render::Rect{r.min_x, r.min_y, r.max_x, r.max_y};
      continue;
    }
    united->min_x = std::fmin(united->min_x, r.min_x), united->min_y = std::fmin(united->min_y, r.min_y);
    united->max_x = std::fmax(united->max_x, r.max_x), united->max_y = std::fmax(united->max_y, r.max_y);
  }
  auto covers = [&](const std::optional<render::Rect>& window) { return !united || window_inside(*united, window); };

  if (state.list && state.key == key && covers(state.window)) {
    state.last_way = RebuildWay::UpToDate;
    return;
  }
  bool background = false;
  if (state.list && state.key.same_identity(key)) {
    if (state.job && state.job->key == key && covers(state.job->window)) {
      state.last_way = RebuildWay::Waiting;
      return;
    }
    clear_job(state);
    background = state.key.viewport_hash == key.viewport_hash;
  } else {
    clear_job(state);
  }

  render::RenderOptions options;
  options.window = coverage_window(regions);
  // Curves are flattened to half the main view's zoom step; the pixel size, below which
  // dashes go solid and dense hatches fill, is twice the finest view's step.
  options.curve_tolerance = std::ldexp(0.5, key.main_level);
  options.pixel_size = std::ldexp(2.0, key.finest_level);
  // Point markers sized relative to the screen follow the space's saved view height.
  options.point_size_reference = engine::current_view(*slot).height;
  options.lineweights = key.show_lineweights;
  options.transparency = key.show_transparency;
  options.skip_viewport = state.cached_viewport;
  const std::optional<std::string> layout = slot->current_layout;
  // A change of layers alone is drawn from the layer lists; any other change, and a
  // rebuild for another view, renders the whole list, which is faster than drawing
  // every layer's list again.
  const bool by_layer = state.by_layer && state.list && state.drawn && layered_space(*slot) &&
                        state.drawn->layers != slot->drawing->layers &&
                        render::differs_only_in_layers(*state.drawn, *slot->drawing);
  if (!by_layer) state.layers.reset();

  if (background) {
    auto channel = std::make_shared<RebuildChannel>();
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    options.stop = cancel;
    const std::uint64_t serial = ++state.last_serial;
    auto work = [drawing = slot->drawing, layout, options, channel, cancel, render = state.render,
                 prepare = state.prepare, serial, repaint] {
      std::optional<RebuildResult> result;
      try {
        const Clock::time_point t0 = Clock::now();
        render::DisplayList list = render(*drawing, layout, options);
        const double render_ms = ms_since(t0);
        std::optional<gpu::PreparedDrawing> batches;
        if (prepare && !cancel->load()) batches = prepare(list, serial);
        if (!cancel->load()) result = RebuildResult{std::move(list), render_ms, std::move(batches)};
      } catch (...) {
        // The channel closes without a result: the UI thread rebuilds.
      }
      const bool wake = result || !cancel->load();
      {
        std::lock_guard lock(channel->mutex);
        channel->result = std::move(result);
        channel->closed = true;
      }
      if (wake && repaint) repaint();
    };
    std::string error;
    if (state.spawn(std::move(work), error)) {
      state.job = RebuildJob{key, serial, content_key(key, layout, options, false),
                             options.window, slot->drawing, std::move(channel), std::move(cancel)};
      state.last_way = RebuildWay::Background;
      return;
    }
    engine::log_record(engine::LogLevel::Warning, kRebuildTarget,
                       "canvas: could not start a regen thread (" + error + "); rebuilding on the UI thread");
    options.stop.reset();
  }

  // A change of layers keeps the window the list was drawn for while it still covers
  // the view, so that the layer lists drawn for it serve again.
  if (by_layer && state.window && covers(state.window)) options.window = state.window;
  const Clock::time_point t0 = Clock::now();
  state.list = std::make_shared<const render::DisplayList>(
      by_layer ? render_by_layer(state.layers, *slot->drawing, options) : state.render(*slot->drawing, layout, options));
  state.serial = ++state.last_serial;
  state.content = content_key(key, layout, options, by_layer);
  state.batches.reset();  // the GPU renderer builds them for this list itself
  state.drawn = slot->drawing;
  state.key = key;
  state.window = options.window;
  ++state.generation;
  state.build_ms = ms_since(t0);
  state.last_way = RebuildWay::Synchronous;
}

}  // namespace quodra::ui
