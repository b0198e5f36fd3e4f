// Stretching: the defining points of objects that lie inside crossing regions move by
// a displacement, the others stay; and the structured `stretch` call and STRETCH.
#pragma once

#include <expected>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "doc/drawing.h"
#include "engine/session/catalog.h"
#include "engine/session/command.h"

namespace quodra::engine {

/// A crossing rectangle (bounds included) or a polygon (even-odd, at least 3 points).
struct StretchRegion {
  struct Rect {
    geom::Vec2 min, max;
  };
  struct Polygon {
    std::vector<geom::Vec2> points;
  };
  std::variant<Rect, Polygon> v;
};

bool region_contains(const StretchRegion& region, geom::Vec2 p);

struct SelectionModeRecord;

/// What one finished window, crossing, box, polygon or fence gives STRETCH: the objects
/// it selects and, except for a fence, the region whose points move and the objects
/// wholly inside it. Rectangles follow a view rotated by `view_twist`; a box crosses
/// when dragged leftwards on the screen.
struct StretchWindow {
  std::vector<doc::Handle> handles;
  std::optional<StretchRegion> region;
  std::vector<doc::Handle> inside;
  bool crossing = false;
};
StretchWindow stretch_window(const SelectionModeRecord& mode, const doc::Drawing& drawing,
                             std::optional<std::string_view> space,
                             double view_twist);

/// Moves the points of the geometry that lie inside one of the regions by the
/// displacement; objects stretched by kind, the rest moved whole when their first grip
/// is inside.
void stretch_entity_points(doc::EntityKind& geometry, const std::vector<StretchRegion>& regions, geom::Vec2 delta);

/// What STRETCH shows while the cursor moves from `base` to `current`: of the first 500
/// selected handles, each object found, moved whole when `whole` lists it, else with its
/// points inside the regions moved.
std::vector<doc::EntityKind> stretch_preview_geometries(const doc::Drawing& drawing,
                                                        const std::vector<doc::Handle>& selected,
                                                        const std::vector<doc::Handle>& whole,
                                                        const std::vector<StretchRegion>& regions, geom::Vec2 base,
                                                        geom::Vec2 current);

/// Appends the shown multilines of the space with a vertex inside the region.
void stretch_region_multilines(const doc::Drawing& drawing, std::optional<std::string_view> layout,
                               const StretchRegion& region, std::vector<doc::Handle>& handles);

/// The rubber band of a window dragged from `first` to `second`: its four sides, turned
/// with the current view as its region is.
std::vector<doc::EntityKind> stretch_window_preview(geom::Vec2 second, const Session& session, geom::Vec2 first);

HandlerResult stretch_api(Session& session, const Json& args);
std::expected<CommandPtr, CommandError> stretch_command_factory(Session& session);

}  // namespace quodra::engine
