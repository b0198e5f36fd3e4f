// The outlines the user sees of an entity, as point chains, and the distance from a
// point to them: what picking, fence, polygon and crossing selection measure against.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "doc/extents/extents.h"
#include "engine/pick/curves.h"
#include "engine/pick/nearest_candidate.h"
#include "geom/types.h"

namespace quodra::doc {
struct Drawing;
struct Entity;
struct Insert;
}  // namespace quodra::doc

namespace quodra::render {
struct NearContext;
struct TextGeometry;
}

namespace quodra::engine {

// The hatch and grip code carry their own copies of two of these functions for now, so
// these live in a nested namespace until those callers switch to them.
namespace pick {

/// A list of points; a closed outline repeats its first point. One point stands for
/// that point; two equal points for a point entity.
using Chain = std::vector<geom::Vec2>;

/// What a run of flattened points outlines. Hatch pattern dashes and dots are flattened
/// apart from the outlines, into a buffer of their own.
enum class RangeKind : std::uint8_t { Curve = 0, Outline = 1, Marker = 2, PatternDash = 3, PatternDot = 4 };
/// A run of flattened points: where it starts in its buffer, how many, and its kind.
struct PointRange {
  std::size_t first = 0;
  std::size_t count = 0;
  RangeKind kind = RangeKind::Curve;
};
/// One chain per range, copied from `patterns` for pattern dashes and dots and from
/// `outlines` otherwise; a range that runs past its buffer, or has no points, gives an
/// empty chain.
std::vector<Chain> point_chains(const std::vector<PointRange>& ranges, const std::vector<geom::Vec2>& outlines,
                                const std::vector<geom::Vec2>& patterns);

/// The most points one block reference, dimension or multileader is flattened into.
inline constexpr std::size_t kDrawBudget = 1000000;

/// The entity flattened with a chord tolerance. Texts, images, tables and tolerances
/// are their box; block references, dimensions and multileaders their drawn content,
/// followed by their box when `with_box` is set.
std::vector<Chain> entity_to_polylines(const doc::Drawing& drawing, const doc::Entity& entity, double tolerance,
                                       bool with_box);

/// What one query keeps of the near context (the block pick boxes it reads): fetched
/// at the first block reference the query meets, then reused.
struct NearLookup {
  std::shared_ptr<render::NearContext> context;
  /// Block boxes measured during the query, which sees one unchanged drawing.
  doc::BlockExtentsCache extents;
};

/// The chains of `entity_to_polylines` that may meet the window (drawing coordinates):
/// block content whose sure box misses the window is passed over, so every chain
/// that meets the window is among them.
std::vector<Chain> entity_to_polylines_in(const doc::Drawing& drawing, const doc::Entity& entity, double tolerance,
                                          bool with_box, const geom::Extents& window, NearLookup& near);

/// The box a block reference may draw in: its extents (as the caller measured them)
/// grown by how far its texts reach beyond them, unbounded when that reach has no
/// bound; other entities' extents as given.
geom::Extents reach_box(const doc::Drawing& drawing, const doc::Entity& entity, const geom::Extents& extents,
                        NearLookup& near);

/// Distance from (x, y) to the entity as drawn; 0 inside texts, filled kinds and point
/// markers; +inf when the entity has no outline.
double entity_pick_distance(const doc::Drawing& drawing, const doc::Entity& entity, double x, double y,
                            double tolerance);

/// Whether the point lies inside what the entity fills: texts' boxes, solids, solid
/// hatches, and for block references whatever filled their content draws.
bool point_inside_fill(const doc::Drawing& drawing, const doc::Entity& entity, geom::Vec2 p, double tolerance);
/// The same, passing over block content whose sure box does not hold the point.
bool point_inside_fill(const doc::Drawing& drawing, const doc::Entity& entity, geom::Vec2 p, double tolerance,
                       NearLookup& near);

/// The smallest distance from the point to the entity's curves (distances that are not
/// a number passed over); +inf when it has none.
double entity_distance_to_point(const doc::Drawing& drawing, const doc::Entity& entity, geom::Vec2 p);

/// Distance from (x, y) to one curve; infinite lines count whole, rays included.
double distance_to_geometry(const Curve& curve, double x, double y);

/// The bulge of the polyline piece from start to end through `through`; 0 when the
/// three points give no arc.
double bulge_through_point(geom::Vec2 start, geom::Vec2 through, geom::Vec2 end);

/// A walk over a text geometry's points: the outer lists point by point, then the loop
/// lists loop by loop.
struct FinitePointsIter {
  const render::TextGeometry* geometry = nullptr;
  std::size_t list = 0;
  std::size_t loop = 0;
  std::size_t point = 0;
};
/// The walk's next point whose x and y are both finite; none once every list is walked.
std::optional<geom::Vec2> finite_points_iter_next(FinitePointsIter& it);

/// Half of the displayed point-marker size (PDSIZE when positive, else 0).
double point_marker_half_size(const doc::Drawing& drawing);

/// The box of a box kind (texts by their laid-out box); empty when it has none.
geom::Extents entity_pick_box(const doc::Drawing& drawing, const doc::Entity& entity);

/// The instance transform of one cell of a block reference's array, `base` being the
/// block's base point.
geom::Affine2 insert_cell_transform(const doc::Insert& insert, geom::Vec2 base, std::uint32_t row,
                                    std::uint32_t column);
/// Calls f with each instance transform of a block reference's array (the copies drawn,
/// doc::array_grid) until it answers false.
void for_each_insert_transform(const doc::Drawing& drawing, const doc::Insert& insert,
                               const std::function<bool(const geom::Affine2&)>& f);
/// The first `limit` instance transforms of a block reference's array.
std::vector<geom::Affine2> insert_transforms(const doc::Drawing& drawing, const doc::Insert& insert,
                                             std::size_t limit);

}  // namespace pick
using pick::Chain;
using pick::NearLookup;
using pick::entity_pick_box;
using pick::entity_distance_to_point;
using pick::entity_pick_distance;
using pick::for_each_insert_transform;
using pick::insert_cell_transform;
using pick::insert_transforms;

/// The index of the entity nearest the point by its distance to the entity's curves,
/// among `entity_at(i)` for i below `count`: the first of equal distances, a distance
/// that is not a number losing to any other. None when there are no entities.
template <class EntityAt>
std::optional<std::size_t> nearest_entity(const doc::Drawing& drawing, std::size_t count, EntityAt&& entity_at,
                                          geom::Vec2 point) {
  return least_cost_index(count, [&](std::size_t i) -> std::optional<double> {
    return entity_distance_to_point(drawing, entity_at(i), point);
  });
}
using pick::kDrawBudget;
using pick::point_marker_half_size;

}  // namespace quodra::engine
