// Wide lightweight polylines as filled bands, one segment at a time.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "doc/entity/entity.h"
#include "geom/types.h"
#include "render/entity_style.h"

namespace quodra::render {

/// Triangles (six points per quad) of the band: each segment flattened and widened on
/// its own, its width running linearly from its vertex's start to end width (or the
/// constant width); joints are left as they fall.
std::vector<geom::Vec2> wide_polyline_triangles(const doc::LwPolyline& polyline, double tolerance);

/// One point of a band's run: where it lies, the unit direction of travel (or zero),
/// half the band's width there and the distance along the run.
struct PathSample {
  geom::Vec2 point;
  geom::Vec2 direction;
  double half_width = 0.0;
  double distance = 0.0;
};

/// A dashed band: the dashes as fill triangles (three points each), the dots as pieces
/// across the band (one point where the band has no width), and each dash's centre line.
struct WideDashes {
  std::vector<geom::Vec2> fill_triangles;
  std::vector<std::vector<geom::Vec2>> pieces;
  std::vector<std::vector<geom::Vec2>> centre_lines;
};

/// Most fill points one dashed band may produce; past it the dashes stop.
inline constexpr std::size_t kMaxWideDashPoints = 6000000;

/// The band cut by the (scaled) pattern. Each segment starts the pattern anew unless the
/// polyline's linetype generation runs it through the vertices; a pattern that cannot
/// be laid along a run leaves that run solid. The width follows each segment's taper.
WideDashes dashed_wide_polyline(const doc::LwPolyline& polyline, double tolerance, const DashPattern& dashes,
                                double dash_tolerance);

/// The sample at distance d along the run, interpolated between its neighbours; the
/// first sample before the run, the last one past it; nothing for an empty run.
std::optional<PathSample> sample_path_at(std::span<const PathSample> run, double d);

}  // namespace quodra::render
