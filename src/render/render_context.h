// The state of one render (one chunk, one viewport): the list being built, the
// per-entity state, the point budget, and the emitters that write primitives.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "doc/drawing.h"
#include "geom/types.h"
#include "render/display_list.h"
#include "render/render_options.h"

namespace quodra::render {

using geom::Affine2;

struct ResolvedPlotStyles;
struct PreparedHatch;

/// The drawing state handed down to every emitter of one entity; block references
/// and dimension blocks pass a copy with their transform and inherited properties.
struct DrawState {
  std::optional<std::uint32_t> inherited_named_style;
  std::string inherited_linetype = "Continuous";
  std::optional<std::string> inherited_layer;
  const doc::Drawing* drawing = nullptr;
  std::vector<std::string> frozen_layers;
  std::vector<std::pair<std::string, doc::Color>> layer_colors;
  std::vector<std::pair<std::string, std::string>> layer_plot_styles;
  Affine2 transform;
  std::uint64_t depth = 0;
  std::uint64_t entity_id = 0;
  double linetype_scale = 1.0;
  doc::Lineweight inherited_lineweight = doc::Lineweight::default_weight();
  doc::Color inherited_color = doc::Color::index(7);
  std::uint8_t inherited_transparency = 0;
  /// The entity lies in a layout's paper space, where annotative objects show at 1:1.
  bool paper_space = false;
  /// Drawing units per paper unit at which annotation shows where the entity is drawn
  /// through a floating viewport (the viewport's own scale); none: the drawing's
  /// current annotation scale.
  std::optional<double> anno_factor;
};

/// The top-level draw state of an entity drawn directly in a view.
DrawState top_level_draw_state(const doc::Drawing& drawing, std::uint64_t entity_id);

/// One render's working state, used by one thread. Parallel workers each own one and
/// share only the options and the two atomic counters.
struct NearContext;  // the block-geometry cache of view culling

struct RenderContext {
  DisplayList list;
  std::optional<std::uint32_t> named_style;
  std::shared_ptr<const RenderOptions> options;
  /// Flattened polylines of block content by (vertex array address, vertex count,
  /// rounded tolerance bits); lives no longer than the geometry it names.
  std::map<std::tuple<std::uintptr_t, std::size_t, std::uint64_t>, std::shared_ptr<const std::vector<Vec2>>>
      flatten_cache;
  std::uint64_t flatten_cached_points = 0;
  std::shared_ptr<const ResolvedPlotStyles> plot_styles;
  std::shared_ptr<std::atomic<std::uint64_t>> shared_instances;
  std::uint64_t units_base = 0;
  std::uint64_t units_reported = 0;
  std::shared_ptr<std::atomic<std::uint64_t>> shared_units;
  bool plot_output = false;
  std::uint8_t transparency = 0;
  /// Hatches of block content prepared once per request, by the stored entity they
  /// come from (at most 4 variants each), and the values they hold in all.
  std::unordered_map<const doc::Entity*, std::vector<std::shared_ptr<PreparedHatch>>> hatch_cache;
  std::shared_ptr<std::uint64_t> hatch_budget = std::make_shared<std::uint64_t>(0);
  /// The block boxes that cull references against the options' clip, taken on first need.
  std::shared_ptr<NearContext> block_cache;
};

RenderContext new_render_context(std::shared_ptr<const RenderOptions> options, bool plot_output,
                                 std::shared_ptr<const ResolvedPlotStyles> plot_styles = nullptr);

/// Points held (a text box counting 4) less those already reported to the shared
/// counter, plus the shared counter: what the point budget is tested against.
std::uint64_t size_measure(const RenderContext& ctx);

/// Adds what the list grew by since the last report to the shared point counter, when
/// the context has one (parallel workers call it after each entity).
void report_shared_units(RenderContext& ctx);

/// Pushes a stroke of every point, whatever the count.
void emit_polyline(RenderContext& ctx, const DrawState& ds, PackedColor color, float width,
                   std::span<const Vec2> points);
/// A width-0 stroke; nothing for fewer than two points.
void emit_hairline(RenderContext& ctx, const DrawState& ds, PackedColor color, std::span<const Vec2> points);
/// A stroke with a lineweight; nothing for fewer than two points.
void emit_styled_polyline(RenderContext& ctx, const DrawState& ds, PackedColor color, float width,
                          std::span<const Vec2> points);
/// Filled triangles (every three points one); nothing for fewer than three points.
void emit_styled_polygon(RenderContext& ctx, std::uint64_t entity_id, PackedColor color,
                         std::span<const Vec2> triangles, const Affine2& transform);
/// A glyph's stand-in: a fill of no points, whose box its glyph record gives
/// (stand_in_triangles), counted against the point budget as its six points. The list's
/// extents are left as they were: the caller adds the glyph's own.
void emit_styled_stand_in(RenderContext& ctx, std::uint64_t entity_id, PackedColor color);
void emit_point(RenderContext& ctx, const DrawState& ds, PackedColor color, double x, double y);
/// kind: Xline or Ray. The stored direction is the transformed unit direction or (0, 0).
void emit_infinite_line(RenderContext& ctx, const DrawState& ds, PackedColor color, Vec2 base, Vec2 dir,
                        PrimitiveKind kind);
/// Only when the options ask for text boxes instead of text and the budget allows.
void emit_text_box(RenderContext& ctx, const DrawState& ds, const std::optional<std::array<Vec2, 4>>& corners);

/// The layer's colour: the viewport's override first, then the layer table.
std::optional<doc::Color> layer_color(const DrawState& ds, std::string_view layer);

/// The polyline as points for the screen, leaving out pieces that lie within the
/// tolerance of the point drawn last. The tolerance is rounded down to a power of two;
/// with `use_cache` the result is kept in the context for the same vertices.
std::shared_ptr<const std::vector<Vec2>> flatten_polyline_cached(RenderContext& ctx,
                                                                 std::span<const geom::PolyVertex> vertices,
                                                                 bool closed, double tolerance, bool use_cache);

DisplayList take_display_list(RenderContext& ctx);

}  // namespace quodra::render
