// Floating viewports of a layout: model space drawn through a viewport's transform and
// layer overrides, cut to its rectangle or to the outline of its clip boundary, in
// parallel chunks when model space is large.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

#include "doc/drawing.h"
#include "render/clip_region.h"
#include "render/display_list.h"
#include "render/render_context.h"
#include "render/render_options.h"

namespace quodra::render {

/// What viewport contents are cut to: a rectangle, or a prepared polygon.
using ClipSpec = std::variant<Extents, std::shared_ptr<const ClipRegion>>;

struct ResolvedPlotStyles;

/// What the chunk workers of one viewport share (read only, but for the counters).
struct ViewportChunkShared {
  std::shared_ptr<std::atomic<std::uint64_t>> instances;
  std::shared_ptr<std::atomic<std::uint64_t>> units;
  std::uint64_t units_base = 0;
  std::shared_ptr<const RenderOptions> options;
  bool plot_output = false;
  /// The draw state every entity of the viewport starts from, but for its id.
  const DrawState* start = nullptr;
  const doc::Drawing* drawing = nullptr;
  /// Model space the viewport shows; entities wholly outside it are not drawn.
  Extents window;
  std::optional<std::uint64_t> leave_out;
  std::shared_ptr<const ResolvedPlotStyles> styles;  ///< the plot styles shown, if any
};

/// The draw state at the top of a viewport's contents.
DrawState viewport_draw_state(double linetype_scale, const doc::Viewport& viewport, const doc::Drawing& drawing,
                              const Affine2& transform);

/// Draws a viewport of a layout into the layout's list: its border (unless clipped)
/// and its contents. Nothing for the sheet's own viewport (id 1), an invisible or
/// hidden one, or one on a frozen layer. `allow_parallel` false keeps a large model
/// space on the calling thread.
void render_viewport(RenderContext& ctx, const doc::Drawing& drawing, const doc::Entity& entity,
                     const doc::Viewport& viewport, bool allow_parallel = true);

/// Model space as the viewport shows it, cut to the clip and appended to the parent.
void render_viewport_contents(RenderContext& parent, const doc::Drawing& drawing, const doc::Viewport& viewport,
                              const Extents& clip_bounds, const ClipSpec& clip, double mm_per_unit,
                              bool allow_parallel = true);

/// One slice of model space for the parallel road, into a list of its own.
DisplayList render_viewport_chunk(const ViewportChunkShared& shared, std::span<const doc::Entity* const> entities);

/// Appends one clipped piece to the list as a primitive styled like `templ`, of the
/// given kind; a piece too short for its kind is dropped; `layer` is the source
/// primitive's layer index when it kept one.
void push_clipped_primitive(DisplayList& dest, const DisplayPrimitive& templ, PrimitiveKind kind,
                            const std::vector<geom::Vec2>& points, std::optional<std::uint32_t> layer);

/// Appends the source's primitives cut to the clip; infinite lines become strokes.
/// Layer indices follow their primitives; exact curves and glyph records follow the
/// strokes and fills that pass whole.
void clip_merge_display_list(DisplayList& dest, const DisplayList& source, const ClipSpec& clip);

/// The draw state model space starts from in a viewport: mapped onto the paper by the
/// viewport's centre, height, view centre and view height, dashes kept at their paper
/// length while PSLTSCALE is on, annotative objects at the viewport's scale; none when
/// the viewport's sizes give no usable mapping.
std::optional<DrawState> viewport_start_state(const doc::Drawing& drawing, const doc::Viewport& viewport);

/// Entities not stored in the drawing (a command's preview) drawn as the viewport of a
/// layout shows model space, onto the layout's paper, neither cut to the viewport nor to
/// a window; none when the handle names no viewport of that layout with a usable mapping.
std::optional<DisplayList> render_entities_through_viewport(const doc::Drawing& drawing, std::string_view layout,
                                                            doc::Handle viewport, std::span<const doc::Entity> entities,
                                                            const RenderOptions& request);

/// The contents of one floating viewport of a layout (none: model space) cut to the
/// paper window, for a view through that viewport; empty when the handle names no
/// drawable viewport or the window is unusable.
DisplayList render_viewport_by_handle(const doc::Drawing& drawing, std::optional<std::string_view> layout,
                                      doc::Handle viewport, const Extents& paper_window, const RenderOptions& request);

}  // namespace quodra::render
