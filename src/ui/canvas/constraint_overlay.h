// The parametric model drawn over the canvas: every shown dimensional constraint as a
// dynamic dimension labelled name=value, a bar of icons beside each constrained object,
// coincident markers and the drawing's degrees of freedom. The two engine queries behind
// it are cached until the document changes, and the screen layout built from them until
// the view or the display settings change too; what the pointer rests on (a label or a bar
// icon) highlights the geometry it constrains, and a double click on a label edits its
// expression in place.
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
#include "ui/look/small_rows.h"
#include "ui/look/theme.h"

struct ImDrawList;

namespace quodra::doc {
struct Drawing;
struct GeomRef;
}  // namespace quodra::doc

namespace quodra::ui {

struct AppState;

/// The drawing point a reference designates, or none (unknown object, kind or index).
std::optional<geom::Vec2> geom_ref_point(const doc::Drawing& d, const doc::GeomRef& ref);

/// `decimals` decimals (at most 65535), then trailing zeros and a bare point removed.
std::string format_trimmed(double value, unsigned decimals);

/// What a dimensional constraint's label shows after "name=": the value in drawing units
/// (degrees with a degree sign for an angle) when the expression is a plain number and the
/// value is known, else the expression as stored, so that d2=d1*2 keeps its formula.
std::string dimension_value_text(std::string_view kind, std::string_view expr, std::optional<double> value,
                                 std::int64_t lunits, std::int64_t luprec);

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

/// A dimensional constraint as laid out on screen for the current view.
struct PlacedDimension {
  std::size_t constraint = 0;  ///< its index in the drawing's constraints
  DimensionShape shape;
  bool unsatisfied = false;
  std::string label;  ///< name=value
  /// Whether the label is shown: only near the canvas are labels laid out and hit.
  bool labelled = false;
  float lo_x = 0, lo_y = 0, hi_x = 0, hi_y = 0;  ///< the label's box
};
/// A bar group placed on screen, with its degrees-of-freedom strip.
struct PlacedBar {
  std::size_t group = 0;  ///< its index in the layout's groups
  BarRect rect;
  std::size_t icons = 0;
  std::optional<DofBadge> badge;
};
/// What the overlay draws, kept while the drawing, the view and the shown sets stay.
struct OverlayLayout {
  struct Key {
    std::tuple<std::uint64_t, std::uint64_t, const void*> document;
    CanvasTransform view;
    bool bars_visible = true, dims_visible = true;
    std::vector<doc::Handle> bar_exceptions, dim_exceptions;
    std::int64_t units = 2, decimals = 4;
    float font_size = 0;
    /// The badges' texts are kept translated, so a new interface language lays them out anew.
    std::string language;
    friend bool operator==(const Key& a, const Key& b) {
      const auto view = [](const CanvasTransform& t) {
        return std::tuple{t.min_x, t.min_y, t.max_x, t.max_y, t.center_x, t.center_y, t.scale, t.twist};
      };
      return a.document == b.document && view(a.view) == view(b.view) && a.bars_visible == b.bars_visible &&
             a.dims_visible == b.dims_visible && a.bar_exceptions == b.bar_exceptions &&
             a.dim_exceptions == b.dim_exceptions && a.units == b.units && a.decimals == b.decimals && a.font_size == b.font_size &&
             a.language == b.language;
    }
  };
  std::optional<Key> key;
  std::uint64_t builds = 0;
  std::vector<PlacedDimension> dimensions;
  std::vector<ScreenPoint> coincident;
  BarLayout bars;
  std::vector<PlacedBar> placed;
};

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
  OverlayLayout layout;
  /// The objects under the hovered label or icon, and the highlight list drawn for them.
  std::vector<doc::Handle> hovered;
  SelectionListCache hover_list;
  /// The expression edited in place at a label, the left edge and middle of that label,
  /// and the solver's refusal of the last value applied.
  std::optional<DimconEdit> editing;
  float edit_x = 0, edit_y = 0;
  std::optional<std::string> edit_refusal;
  std::uint64_t edits = 0;  ///< one more for each edit, so that each field starts afresh
  /// The toolkit frame in which the bars were last painted: a click is tested against
  /// them only in that frame or the next, never against bars no longer shown.
  int bars_frame = -1;
};

/// Draws the icon of a constraint kind in the 14-point square centred on the given point;
/// false (a plain ring drawn) for a kind it has no icon for.
bool paint_constraint_icon(ImDrawList& draw, std::string_view kind, float cx, float cy, unsigned colour);

/// Refreshes the cache when the document changed and paints the overlay; the hovered
/// objects are kept in the state for the canvas's highlight.
void paint_constraint_overlay(AppState& app, ConstraintOverlayState& state, ImDrawList& draw, const CanvasTransform& view);

/// An item of a constraint bar: an icon cell with its constraint, or the object's
/// degrees-of-freedom strip (no constraint).
struct ConstraintBarItem {
  doc::Handle handle;
  std::optional<std::uint32_t> constraint;
  friend bool operator==(const ConstraintBarItem&, const ConstraintBarItem&) = default;
};
/// The bar item at a screen point, from the bars painted this frame or the last: the same
/// cells and strips that light up under the pointer. A linear scan of the placed bars.
std::optional<ConstraintBarItem> constraint_bar_hit(const ConstraintOverlayState& state, ScreenPoint at);

/// Starts editing the expression of the label drawn last frame under the pointer; false
/// when no label is there.
bool start_constraint_label_edit(const doc::Drawing& d, ConstraintOverlayState& state, ScreenPoint mouse);

/// The in-place expression field while one is edited: Enter applies it through
/// `parameters`, a refusal keeps the field with the solver's message beside it, and
/// Escape or a click elsewhere leaves it.
void constraint_label_editor(AppState& app, ConstraintOverlayState& state);

}  // namespace quodra::ui
