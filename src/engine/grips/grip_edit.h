// Grip edits as pure functions over entity geometry: stretching one grip, the options
// of a grip's menu and their application, and the whole-object transforms of the
// hot-grip modes. A refused edit is an empty answer; callers word the refusal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "doc/entity/entity.h"
#include "geom/types.h"

namespace quodra::doc {
struct Drawing;
}

namespace quodra::engine {

/// The options of a grip's menu, in their fixed order.
enum class GripAction : std::uint8_t { AddVertex, RemoveVertex, ToArc, ToLine, Lengthen, Radius };
/// The hot-grip modes in the order Enter cycles them.
enum class GripMode : std::uint8_t { Stretch, Move, Rotate, Scale, Mirror };

/// The camel-case name of an action ("addVertex" …).
std::string_view grip_action_name(GripAction action);
std::optional<GripAction> parse_grip_action(std::string_view name);

/// What a grip index of a polyline names.
struct PolylineGrip {
  struct Vertex {
    std::size_t index;
  };
  struct Segment {
    std::size_t index;
  };
  struct None {};
  std::variant<Vertex, Segment, None> v;
};

/// The geometry with grip `index` moved to `point`; none when refused.
std::optional<doc::EntityKind> stretch_grip(const doc::EntityKind& geometry, std::size_t index, geom::Vec2 point);

/// The same for geometry stored in `drawing`: text moved off a linear or aligned
/// dimension takes the dimension line along to where the dimension's style puts text.
std::optional<doc::EntityKind> stretch_grip(const doc::Drawing& drawing, const doc::EntityKind& geometry,
                                            std::size_t index, geom::Vec2 point);

/// The menu options of one grip, possibly none.
std::vector<GripAction> grip_menu_options(const doc::EntityKind& geometry, std::size_t index);

/// Applies one menu option with a point and/or a value (the value wins); none when the
/// option is not offered there, its input is missing or the result would be degenerate.
std::optional<doc::EntityKind> apply_grip_action(const doc::EntityKind& geometry, std::size_t index, GripAction action,
                                                 std::optional<geom::Vec2> point, std::optional<double> value);

/// The whole-object transform of a mode for the base point and the cursor; none for
/// Stretch and for a degenerate scale or mirror.
std::optional<geom::Affine2> grip_mode_transform(GripMode mode, geom::Vec2 base, geom::Vec2 point);

PolylineGrip classify_polyline_grip(const doc::LwPolyline& polyline, std::size_t index);

/// A copy moved by (dx, dy).
doc::EntityKind translated_geometry(const doc::EntityKind& geometry, double dx, double dy);

}  // namespace quodra::engine
