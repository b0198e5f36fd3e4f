/*
 * Tells whether a parameter row or a selected object passes a filter, reading its arguments and
 * keeping no state.
 */
#include "ui/canvas/edit_filters.h"

#include "base/ascii.h"
#include "doc/drawing_lookup.h"

namespace quodra::ui {

bool parameter_row_matches(std::string_view group_kind, std::string_view filter, const engine_records::Row& row) {
  if (row.kind != group_kind) return false;
  if (filter.empty()) return true;
  // Only the name is lowered, so a filter holding a capital A to Z matches nothing.
  return base::ascii_to_lower(row.name).find(filter) != std::string::npos;
}

bool handle_on_unlocked_layer(const doc::Drawing& d, doc::Handle h) {
  const doc::SharedEntity* e = doc::entity_by_handle(d, h);
  if (!e || !*e) return false;
  for (const doc::Layer& layer : d.layers)
    if (base::ascii_iequal(layer.name, (*e)->common.layer)) return !layer.locked;
  return true;
}

}  // namespace quodra::ui
