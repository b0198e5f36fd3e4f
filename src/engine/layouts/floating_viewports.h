// Floating viewports as the layout, viewport and viewport-layer commands share them:
// the usable viewports of the current layout, the one under a sheet point, viewports
// named by handles (a clip boundary standing for the viewport it clips), the records
// of new viewports, and the clip outline a clipped viewport shows through.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/drawing.h"
#include "engine/state/command_error.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// A usable floating viewport: its handle and a copy of its record.
struct ViewportRef {
  doc::Handle handle;
  doc::Viewport viewport;
};

/// Not the sheet's own viewport (id 1), on, and of positive height and view height.
bool usable_viewport(const doc::Viewport& v);
/// A copy of a usable viewport entity with its handle; none for any other entity.
std::optional<ViewportRef> viewport_description(const doc::Entity& e);

/// The usable viewports of the current layout in draw order (empty when the drawing
/// has no layout of that exact name); the Model-tab message under `mspace` on the
/// Model tab or without a document.
std::expected<std::vector<ViewportRef>, CommandError> layout_viewports(const Session& session);

/// The closed outline of a closed polyline (2D or 3D, in plan), circle, whole ellipse
/// or closed spline, flattened as the renderer clips to it; none for other objects and
/// for outlines without area.
std::optional<std::vector<geom::Vec2>> curve_to_clip_path(const doc::EntityKind& kind);

/// A flattened clip outline with the banding that makes inside tests cheap.
struct ClipPolygon {
  std::vector<geom::Vec2> points;
  geom::Extents box;
  double band_height = 0;
  std::vector<std::vector<std::uint32_t>> bands;  // 64 lists of edge indexes
};
ClipPolygon make_clip_polygon(std::vector<geom::Vec2> points);
/// Even-odd inside test; the box edges count as inside.
bool clip_polygon_contains(const ClipPolygon& polygon, geom::Vec2 p);

/// True when the clip reference names another object than the viewport itself.
bool viewport_is_clipped(doc::Handle self, const doc::Viewport& v);
/// The prepared outline of a clipped viewport whose boundary is in the store and
/// flattens; none otherwise.
std::optional<ClipPolygon> viewport_clip_polygon(const doc::EntityStore& store, doc::Handle self,
                                                 const doc::Viewport& v);

/// The topmost usable viewport of the current layout whose clip outline (or, when not
/// clipped, rectangle, edges included) holds the sheet point.
std::optional<doc::Handle> viewport_at_point(const Session& session, geom::Vec2 p);

/// The floating viewport of a sheet (any but the sheet's own, id 1, whether on or off)
/// drawn last whose clip outline, or rectangle when it is not clipped or its boundary
/// is gone or unusable, holds the sheet point (edges included); the prompt-driven
/// viewport picks.
std::optional<doc::Handle> viewport_under_point(const doc::Drawing& drawing, const doc::EntityStore& sheet,
                                                geom::Vec2 p);

/// The floating viewports named by the handles in one space (none: model space; a
/// layout matched exactly), first reached first, without repeats. A clip boundary
/// names the viewport it clips; other handles are left out.
std::vector<doc::Handle> viewports_by_handles(const doc::Drawing& drawing, std::optional<std::string_view> layout,
                                              std::span<const doc::Handle> handles);

/// The handles, in order, that are floating viewports (id other than 1) of one space
/// (none: model space; a layout matched exactly); a clip boundary does not stand for its
/// viewport here.
std::vector<doc::Handle> viewports_among_handles(const doc::Drawing& drawing, std::optional<std::string_view> layout,
                                                 std::span<const doc::Handle> handles);

/// One more than the largest viewport id on any layout, at least 2, saturating.
std::uint32_t next_viewport_id(const doc::Drawing& drawing);

/// The model view a new viewport of that sheet size starts with: everything drawn in
/// model space (the limits when nothing is), with a small margin.
struct ViewportView {
  geom::Vec2 center;
  double height = 1;
};
ViewportView default_viewport_view(const doc::Drawing& drawing, double width, double height);

/// A new viewport record over the box (no clip, unlocked, on), with the layers that
/// freeze in new viewports frozen.
doc::Viewport new_viewport_record(const doc::Drawing& drawing, const geom::Extents& box, std::uint32_t id);

/// Width and height of a box; 0 when empty, an overflowing difference the largest real.
double box_width(const geom::Extents& box);
double box_height(const geom::Extents& box);
/// The middle of a box computed without overflow; (0, 0) for an empty box.
geom::Vec2 bbox_center(const geom::Extents& box);

/// The object with the key set; any other value unchanged.
nlohmann::json json_object_with(nlohmann::json value, std::string_view key, nlohmann::json v);

/// Clears the clip boundary reference of the viewport with that handle in the current
/// drawing; the no-document error without one, the not-found text for a handle no space
/// holds.
std::expected<void, CommandError> clear_viewport_clip(Session& session, doc::Handle viewport);

}  // namespace quodra::engine
