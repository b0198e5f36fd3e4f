// The canvas's GPU renderer: display lists drawn with our own OpenGL 3.3 shaders from
// vertex batches that stay on the GPU between frames. A frame that only pans or zooms
// rewrites a small uniform block and uploads no vertices; batches are rebuilt only when
// their key changes. GL stays inside the .cpp: this header needs no GL headers.
//
// Use, on the UI thread with the window's GL context current:
//   auto canvas = GpuCanvas::create(monitor);            // once, after the context exists
//   canvas->paint(*ImGui::GetWindowDrawList(), list, list_key, view, rect, options);
//   canvas->paint_drag_preview(...);                       // while a command drags
// paint adds an ImGui draw callback that draws when ImGui's OpenGL backend renders;
// the callback restores the GL state it changes and asks the backend to reset its own.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "geom/types.h"
#include "render/display_list.h"
#include "ui/gpu/canvas_view.h"
#include "ui/gpu/drawing_picture.h"
#include "ui/gpu/gpu_batches.h"
#include "ui/gpu/gpu_monitor.h"

struct ImDrawList;

namespace quodra::ui::gpu {

/// How the drawing is shown.
struct PaintOptions {
  Rgb background{33, 40, 48};
  bool show_lineweights = false;
  /// An entity not drawn (the one a command edits in place).
  std::optional<std::uint64_t> leave_out;
};

/// Batches waiting for the renderer. The UI side (or the background rebuild) replaces
/// the content under the lock; the renderer takes it out when it uploads.
struct GpuBatchSlot {
  std::mutex mutex;
  std::optional<GpuBatches> batches;
};

/// The drawing's batches built away from the UI thread, ready for `install_drawing`.
struct PreparedDrawing {
  GpuBatches batches;
  std::uint64_t key = 0;
  geom::Vec2 origin;
  std::vector<std::size_t> infinite_lines;  // indices of construction lines and rays
  double build_ms = 0;
};

/// The key of the drawing's batches: what the list was built from (`list_key`, which the
/// canvas changes whenever it installs another list), the vertex origin, the background,
/// the lineweight display and the entity left out. The view is not part of it.
std::uint64_t batch_cache_key(std::uint64_t list_key, geom::Vec2 origin, const PaintOptions& options);

/// Builds the drawing's batches for that view: pure CPU work, any thread. The origin
/// depends on the view only for drawings more than 2000 view heights across.
PreparedDrawing prepare_drawing(const render::DisplayList& list, std::uint64_t list_key, const ViewTransform& view,
                                const PixelRect& rect, const PaintOptions& options);

/// The zoom level preview batches are cached at: log2 of the scale, rounded.
std::int32_t preview_zoom_level(double scale);

/// One draw of the renderer: which slot, the batches it wants there, and the transform.
/// A batch vertex p lands at window point centre + scale × (x, −y), (x, y) = L·p + u + offset.
struct DrawCall {
  std::shared_ptr<GpuBatchSlot> upload;
  std::uint64_t key = 0;
  float u[2] = {0, 0};        // batch origin − view centre, drawing units
  float centre[2] = {0, 0};   // the rectangle's centre, window pixels
  std::uint32_t slot = 0;     // 0 the drawing, 1 the drag preview, 2 to 5 other draws
  std::uint32_t picture = 0;  // the drawing's picture: 0 the canvas's own, from 1 a tile's
  float linear[4] = {1, 0, 0, 1};  // columns (a, b) and (c, d)
  float offset[2] = {0, 0};
  float scale = 1;            // window pixels per drawing unit
  float dash_period = 0;      // window pixels; 0 solid
  std::uint8_t clip_mode = 0; // 0 normal, 1 write the clip mask, 2 draw inside it
  PixelRect clip;             // drawing is limited to this rectangle
  ViewTransform view;         // what the transform above was made from, for the picture
  PixelRect rect;
};

/// The framebuffer a draw goes to: its size in device pixels and how window pixels map
/// onto it (device = (window − origin) × pixels_per_point).
struct FramebufferInfo {
  int width = 0, height = 0;
  float origin_x = 0, origin_y = 0;
  float pixels_per_point = 1;
};

/// What the renderer reports for the inspection report.
struct GpuStatus {
  std::string gl_version, gl_renderer;
  int stencil_bits = 0;
  int samples = 1;
  bool linear_output = false;
  bool clip_supported = false;
  std::uint64_t error_count = 0;
  bool lost = false;
  std::string last_message;
  double last_build_ms = 0;                 // the drawing's last batch build
  std::uint64_t uploads = 0;                // vertex uploads so far
  std::uint64_t uploaded_bytes = 0;
  std::optional<std::uint64_t> drawing_key; // of the batches last placed for the drawing
  std::uint64_t picture_draws = 0;          // times the drawing was drawn into its picture
  double last_draw_ms = 0;                  // the drawing's last timed draw, finished on the GPU
};

class GpuCanvas {
 public:
  /// Compiles the shaders and creates the view slots in the current GL context; the
  /// monitor (a new one when none is given) receives the errors found later.
  static std::expected<std::unique_ptr<GpuCanvas>, std::string> create(
      std::shared_ptr<GpuDeviceMonitor> monitor = nullptr);
  /// Releases the GL objects; the context must still be current.
  ~GpuCanvas();
  GpuCanvas(const GpuCanvas&) = delete;
  GpuCanvas& operator=(const GpuCanvas&) = delete;

  /// Every frame, inside the ImGui frame: rebuilds the drawing's batches when their key
  /// changed, adds the draw callback for `rect` to the draw list, then the construction
  /// lines and rays as 1-pixel segments across the view.
  void paint(ImDrawList& draw_list, const render::DisplayList& list, std::uint64_t list_key,
             const ViewTransform& view, const PixelRect& rect, const PaintOptions& options);

  /// The drawing's batches, as the last `paint` left them, in another tile of a tiled
  /// canvas with that tile's view. Each tile number (1 to kMaxTilePictures) keeps a
  /// picture of its own. Nothing is drawn before the first `paint`.
  void paint_tile(ImDrawList& draw_list, const render::DisplayList& list, const ViewTransform& view,
                  const PixelRect& rect, const Rgb& background, std::uint32_t tile);
  static constexpr std::uint32_t kMaxTilePictures = 64;

  /// The dragged entities moved by `drag` (drawing units) on the GPU. `make_preview` is
  /// called only when `preview_key` changed (the caller keys what is dragged and the
  /// zoom level, `preview_zoom_level`, never the drag itself).
  void paint_drag_preview(ImDrawList& draw_list, std::uint64_t preview_key,
                          const std::function<render::DisplayList()>& make_preview, const geom::Affine2& drag,
                          const ViewTransform& view, const PixelRect& rect, const Rgb& background);

  /// Any other GPU draw (highlights, a viewport's contents and its clip shape) in slots
  /// 2 to 5: `make` builds batches stored relative to `origin` and is called only when
  /// `key` differs from the last key given for that slot. Clip mode 1 writes the clip
  /// mask inside `rect`, mode 2 then draws only inside it. Other slots are ignored.
  void paint_batches(ImDrawList& draw_list, std::uint32_t slot, std::uint64_t key,
                     const std::function<GpuBatches()>& make, geom::Vec2 origin, const ViewTransform& view,
                     const PixelRect& rect, float dash_period = 0, std::uint8_t clip_mode = 0);

  /// Empties slot `slot` (2 to 5) and forgets its key, so the next `paint_batches` there
  /// builds whatever key it is given. For an owner that starts over with keys that may
  /// repeat the ones it used before. Other slots are ignored.
  void forget_batches(std::uint32_t slot);

  /// Puts batches built by `prepare_drawing` in place, so the next `paint` with the same
  /// key builds nothing.
  void install_drawing(PreparedDrawing prepared);

  /// The CPU side of `paint` without ImGui: updates the drawing's cache and gives the
  /// draw call. The construction lines to draw over it come from `infinite_lines()`.
  DrawCall drawing_call(const render::DisplayList& list, std::uint64_t list_key, const ViewTransform& view,
                        const PixelRect& rect, const PaintOptions& options);
  const std::vector<std::size_t>& infinite_lines() const { return infinite_lines_; }
  /// Draws the call into the current framebuffer now, scissored to its clip rectangle
  /// (GL state restored afterwards).
  void draw(const DrawCall& call, const FramebufferInfo& framebuffer);

  /// Keeps the drawing as a picture between frames (off until asked for).
  void set_picture(const PictureOptions& options) { picture_options_ = options; }
  const PictureOptions& picture_options() const { return picture_options_; }
  /// How long the view must now rest before its picture is drawn afresh.
  double settle_ms() const;
  /// The drawing is cheap enough to be drawn every frame, without its picture.
  bool draws_directly() const;
  /// The picture shows another view than this one: once the view has rested for the
  /// settle time a frame draws it afresh, so the caller asks for a frame then.
  bool picture_owed(const ViewTransform& view, const PixelRect& rect) const;
  /// The last draw showed the drawing's current batches as they are for this view: drawn
  /// directly, or through a picture drawn for this very view (not one moved or scaled).
  bool shows_drawing(const ViewTransform& view, const PixelRect& rect) const;

  GpuStatus status() const;
  /// The screen width and height (device pixels) that a slot's view uniform holds, read
  /// back from the GPU; none for a slot out of range.
  std::optional<std::array<float, 2>> view_screen(std::uint32_t slot) const;
  /// The framebuffer has a stencil buffer, so draws can be limited to a clip mask.
  bool clip_supported() const;
  const std::shared_ptr<GpuDeviceMonitor>& monitor() const { return monitor_; }

  struct Gl;  // the GL objects, defined in the .cpp

 private:
  GpuCanvas(std::unique_ptr<Gl> gl, std::shared_ptr<GpuDeviceMonitor> monitor);
  void add_callback(ImDrawList& draw_list, DrawCall call);
  void draw_now(const DrawCall& call, const FramebufferInfo& framebuffer);
  bool draw_through_picture(const DrawCall& call, const FramebufferInfo& framebuffer);
  bool draw_tile_picture(const DrawCall& call, const FramebufferInfo& framebuffer);
  void paint_infinite_lines(ImDrawList& draw_list, const render::DisplayList& list, const ViewTransform& view,
                            const PixelRect& rect, const Rgb& background);

  std::unique_ptr<Gl> gl_;
  std::shared_ptr<GpuDeviceMonitor> monitor_;
  // The drawing's cache.
  std::shared_ptr<GpuBatchSlot> drawing_slot_ = std::make_shared<GpuBatchSlot>();
  std::optional<std::uint64_t> drawing_key_;
  geom::Vec2 drawing_origin_;
  std::vector<std::size_t> infinite_lines_;
  double last_build_ms_ = 0;
  // The drag preview's cache.
  std::shared_ptr<GpuBatchSlot> preview_slot_ = std::make_shared<GpuBatchSlot>();
  std::optional<std::uint64_t> preview_key_;
  geom::Vec2 preview_origin_;
  // Slots 2 to 5.
  std::array<std::shared_ptr<GpuBatchSlot>, 4> other_slots_{
      std::make_shared<GpuBatchSlot>(), std::make_shared<GpuBatchSlot>(), std::make_shared<GpuBatchSlot>(),
      std::make_shared<GpuBatchSlot>()};
  std::array<std::optional<std::uint64_t>, 4> other_keys_;
  // Draw calls handed to ImGui live until the next frame, when ImGui has drawn them.
  struct QueuedCall;
  std::vector<std::unique_ptr<QueuedCall>> frame_calls_;
  int calls_frame_ = -1;
  // The drawing's picture: the view last asked for and since when.
  PictureOptions picture_options_;
  std::optional<std::pair<ViewTransform, PixelRect>> asked_view_;
  std::chrono::steady_clock::time_point asked_since_;
};

}  // namespace quodra::ui::gpu
