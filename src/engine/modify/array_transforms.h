// Copies of a selection under a list of transforms: the transforms of rectangular and
// polar arrays, the copies themselves, and the bounded geometry that previews them.
#pragma once

#include <cstdint>
#include <expected>
#include <vector>

#include "doc/entity/entity.h"
#include "doc/handle.h"
#include "engine/state/command_error.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// One translation per cell, row by row, leaving out the cell (0, 0) where the objects
/// stand; none unless both counts are at least 1.
std::vector<geom::Affine2> rectangular_array_transforms(std::uint64_t rows, std::uint64_t columns, double dx, double dy);

/// For each index i of [first, last), θ = i·step: the rotation by θ about the centre, or
/// without rotating items the translation carrying the base point to its rotated place.
std::vector<geom::Affine2> polar_array_transforms(std::uint64_t first, std::uint64_t last, double step, bool rotate,
                                                  geom::Vec2 center, geom::Vec2 base);

/// The objects copied once per transform (locked ones too); the number of copies. A
/// failure ends the walk and keeps the copies already made.
std::expected<std::uint64_t, CommandError> copy_objects_for_each_transform(Session& session,
                                                                           const std::vector<doc::Handle>& handles,
                                                                           const std::vector<geom::Affine2>& transforms);

/// The geometry of the first 2000 handles under every transform, item by item, at most
/// 2000 geometries in all; empty without a current drawing.
std::vector<doc::EntityKind> array_preview_geometry(const Session& session, const std::vector<doc::Handle>& handles,
                                                    const std::vector<geom::Affine2>& transforms);

}  // namespace quodra::engine
