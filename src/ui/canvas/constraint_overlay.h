// The parametric model drawn over the canvas: every shown dimensional constraint as a
// dynamic dimension labelled name=value, a bar of icons beside each constrained object,
// coincident markers and the drawing's degrees of freedom. The two engine queries behind
// it are cached until the document changes; what the pointer rests on (a label or a bar
// icon) highlights the geometry it constrains.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "doc/handle.h"
#include "geom/types.h"
#include "ui/canvas/canvas_view.h"
#include "ui/canvas/entity_lists.h"
#include "ui/look/engine_readers.h"
#include "ui/look/theme.h"

struct ImDrawList;

namespace quodra::doc {
struct Drawing;
struct GeomRef;
}  // namespace quodra::doc

namespace quodra::ui {

struct AppState;

struct ConstraintOverlayState {
  /// The document's change counter and display generation and its drawing at the last refresh.
  std::optional<std::tuple<std::uint64_t, std::uint64_t, const void*>> key;
  std::vector<engine_records::Glyph> glyphs;
  engine_records::Dof dof;
  std::uint64_t refreshes = 0;
  /// Looked up every frame, so indexed once a refresh: glyph by constraint id, object
  /// degrees of freedom by handle.
  std::unordered_map<std::uint32_t, std::size_t> glyph_of;
  std::unordered_map<doc::Handle, std::size_t> dof_of;
  /// The objects under the hovered label or icon, and the highlight list drawn for them.
  std::vector<doc::Handle> hovered;
  SelectionListCache hover_list;
};

/// The drawing point a reference designates, or none (unknown object, kind or index).
std::optional<geom::Vec2> geom_ref_point(const doc::Drawing& d, const doc::GeomRef& ref);

/// `decimals` decimals (at most 65535), then trailing zeros and a bare point removed.
std::string format_trimmed(double value, unsigned decimals);

struct DofBadge {
  std::string text;
  Rgba colour;
};
/// The badge of a degrees-of-freedom status: over, fully, or under with a count.
std::optional<DofBadge> dof_badge(std::string_view status, std::optional<std::uint64_t> count);

/// A dynamic dimension on screen: its lines, arrow tips and label.
struct DimensionShape {
  std::vector<std::pair<ScreenPoint, ScreenPoint>> lines;
  std::vector<ScreenPoint> arc;  ///< an angular dimension's arc
  std::vector<std::pair<ScreenPoint, ScreenPoint>> arrows;  ///< tip, pointing away from
  ScreenPoint label;
};
/// The dimension of a dimensional constraint through the view; none when its references
/// give no measurable geometry.
std::optional<DimensionShape> dimension_shape(const doc::Drawing& d, std::string_view kind,
                                              const std::vector<doc::GeomRef>& refs, const CanvasTransform& view);

struct BarGroup {
  geom::Vec2 anchor;
  doc::Handle handle;
  std::vector<std::pair<std::string, std::uint32_t>> entries;  ///< kind, constraint id
};
struct BarLayout {
  std::vector<geom::Vec2> coincident;
  std::vector<BarGroup> groups;
};
/// Markers and bar groups from the glyph records (dimensional ones skipped, at most
/// 5,000 taken); `shows_bar` says whether an object carries bars.
BarLayout collect_constraint_bars(const std::vector<engine_records::Glyph>& glyphs,
                                  const std::function<bool(doc::Handle)>& shows_bar);

struct BarRect {
  float x = 0, y = 0, w = 0, h = 0;
};
/// The bars placed in one frame, bucketed by 64-point cells so that each new bar is
/// tested only against its neighbours.
struct BarPlacer {
  std::vector<BarRect> placed;
  std::unordered_map<std::int64_t, std::vector<std::uint32_t>> cells;
  /// Moves the rectangle down by 24 points while it touches or overlaps a placed one (at
  /// most 12 moves), then records it.
  BarRect place(BarRect r);
};

/// Refreshes the cache when the document changed and paints the overlay; the hovered
/// objects are kept in the state for the canvas's highlight.
void paint_constraint_overlay(AppState& app, ConstraintOverlayState& state, ImDrawList& draw, const CanvasTransform& view);

}  // namespace quodra::ui
