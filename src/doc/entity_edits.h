// Changing one entity of a drawing by its handle, copy on write: undo snapshots and
// background readers holding older copies keep the old values.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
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

/// A change to one entity, passed to edit_entity or store_edit_entity. The edits below
/// run once: a value they were given is moved into the entity. One that meets a kind it
/// does not handle leaves the entity as it was.
using EntityEdit = std::function<void(Entity&)>;

/// Removes these leader lines of a multileader, the highest index first so the others
/// keep their place; repeats are dropped and an index past the last line is skipped.
EntityEdit remove_mleader_leaders(std::vector<std::size_t> indices);
EntityEdit set_entity_mleader(MLeader mleader);
EntityEdit set_entity_common(Common common);
/// The entity of that handle becomes, in place and keeping its handle, a region of this
/// one outer loop with these properties; false when no entity has the handle.
bool replace_with_region(Drawing& d, Handle h, std::vector<PolyVertex> vertices, Common common);
/// A linetype named `from` (ASCII case ignored) becomes `to`; others stay.
EntityEdit rename_entity_linetype(std::string from, std::string to);
/// Dimensions only: empties the overrides when `clear`, then stores each pair (under its
/// own name, in place of any other name of the same variable), has the geometry built
/// again and counts the dimension.
EntityEdit set_dimension_overrides(bool clear, std::vector<std::pair<std::string, base::JsonValue>> overrides,
                                   std::uint64_t& counter);
/// Every text style the entity names as `from` (ASCII case and surrounding blanks
/// ignored) becomes `to`: texts, attributes, a multileader's text, a dimension's
/// text style override.
EntityEdit rename_entity_text_style(std::string from, std::string to);
/// The style name of a dimension, leader or tolerance.
EntityEdit set_entity_dim_style(std::string name);
EntityEdit set_entity_viewport(Viewport viewport);

/// The entity with that handle, in model space or a layout, prints with this plot style
/// ("ByLayer", "ByBlock" or a style name); NoSuchEntity when no space holds it.
std::expected<void, DocError> set_entity_plot_style(Drawing& d, Handle h, std::string name);
/// The entity with that handle, in model space or a layout, takes the viewport record as
/// its geometry (its properties stay); NoSuchEntity when no space holds it.
std::expected<void, DocError> set_viewport_geometry(Drawing& d, Handle h, Viewport viewport);
/// Sets a viewport's `locked` or `on` flag; another kind of entity is left as it is
/// without error; NoSuchEntity when no space holds the handle.
std::expected<void, DocError> set_viewport_locked(Drawing& d, Handle h, bool locked);
std::expected<void, DocError> set_viewport_on(Drawing& d, Handle h, bool on);
/// A dimension written back this way has its geometry built again.
EntityEdit replace_entity_geometry(EntityKind geometry);
/// The geometry becomes a copy of this one, which the edit keeps.
EntityEdit set_entity_geometry_cloned(EntityKind geometry);
EntityEdit set_entity_mtext(MText mtext);
/// Block references only: the block becomes `name`; with a point, the insertion point
/// moves to its x and y and keeps its z.
EntityEdit set_insert_block(std::string name, std::optional<Vec2> insert = std::nullopt);
EntityEdit set_entity_linetype_center();
EntityEdit set_entity_hatch(Hatch hatch);

/// Replaces the geometry (the kind may change); properties, handle and draw order stay.
std::expected<void, DocError> set_entity_geometry(Drawing& d, Handle h, EntityKind geometry);
/// The geometry becomes this polyline, whatever it was.
std::expected<void, DocError> set_entity_polyline(Drawing& d, Handle h, LwPolyline polyline);
/// Sets the layer name; the layer table is not consulted or changed.
std::expected<void, DocError> set_entity_layer(Drawing& d, Handle h, std::string_view layer);
std::expected<void, DocError> set_entity_thickness(Drawing& d, Handle h, double thickness);
/// A viewport no longer names a clip boundary (the boundary object itself stays); other
/// kinds are left as they are.
std::expected<void, DocError> remove_viewport_clip(Drawing& d, Handle h);
/// For a Dimension, replaces its associations; other kinds succeed unchanged.
std::expected<void, DocError> set_dimension_assoc(Drawing& d, Handle h, std::vector<DimAssoc> assoc);
/// For an Insert, each attribute whose tag is a key of the object (exactly, then ASCII
/// case ignored) with a text-like value takes that value; counter grows per attribute.
std::expected<void, DocError> set_block_attribute_values(Drawing& d, Handle h, const nlohmann::json& values,
                                                         std::int32_t& counter);

}  // namespace quodra::doc
