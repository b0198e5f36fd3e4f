// Changing one entity of a drawing by its handle, copy on write: undo snapshots and
// background readers holding older copies keep the old values.
#pragma once

#include <cstdint>
#include <expected>
#include <type_traits>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/drawing.h"

namespace quodra::doc {

/// The entity of a handle in model space or a layout, made writable (its chunk and,
/// when shared, its record copied); NoSuchEntity when no space holds it. Block
/// contents are not searched. The caller must not change the handle.
std::expected<Entity*, DocError> entity_for_edit(Drawing& d, Handle h);

/// Runs the edit once on the entity made writable (entity_for_edit) and hands back the
/// edit's own result; NoSuchEntity, without calling the edit, when no space holds it.
template <typename Edit>
auto edit_entity(Drawing& d, Handle h, Edit&& edit) -> std::expected<std::invoke_result_t<Edit&, Entity&>, DocError> {
  auto e = entity_for_edit(d, h);
  if (!e) return std::unexpected(e.error());
  if constexpr (std::is_void_v<std::invoke_result_t<Edit&, Entity&>>) {
    edit(**e);
    return {};
  } else {
    return edit(**e);
  }
}

/// Replaces the geometry (the kind may change); properties, handle and draw order stay.
std::expected<void, DocError> set_entity_geometry(Drawing& d, Handle h, EntityKind geometry);
/// The geometry becomes this polyline, whatever it was.
std::expected<void, DocError> set_entity_polyline(Drawing& d, Handle h, LwPolyline polyline);
/// Sets the layer name; the layer table is not consulted or changed.
std::expected<void, DocError> set_entity_layer(Drawing& d, Handle h, std::string_view layer);
std::expected<void, DocError> set_entity_thickness(Drawing& d, Handle h, double thickness);
/// For a Dimension, replaces its associations; other kinds succeed unchanged.
std::expected<void, DocError> set_dimension_assoc(Drawing& d, Handle h, std::vector<DimAssoc> assoc);
/// For an Insert, each attribute whose tag is a key of the object (exactly, then ASCII
/// case ignored) with a text-like value takes that value; counter grows per attribute.
std::expected<void, DocError> set_block_attribute_values(Drawing& d, Handle h, const nlohmann::json& values,
                                                         std::int32_t& counter);

}  // namespace quodra::doc
