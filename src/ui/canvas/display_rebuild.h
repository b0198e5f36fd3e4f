// The canvas's display list of the current drawing, kept current every frame: an edit
// is rebuilt on the UI thread in the frame that made it; a pan or zoom beyond what the
// list covers is rebuilt on a background thread while the old list stays on screen.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>

#include "render/display_list.h"
#include "render/render_options.h"
#include "ui/canvas/canvas_view.h"
#include "ui/gpu/gpu_canvas.h"

namespace quodra::engine {
struct Session;
}

namespace quodra::ui {

/// One visible view of the canvas: the drawing rectangle it shows and its drawing
/// units per canvas point. The main view comes first.
struct ViewRegion {
  double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  double units_per_point = 1;
};

/// What a built list shows. The identity (all but the levels and the viewport hash)
/// changes with the content; the rest with the view.
struct DisplayListKey {
  std::uint64_t document_id = 0;
  std::uint64_t revision = 0;            ///< the document's change counter
  std::uint64_t display_generation = 0;  ///< what is shown changed without an edit
  const void* drawing = nullptr;
  std::int32_t main_level = 0;
  std::int32_t finest_level = 0;
  bool show_lineweights = false;
  bool show_transparency = false;
  std::uint64_t viewport_hash = 0;
  bool same_identity(const DisplayListKey& o) const {
    return document_id == o.document_id && revision == o.revision && display_generation == o.display_generation &&
           drawing == o.drawing && show_lineweights == o.show_lineweights && show_transparency == o.show_transparency;
  }
  friend bool operator==(const DisplayListKey&, const DisplayListKey&) = default;
};

/// Model space kept as one list per layer, with the options it was drawn with.
struct CanvasLayerLists;

struct RebuildResult {
  render::DisplayList list;
  double render_ms = 0;
  std::optional<gpu::PreparedDrawing> batches;  ///< made on the rebuild thread too
};

/// The one-shot channel of a background rebuild: a result, or closed without one when
/// the job failed.
struct RebuildChannel {
  std::mutex mutex;
  std::optional<RebuildResult> result;
  bool closed = false;
};

struct RebuildJob {
  DisplayListKey key;
  std::uint64_t serial = 0;  ///< of the list it will install
  std::uint64_t content = 0;  ///< what the list it will install is drawn from
  std::optional<render::Rect> window;  ///< none: the whole drawing
  std::shared_ptr<const doc::Drawing> drawing;  ///< what it renders
  std::shared_ptr<RebuildChannel> channel;
  std::shared_ptr<std::atomic<bool>> cancel;
};

/// What the last frame's call did.
enum class RebuildWay : std::uint8_t { UpToDate, Waiting, Background, Synchronous };

using RenderFunction = std::function<render::DisplayList(const doc::Drawing&, std::optional<std::string_view> layout,
                                                         const render::RenderOptions&)>;
/// Starts a detached thread running the work; false when no thread could be started.
using SpawnFunction = std::function<bool(std::function<void()> work, std::string& error)>;
/// The GPU batches of a list, made on the rebuild thread while the GPU renderer paints.
using PrepareFunction = std::function<gpu::PreparedDrawing(const render::DisplayList&, std::uint64_t serial)>;

struct CanvasDisplayState {
  std::shared_ptr<const render::DisplayList> list;  ///< the list being painted
  std::uint64_t serial = 0;  ///< identifies the list for the caches built from it
  std::uint64_t last_serial = 0;
  /// A key of everything the list was drawn from: lists with the same one hold the same
  /// primitives in the same order, so what is worked out from their indices survives a
  /// switch to another drawing and back.
  std::uint64_t content = 0;
  DisplayListKey key;
  std::optional<render::Rect> window;
  std::uint64_t generation = 0;  ///< counts installed lists
  double build_ms = 0;
  std::optional<RebuildJob> job;  ///< at most one
  RebuildWay last_way = RebuildWay::UpToDate;
  /// The batches that came with the installed list, for the GPU renderer to take.
  std::optional<gpu::PreparedDrawing> batches;
  /// The drawing the list was built from.
  std::shared_ptr<const doc::Drawing> drawn;
  /// Model space kept layer by layer, made at the first change of layers alone, so
  /// that switching a layer off, on, freezing or thawing it draws only that layer
  /// again; dropped by any other change and by a rebuild for another view.
  std::shared_ptr<CanvasLayerLists> layers;
  /// The layout's active viewport while its contents come from a cache of their own:
  /// the list leaves them out and does not follow that viewport's view.
  std::optional<doc::Handle> cached_viewport;
  /// Set when `render` was left to the default: model space then goes through `layers`.
  bool by_layer = false;
  // How lists are rendered and threads started; tests put their own in. `prepare` is
  // set while the GPU renderer paints.
  RenderFunction render;
  SpawnFunction spawn;
  PrepareFunction prepare;
};

/// ⌊log2(max(units per point, 1e-300))⌋, NaN as 0, clamped to the 32-bit range.
std::int32_t level_of_units(double units_per_point);
/// Each region grown on every side by half its larger side, united; none (the whole
/// drawing) when a region is inverted or its margin is not finite.
std::optional<render::Rect> coverage_window(std::span<const ViewRegion> regions);

/// The canvas's own render of a space for a list covering `options.window`: a large
/// model space draws only the entities that may show inside it.
render::DisplayList render_canvas_view(const doc::Drawing& drawing, std::optional<std::string_view> layout,
                                       const render::RenderOptions& options);

/// How many layer groups the last list drawn by layer drew again; none when the list
/// was not drawn by layer.
std::optional<std::size_t> layer_groups_drawn(const CanvasDisplayState& state);

/// Brings the list up to date for this frame. `repaint` is called from the rebuild
/// thread when its result is ready, or when it failed.
void rebuild_canvas_display_list(CanvasDisplayState& state, const engine::Session& session,
                                 const CanvasTransform& transform, std::span<const ViewRegion> regions,
                                 std::function<void()> repaint);

}  // namespace quodra::ui
