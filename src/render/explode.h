// Exploding one entity into simpler entities that draw the same.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "doc/drawing.h"
#include "doc/entity/entity.h"
#include "geom/types.h"

namespace quodra::render {

/// The pieces of the entity, in order, each with handle 0; none when the kind cannot
/// be exploded (or a block reference names a missing block). The drawing is not
/// changed. Pieces of block references and dimensions keep the extended data; those of
/// the other kinds carry none.
std::optional<std::vector<doc::Entity>> explode_entity(const doc::Drawing& drawing, const doc::Entity& entity);

/// Per segment, a Line from its start to its end or an Arc with its centre, radius and
/// angles, with the source's properties (extended data left out) and handle 0.
std::vector<doc::Entity> exploded_segments(const doc::Entity& source, std::span<const geom::Segment> segments);

/// The objects of an associative array: each item that shows the array's source block
/// becomes that block's objects where the item stands, a replaced item stays a block
/// reference. Each copy keeps the handle of the block entity it copies, so a caller that
/// stores them must give them handles of their own. None for other entities and for
/// arrays whose block no longer matches.
std::optional<std::vector<doc::Entity>> explode_associative_array(const doc::Drawing& drawing,
                                                                  const doc::Entity& entity);

/// One point chain of a dimension's graphics as an entity with the given properties and
/// handle 0: a Line for two points, else an open LwPolyline through them (one point gives
/// one vertex).
doc::Entity dimension_path_entity(const doc::Common& common, const std::vector<geom::Vec2>& chain);

/// A dimension's lines, arrowhead solids and middle-centre text, from its graphics.
std::vector<doc::Entity> explode_dimension(const doc::Drawing& drawing, const doc::Entity& entity);

/// The content of a dimension's graphics block, and what the dimension measures and
/// where its text sits, as its graphics draw them.
struct DimensionBlock {
  /// Lines (one per segment), arrowhead solids, a filled text background and the
  /// middle-centre text, on the given layer with the default properties but for the
  /// style's colour of their part.
  std::vector<doc::Entity> entities;
  double measurement = 0.0;  // before the linear factor; radians for angles
  geom::Vec2 text_position;
};
DimensionBlock dimension_block(const doc::Drawing& drawing, const doc::Dimension& dim, const std::string& layer);

}  // namespace quodra::render
