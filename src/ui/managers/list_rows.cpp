/*
 * Copies linetypes and attribute definitions out of the drawing into rows that own their strings
 * and numbers, so a row stays valid when the drawing changes.
 */
#include "ui/managers/list_rows.h"

#include "doc/entity_store.h"
#include "doc/linetype.h"
#include "ui/look/interface_helpers.h"
#include "ui/pickers/choice_lists.h"

namespace quodra::ui {

// Rows already in the vector are kept, which lets linetype_list_for put its fixed rows in first.
void linetype_manager_rows(std::vector<LinetypeRow>& rows, std::span<const doc::Linetype> linetypes) {
  for (const doc::Linetype& l : linetypes) {
    if (!is_listable_linetype_name(l.name)) continue;
    LinetypeRow row{l.name, l.description, {}};
    row.dashes.reserve(l.elements.size());
    for (const doc::LinetypeElement& e : l.elements) row.dashes.push_back(e.length);
    rows.push_back(std::move(row));
  }
}

std::vector<LinetypeRow> linetype_list_for(std::span<const doc::Linetype> linetypes) {
  std::vector<LinetypeRow> rows{{"ByLayer", "", {}}, {"ByBlock", "", {}}};
  linetype_manager_rows(rows, linetypes);
  return rows;
}

std::vector<AttributeOrderRow> attribute_order_rows(const doc::EntityStore& entities) {
  std::vector<AttributeOrderRow> rows;
  entities.for_each([&](const doc::Entity& e) {
    // An entity of another kind gives a null pointer here and adds no row.
    if (const auto* a = e.kind.get_if<doc::AttDef>()) rows.push_back({a->tag, a->prompt, a->text.value});
  });
  return rows;
}

}  // namespace quodra::ui
