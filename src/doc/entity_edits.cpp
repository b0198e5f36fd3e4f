// By-handle entity edits.
#include "doc/entity_edits.h"

#include <nlohmann/json.hpp>

#include "doc/block_ref_edits.h"
#include "doc/drawing_lookup.h"

namespace quodra::doc {

std::expected<Entity*, DocError> entity_for_edit(Drawing& d, Handle h) {
  std::optional<Space> space = space_of_entity(d, h);
  if (!space) return std::unexpected(DocError::no_such_entity(h));
  EntityStore* store = space_entities_mut(d, *space);
  if (!store) return std::unexpected(DocError::no_such_entity(h));
  Entity* e = store->edit(h);
  if (!e) return std::unexpected(DocError::no_such_entity(h));
  return e;
}

std::expected<void, DocError> set_entity_geometry(Drawing& d, Handle h, EntityKind geometry) {
  return edit_entity(d, h, [&](Entity& e) { e.kind = std::move(geometry); });
}

std::expected<void, DocError> set_entity_polyline(Drawing& d, Handle h, LwPolyline polyline) {
  return set_entity_geometry(d, h, EntityKind(std::move(polyline)));
}

std::expected<void, DocError> set_entity_layer(Drawing& d, Handle h, std::string_view layer) {
  return edit_entity(d, h, [&](Entity& e) { e.common.layer = std::string(layer); });
}

std::expected<void, DocError> set_entity_thickness(Drawing& d, Handle h, double thickness) {
  return edit_entity(d, h, [&](Entity& e) { e.common.set_thickness(thickness); });
}

std::expected<void, DocError> set_dimension_assoc(Drawing& d, Handle h, std::vector<DimAssoc> assoc) {
  return edit_entity(d, h, [&](Entity& e) {
    if (Dimension* dim = e.kind.get_if<Dimension>()) dim->assoc = std::move(assoc);
  });
}

std::expected<void, DocError> set_block_attribute_values(Drawing& d, Handle h, const nlohmann::json& values,
                                                         std::int32_t& counter) {
  // Only an Insert is written: other kinds are left shared rather than copied for nothing.
  const SharedEntity* found = entity_by_handle(d, h);
  if (found && !(*found)->kind.is<Insert>()) {
    if (!space_of_entity(d, h)) return std::unexpected(DocError::no_such_entity(h));
    return {};
  }
  return edit_entity(d, h, [&](Entity& e) {
    Insert* ref = e.kind.get_if<Insert>();
    if (!ref) return;
    for (Attrib& a : ref->attribs) {
      std::optional<std::string> text = json_field_text_ci(values, a.tag);
      if (!text) continue;
      set_attrib_value_text(a, std::move(*text));
      ++counter;
    }
  });
}

}  // namespace quodra::doc
