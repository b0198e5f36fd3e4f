// The plane Delaunay triangulation behind the ground surface, kept behind a narrow
// interface so its heavy library stays inside one source file.
#pragma once
#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "geom/types.h"

namespace quodra::survey {

/// The inner faces of the Delaunay triangulation of the plan points, each as three
/// indices into them; or the reason a point was refused. The points must be distinct.
std::expected<std::vector<std::array<std::uint32_t, 3>>, std::string> delaunay_faces(std::span<const geom::Vec2> points);

}  // namespace quodra::survey
