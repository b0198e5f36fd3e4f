// By-handle entity edits.
#include "doc/entity_edits.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/block_ref_edits.h"
#include "doc/dim_style.h"
#include "doc/drawing_lookup.h"
#include "doc/text_style_names.h"

namespace quodra::doc {

// Finds an entity by its handle, makes it writable in the store of its space and applies one
// change to it. Functions that take a Drawing do so at once through edit_entity, which calls this
// lookup first and passes on its error. The functions returning an EntityEdit touch nothing yet:
// they pack their arguments into a closure that the caller runs later. Edits meant for one kind
// test for it with get_if and otherwise do nothing, while those that store a whole record replace
// whatever kind was there.
std::expected<Entity*, DocError> entity_for_edit(Drawing& d, Handle h) {
  std::optional<Space> space = space_of_entity(d, h);
  if (!space) return std::unexpected(DocError::no_such_entity(h));
  EntityStore* store = space_entities_mut(d, *space);
  if (!store) return std::unexpected(DocError::no_such_entity(h));
  Entity* e = store->edit(h);
  if (!e) return std::unexpected(DocError::no_such_entity(h));
  return e;
}

EntityEdit remove_mleader_leaders(std::vector<std::size_t> indices) {
  std::sort(indices.begin(), indices.end());
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
  return [indices = std::move(indices)](Entity& e) {
    MLeader* m = e.kind.get_if<MLeader>();
    if (!m) return;
    for (auto it = indices.rbegin(); it != indices.rend(); ++it)
      if (*it < m->leaders.size()) m->leaders.erase(m->leaders.begin() + static_cast<std::ptrdiff_t>(*it));
  };
}

// The closure is mutable because it moves its record out. A second run would store a moved-from
// record, so build a new edit for each entity.
EntityEdit set_entity_mleader(MLeader mleader) {
  return [mleader = std::move(mleader)](Entity& e) mutable { e.kind = std::move(mleader); };
}

// Copies its captured value on each run, so one edit can serve several entities.
EntityEdit set_entity_common(Common common) {
  return [common = std::move(common)](Entity& e) { e.common = common; };
}

// The closure captures by reference, which works because edit_entity runs it before this function
// returns. The reason for a failure is reduced to false.
bool replace_with_region(Drawing& d, Handle h, std::vector<PolyVertex> vertices, Common common) {
  return edit_entity(d, h, [&](Entity& e) {
           Region region;
           region.loops.push_back(HatchLoop{std::move(vertices), true, {}});
           e.kind = std::move(region);
           e.common = std::move(common);
         }).has_value();
}

EntityEdit rename_entity_linetype(std::string from, std::string to) {
  return [from = std::move(from), to = std::move(to)](Entity& e) {
    if (base::ascii_iequal(e.common.linetype, from)) e.common.linetype = to;
  };
}

// The returned edit keeps a reference to counter, which therefore has to outlive it.
EntityEdit set_dimension_overrides(bool clear, std::vector<std::pair<std::string, base::JsonValue>> overrides,
                                   std::uint64_t& counter) {
  return [clear, overrides = std::move(overrides), &counter](Entity& e) {
    Dimension* dim = e.kind.get_if<Dimension>();
    if (!dim) return;
    // Starts from a copy of the present overrides, or from an empty map when the dimension has
    // none.
    DimOverrides map = dim->overrides.value_or(DimOverrides{});
    if (clear) map.clear();
    for (const auto& [name, value] : overrides) {
      // A variable has several names; the one given takes the place of all of them.
      if (const std::optional<std::string_view> field = dim_style_field_name(name))
        std::erase_if(map, [&](const auto& kv) { return dim_style_field_name(kv.first) == field; });
      // Pairs are applied in order, so the last one for a variable wins. A name that is not
      // recognised removes nothing else and is stored as given.
      map.insert_or_assign(name, value);
    }
    // An empty map is stored as no overrides at all, so that state has a single form.
    dim->overrides = map.empty() ? std::nullopt : std::optional<DimOverrides>(std::move(map));
    dim->block.reset();
    ++counter;
  };
}

EntityEdit rename_entity_text_style(std::string from, std::string to) {
  return [from = std::move(from), to = std::move(to)](Entity& e) {
    visit_text_style_names(e.kind, [&](std::string& name) {
      if (base::ascii_iequal(name, from)) name = to;
    });
  };
}

EntityEdit set_entity_dim_style(std::string name) {
  return [name = std::move(name)](Entity& e) {
    if (auto* x = e.kind.get_if<Dimension>()) x->style = name;
    else if (auto* l = e.kind.get_if<Leader>()) l->style = name;
    else if (auto* t = e.kind.get_if<Tolerance>()) t->style = name;
  };
}

EntityEdit set_entity_viewport(Viewport viewport) {
  return [viewport = std::move(viewport)](Entity& e) mutable { e.kind = std::move(viewport); };
}

std::expected<void, DocError> set_viewport_geometry(Drawing& d, Handle h, Viewport viewport) {
  return edit_entity(d, h, set_entity_viewport(std::move(viewport)));
}

std::expected<void, DocError> set_entity_plot_style(Drawing& d, Handle h, std::string name) {
  return edit_entity(d, h, [&name](Entity& e) { e.common.set_plot_style(std::move(name)); });
}

std::expected<void, DocError> set_viewport_locked(Drawing& d, Handle h, bool locked) {
  return edit_entity(d, h, [locked](Entity& e) {
    if (auto* v = e.kind.get_if<Viewport>()) v->locked = locked;
  });
}

std::expected<void, DocError> set_viewport_on(Drawing& d, Handle h, bool on) {
  return edit_entity(d, h, [on](Entity& e) {
    if (auto* v = e.kind.get_if<Viewport>()) v->on = on;
  });
}

// Clears the block in the captured geometry before the move, so the entity never holds the old
// one. set_entity_geometry and set_entity_geometry_cloned store a dimension's block just as it was
// given.
EntityEdit replace_entity_geometry(EntityKind geometry) {
  return [geometry = std::move(geometry)](Entity& e) mutable {
    if (auto* dim = geometry.get_if<Dimension>()) dim->block.reset();
    e.kind = std::move(geometry);
  };
}

EntityEdit set_entity_geometry_cloned(EntityKind geometry) {
  return [geometry = std::move(geometry)](Entity& e) { e.kind = geometry; };
}

EntityEdit set_entity_mtext(MText mtext) {
  return [mtext = std::move(mtext)](Entity& e) mutable { e.kind = std::move(mtext); };
}

EntityEdit set_insert_block(std::string name, std::optional<Vec2> insert) {
  return [name = std::move(name), insert](Entity& e) {
    Insert* ref = e.kind.get_if<Insert>();
    if (!ref) return;
    ref->block = name;
    if (insert) {
      ref->insert.x = insert->x;
      ref->insert.y = insert->y;
    }
  };
}

EntityEdit set_entity_linetype_center() {
  return [](Entity& e) { e.common.linetype = "CENTER"; };
}

EntityEdit set_entity_hatch(Hatch hatch) {
  return [hatch = std::move(hatch)](Entity& e) mutable { e.kind = std::move(hatch); };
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

std::expected<void, DocError> remove_viewport_clip(Drawing& d, Handle h) {
  return edit_entity(d, h, [](Entity& e) {
    if (Viewport* v = e.kind.get_if<Viewport>()) v->clip.reset();
  });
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
  // A handle that is not found falls through to edit_entity, which reports the error.
  if (found && !(*found)->kind.is<Insert>()) {
    // The handle must also lie in a space, so that other kinds fail with the same error an Insert
    // would.
    if (!space_of_entity(d, h)) return std::unexpected(DocError::no_such_entity(h));
    return {};
  }
  return edit_entity(d, h, [&](Entity& e) {
    Insert* ref = e.kind.get_if<Insert>();
    if (!ref) return;
    // Attributes sharing a tag each take the value and are each counted. The counter is added to,
    // never reset, so a caller can total several references.
    for (Attrib& a : ref->attribs) {
      std::optional<std::string> text = json_field_text_ci(values, a.tag);
      if (!text) continue;
      set_attrib_value_text(a, std::move(*text));
      ++counter;
    }
  });
}

}  // namespace quodra::doc
