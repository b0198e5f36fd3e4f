// Pure point constraints of point input: ortho about a base point, the isometric snap
// lattice, the snap grid's base and angle from the drawing, and polar angle lists.
#pragma once

#include <utility>
#include <vector>

#include "engine/state/settings.h"
#include "geom/types.h"

namespace quodra::doc {
struct Drawing;
}

namespace quodra::engine {

/// Into [0, 2π); a non-finite angle gives 0.
double normalize_angle(double angle);

/// The two ortho axes of each isometric plane (left, top, right), in degrees added to
/// the snap angle; the first wins ties.
inline constexpr double ISO_PLANE_AXES[3][2] = {{90, 150}, {30, 150}, {30, 90}};

/// SNAPBASE and SNAPANG (degrees in the drawing, radians here).
std::pair<geom::Vec2, double> snap_base_angle(const doc::Drawing& drawing);
/// The nearest point of the isometric lattice of spacing u about base b at angle θ.
geom::Vec2 iso_snap_point(geom::Vec2 p, double spacing, geom::Vec2 base, double angle);
/// Snaps to the isometric lattice when grid snap and isometric drafting are on (and
/// polar snap is off); the returned settings have grid snap off then.
std::pair<geom::Vec2, Settings> iso_grid_snap(const doc::Drawing& drawing, const Settings& settings, geom::Vec2 p);
/// The cursor held to the ortho axis that carries its larger projection from the base.
geom::Vec2 ortho_point(const Settings& settings, geom::Vec2 base, geom::Vec2 cursor);
/// ortho_point, stepped by the Y snap spacing in isometric drafting with grid snap on.
geom::Vec2 ortho_point_with_iso_step(const Settings& settings, geom::Vec2 base, geom::Vec2 cursor);
/// The polar angles of an increment and additional angles about a base, each in
/// [0, 2π), without repeats within 1e-9, at most 360.
std::vector<double> polar_angle_list(double increment, const std::vector<double>& additional, double base);

}  // namespace quodra::engine
