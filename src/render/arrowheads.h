// The twenty arrowhead kinds of dimensions and leaders.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "geom/types.h"

namespace quodra::render {

enum class ArrowKind : std::uint8_t {
  ClosedFilled, ClosedBlank, Closed, Dot, DotSmall, DotBlank, Oblique, ArchTick, Open, Open90, Open30, Origin,
  Origin2, Small, BoxFilled, BoxBlank, DatumFilled, DatumBlank, Integral, None,
};

/// Strokes are open polylines (closed shapes repeat their first point); fills are
/// triangles, every three points one.
struct ArrowGeometry {
  std::vector<std::vector<geom::Vec2>> strokes;
  std::vector<geom::Vec2> fill_triangles;
};

/// The key an arrow block name is known by: blanks and leading underscores dropped, then
/// only its ASCII letters and digits, lower-cased ("_Arch-Tick " gives "archtick").
std::string arrow_name_key(std::string_view name);

/// The kind an arrow block name stands for, by its key; unknown and empty names are
/// closed filled.
ArrowKind arrow_kind_from_name(std::string_view name);

/// The arrowhead at the tip pointing along the unit direction (from the line into the
/// tip); a zero or non-finite direction points along +x, a non-finite size collapses it.
ArrowGeometry arrowhead_geometry(ArrowKind kind, geom::Vec2 tip, geom::Vec2 dir, double size);

/// 24 triangles covering the disc.
std::vector<geom::Vec2> disc_triangles(geom::Vec2 centre, double radius);

}  // namespace quodra::render
