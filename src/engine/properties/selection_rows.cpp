// Census, General group and kind-specific groups of a selection.
#include "engine/properties/selection_rows.h"

#include <unordered_set>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/color_names.h"
#include "engine/forms/entity_names.h"
#include "engine/properties/dimension_rows.h"
#include "engine/properties/row_builder.h"
#include "engine/properties/row_differs.h"
#include "engine/properties/text_rows.h"

namespace quodra::engine {

using nlohmann::json;

namespace {

// Resolves a list of handles to entities, counts them by display name, narrows them by an optional
// type name and describes what is left as groups of rows. The census is taken before the filter,
// so it lists every type found, while the count and the groups cover just the filtered entities.
// The General group compares the common properties of the entities left; text and dimension
// builders add their groups when all of those share one such kind. Entities are held as raw
// pointers into the drawing, which must not change during the call.
const doc::Entity* find_in_model_or_layouts(const doc::Drawing& d, doc::Handle h) {
  if (const doc::SharedEntity* e = doc::store_entity_by_handle(d.model, h)) return e->get();
  for (const auto& layout : d.layouts)
    if (const doc::SharedEntity* e = doc::store_entity_by_handle(layout.entities, h)) return e->get();
  return nullptr;
}

template <class T>
bool all_of_kind(std::span<const doc::Entity* const> es) {
  for (const doc::Entity* e : es)
    if (!e->kind.is<T>()) return false;
  return true;
}

// Keeps the input order, so record i belongs to entity i. An entity of another kind would yield a
// null pointer, so all_of_kind<T> has to hold first.
template <class T>
std::vector<const T*> records(std::span<const doc::Entity* const> es) {
  std::vector<const T*> out;
  out.reserve(es.size());
  for (const doc::Entity* e : es) out.push_back(e->kind.get_if<T>());
  return out;
}

}  // namespace

std::vector<const doc::Entity*> filter_by_type_label(std::span<const doc::Entity* const> entities,
                                                     std::optional<std::string_view> type) {
  std::vector<const doc::Entity*> kept;
  for (const doc::Entity* e : entities)
    if (!type || entity_display_name(e->kind) == *type) kept.push_back(e);
  return kept;
}

PropertyRows property_rows(const doc::Drawing& drawing, std::span<const std::uint64_t> handles,
                           std::optional<std::string_view> filter) {
  PropertyRows out;
  std::vector<const doc::Entity*> resolved;
  std::unordered_set<std::uint64_t> seen;
  for (std::uint64_t h : handles) {
    // insert reports false for a handle already seen, so {5, 7, 5} looks up 5 once and neither the
    // census nor the count is inflated.
    if (!seen.insert(h).second) continue;
    if (const doc::Entity* e = find_in_model_or_layouts(drawing, doc::Handle{h})) resolved.push_back(e);
  }
  for (const doc::Entity* e : resolved) {
    std::string_view name = entity_display_name(e->kind);
    // A linear search keeps the types in order of first appearance: entities of types A, B, A give
    // A 2, B 1.
    auto it = std::find_if(out.types.begin(), out.types.end(), [&](const TypeCount& t) { return t.type == name; });
    if (it == out.types.end())
      out.types.push_back({name, 1});
    else
      ++it->count;
  }
  if (filter) {
    // The census spelling replaces the caller's, because filter_by_type_label compares exactly.
    // Without a match out.filter is not set and everything is described.
    if (auto at = base::find_named_ci(out.types, base::trim_unicode(*filter), &TypeCount::type))
      out.filter = out.types[*at].type;
  }
  const std::vector<const doc::Entity*> described = filter_by_type_label(resolved, out.filter);
  out.count = described.size();
  // The census is already filled in here. Everything below needs a first entity, since c(0) and
  // subspan(1) are invalid on an empty list.
  if (described.empty()) return out;

  const UnitContext u = unit_context(drawing);
  const std::size_t n = described.size();
  auto c = [&](std::size_t i) -> const doc::Common& { return described[i]->common; };
  std::span<const doc::Entity* const> es(described);
  const auto rest = es.subspan(1);
  auto ref = [](auto&& v) { return base::JsonValue(json(std::forward<decltype(v)>(v))); };
  PropertyGroup general;
  general.name = "General";
  // Rows built with row_of take the first entity's value and a check of the rest against it;
  // row_from_values instead gets a callback that reads the value of entity i.
  const base::JsonValue color = ref(doc::color_display_name(c(0).color));
  general.rows.push_back(rows::row_of(u, {"color", "Color", RowKind::Color}, color, color_differs(rest, color)));
  const base::JsonValue layer = ref(c(0).layer);
  general.rows.push_back(rows::row_of(u, {"layer", "Layer", RowKind::Layer, true, true}, layer, layer_differs(rest, layer)));
  const base::JsonValue linetype = ref(c(0).linetype);
  general.rows.push_back(
      rows::row_of(u, {"linetype", "Linetype", RowKind::Linetype}, linetype, linetype_differs(rest, linetype)));
  general.rows.push_back(rows::row_from_values(u, {"ltscale", "Linetype scale", RowKind::Number}, n,
                                         [&](std::size_t i) { return rows::real(c(i).ltscale()); }));
  const base::JsonValue lineweight = ref(doc::lineweight_display_name(c(0).lineweight));
  general.rows.push_back(rows::row_of(u, {"lineweight", "Lineweight", RowKind::Lineweight}, lineweight,
                                      lineweight_differs(rest, lineweight)));
  general.rows.push_back(rows::row_from_values(u, {"transparency", "Transparency", RowKind::Transparency}, n,
                                         [&](std::size_t i) { return transparency_to_json(c(i).transparency).get(); }));
  out.groups.push_back(std::move(general));

  // Stays empty for a mixed selection or a kind without a branch, so the General group then stands
  // alone.
  std::vector<PropertyGroup> kind_groups;
  if (all_of_kind<doc::Text>(es)) {
    auto texts = records<doc::Text>(es);
    kind_groups = text_rows(u, es, texts);
  } else if (all_of_kind<doc::MText>(es)) {
    auto texts = records<doc::MText>(es);
    kind_groups = mtext_property_rows(u, es, texts);
  } else if (all_of_kind<doc::Dimension>(es)) {
    auto dims = records<doc::Dimension>(es);
    kind_groups = dimension_property_rows(u, es, dims);
  }
  for (auto& g : kind_groups) out.groups.push_back(std::move(g));
  return out;
}

}  // namespace quodra::engine
