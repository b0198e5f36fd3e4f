// The JSON arrays several structured calls list their records in: named views, tiled
// viewport tiles, survey level points and the objects and regions
// a drawing compare found. One element a record, in the order given; a real that is
// not finite is written as null.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/drawing.h"
#include "geom/types.h"

namespace quodra::engine {

/// {"description", "name"} per linetype, in table order.
nlohmann::json linetypes_json(std::span<const doc::Linetype> linetypes);

/// The first `limit` names, each as its first 40 characters between backquotes.
std::vector<std::string> backquoted_names(std::span<const std::string> names, std::size_t limit);

/// "Model" for a model-space view, else its layout's name ("Paper space" when empty).
std::string view_space_label(const doc::NamedView& view);

/// {"name", "space", "center", "height", "width", "layerSnapshot"} per view.
nlohmann::json named_views_json(std::span<const doc::NamedView* const> views);
/// {"index", "min", "max", "center", "height", "current"} per tile; tiles are numbered
/// from 1 after the `before` tiles of earlier lists, and `current` counts from 0 over all.
nlohmann::json tiled_viewports_json(std::span<const doc::VportTile> tiles, std::size_t before, std::size_t current);
/// [x, y, z] per point.
nlohmann::json points_xyz_json(std::span<const geom::Vec3> points);
/// {"handle", "type"} per handle found in the drawing (model space, then the layouts);
/// handles found nowhere are skipped.
nlohmann::json compare_entity_json(std::span<const doc::Handle> handles, const doc::Drawing& drawing);
/// [[x0, y0], [x1, y1]] per box.
nlohmann::json compare_boxes_json(std::span<const geom::Extents> boxes);

}  // namespace quodra::engine
