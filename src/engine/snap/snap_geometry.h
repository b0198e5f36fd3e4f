// What the entities near the cursor offer to object snap: point candidates by mode,
// centres offered from an edge, and the curves that intersections, perpendiculars,
// tangents, nearest points and tracking work on.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/pick/curves.h"
#include "engine/spatial/spatial_cache.h"

namespace quodra::doc {
struct Insert;
struct Attrib;
}

namespace quodra::engine {

/// `source`: the drawing's entity the point lies on or belongs to, which tells its
/// height; none for points found between objects or inside a block. Valid while the
/// drawing gathered from is.
struct SnapCandidate {
  std::uint32_t mode = 0;
  geom::Vec2 point;
  const doc::Entity* source = nullptr;
};
/// A centre offered because the cursor lies near the entity's edge.
struct EdgeSnapCandidate {
  geom::Vec2 point;
  std::uint32_t mode = 0;
  double edge_distance = 0;
  const doc::Entity* source = nullptr;
};

struct SnapGeometry {
  std::vector<SnapCandidate> candidates;
  std::vector<EdgeSnapCandidate> edge_candidates;
  std::vector<Curve> curves;
};

/// The culling state of one gathering: entities whose boxes under their instance
/// transform miss the rectangle are passed over. With the geometric centre mode on,
/// closed shapes are never culled (their centre may lie far from their outline). After
/// a million tests nothing more is culled.
struct BlockCull {
  geom::Extents rect;
  bool geometric_center = false;
  std::uint64_t tests = 0;
};
inline constexpr std::uint64_t kBlockCullTests = 1000000;

/// The gathering state of one cursor position.
struct SnapCollector {
  SnapGeometry geometry;
  double aperture = 0;
  geom::Extents query;  ///< cursor ± aperture
  geom::Vec2 cursor;
  std::uint32_t modes = 0;
  std::size_t budget = 20000;  ///< shared by block instances, block entities and table cells
  std::optional<BlockCull> cull;  ///< cursor ± 2 × aperture; none when that is not finite
};

inline constexpr std::size_t kSnapEntityLimit = 2000;
inline constexpr int kSnapBlockDepth = 16;

/// Gathers the snap geometry of the space near the cursor; none when the space does
/// not exist. Layers named in `excluded` (ASCII case ignored) offer nothing.
std::optional<SnapGeometry> gather_snap_geometry(const doc::Drawing& drawing, SpaceRef space,
                                                 const CachedSpatialIndex* index, double x, double y, double aperture,
                                                 std::uint32_t modes, const std::vector<std::string>& excluded);

/// Adds one entity's candidates and curves, mapped by the instance transform when given.
void entity_snap_geometry(SnapCollector& c, const doc::Drawing& drawing, const doc::Entity& entity,
                          const geom::Affine2* transform);
/// Adds one curve's point and edge candidates by mode and keeps the curve.
void curve_snap_points(SnapCollector& c, doc::KindTag kind, const Curve& curve);
/// Whether the box, mapped by the transform, misses the cull rectangle (true = skip).
/// An empty or non-finite box is never culled.
bool culled_by_box(BlockCull& cull, const geom::Extents& box, const geom::Affine2& transform);

/// One block entity under its instance transform, as a block walk hands it on.
using BlockEntityVisitor = std::function<void(const doc::Entity&, const geom::Affine2&)>;
/// Walks a block reference's instances and the entities of its block, nested references
/// recursing (16 levels at most), each instance and each entity spending one unit of the
/// budget; the walk ends when it is spent. Entities hidden by their own flag, by their
/// layer (except on layer "0", which takes the reference's) or by an excluded layer, and
/// attribute definitions, are passed over. With a block cull, entities it culls are
/// skipped without spending.
void walk_block_entities(const doc::Drawing& drawing, const doc::Insert& insert, const geom::Affine2& parent,
                         int depth, std::size_t& budget, BlockCull* cull,
                         const std::vector<std::string>& excluded, const BlockEntityVisitor& visit);
/// Walks a block reference's instances and entities within the shared budget.
void block_snap_geometry(SnapCollector& c, const doc::Drawing& drawing, const doc::Insert& insert,
                         const geom::Affine2& parent, int depth, const std::vector<std::string>& excluded);

/// Whether the curve's box, grown by the margin, meets the rectangle (rays and
/// construction lines always do).
/// One insertion candidate per visible attribute of a block reference, in order: the
/// first alignment point for a left-baseline, aligned or fitted text, else the second
/// when there is one.
void attribute_insertion_points(const std::vector<doc::Attrib>& attribs, std::vector<SnapCandidate>& out);

bool curve_touches_box(const Curve& curve, const geom::Extents& rect, double margin);
/// The point halfway along an ellipse or spline between two parameters (512 chords).
std::optional<geom::Vec2> curve_midpoint_by_length(const Curve& curve, double t0, double t1);

}  // namespace quodra::engine
