/*
 * Finds which entities use which block by walking the entity stores of model space, the layouts
 * and the block definitions, and prepares entities and handles for use in another drawing. The
 * walks keep no state between calls: they return a list, a count or a flag, or add to a set or map
 * the caller owns, so several calls can fill one container. Names are compared by folded ASCII
 * case, by exact key or after trimming, and that choice decides what counts as the same block.
 * Results follow store order, layout order or the key order of the block map.
 */
#include "engine/blocks/block_space_walks.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/dim_style.h"
#include "doc/drawing_lookup.h"
#include "doc/dynamic/dynamic_model.h"
#include "doc/entity/transform.h"
#include "engine/forms/json_helpers.h"
#include "engine/names/purge_names.h"
#include "engine/names/wildcard.h"

namespace quodra::engine {

namespace {

// Folding stops at ASCII: "Door" matches "DOOR", but "Ä" and "ä" stay different. An entity of
// another kind gives a null pointer and so false.
bool is_reference_of(const doc::Entity& e, std::string_view name) {
  const doc::Insert* ref = e.kind.get_if<doc::Insert>();
  return ref && base::ascii_iequal(ref->block, name);
}

// Block definitions are not visited, so a reference nested inside a block stays out of what is
// collected through here.
template <class F>
void each_space(const doc::Drawing& d, F&& f) {
  f(d.model);
  for (const doc::DrawingLayout& layout : d.layouts) f(layout.entities);
}

}  // namespace

std::vector<doc::Handle> block_references_named(const doc::EntityStore& store, std::string_view name) {
  std::vector<doc::Handle> out;
  store.for_each([&](const doc::Entity& e) {
    if (is_reference_of(e, name)) out.push_back(e.handle);
  });
  return out;
}

std::vector<doc::Handle> insert_handles_in_layouts(std::span<const doc::DrawingLayout> layouts, std::string_view name) {
  std::vector<doc::Handle> out;
  for (const doc::DrawingLayout& layout : layouts) {
    std::vector<doc::Handle> found = block_references_named(layout.entities, name);
    out.insert(out.end(), found.begin(), found.end());
  }
  return out;
}

std::vector<std::string> insert_block_names(const doc::Drawing& d) {
  std::vector<std::string> out;
  each_space(d, [&](const doc::EntityStore& store) {
    store.for_each([&](const doc::Entity& e) {
      if (const doc::Insert* ref = e.kind.get_if<doc::Insert>()) out.push_back(ref->block);
    });
  });
  return out;
}

void store_handles_into_set(const doc::EntityStore& store, std::unordered_set<std::uint64_t>& set) {
  store.for_each([&](const doc::Entity& e) { set.insert(e.handle.value); });
}

void handles_outside_block(const std::map<std::string, doc::SharedBlock>& blocks, std::string_view name,
                           std::unordered_set<std::uint64_t>& set) {
  // With "Door" as `name`, a block keyed "DOOR" still adds its handles, since the keys are
  // compared byte for byte.
  for (const auto& [k, b] : blocks)
    if (k != name && b) store_handles_into_set(b->entities, set);
}

void fresh_handle_map_fill(const doc::EntityStore& store, doc::Drawing& d,
                           std::unordered_map<std::uint64_t, std::uint64_t>& map) {
  map.reserve(map.size() + store.count());
  store.for_each([&](const doc::Entity& e) {
    // Assignment replaces an entry left by an earlier call. With the seed at 300, handles 5, 6 and
    // 7 map to 300, 301 and 302, and the seed ends at 303.
    map[e.handle.value] = d.handle_seed;
    // An unsigned increment at the largest value would wrap the seed to 0.
    if (d.handle_seed < std::numeric_limits<std::uint64_t>::max()) ++d.handle_seed;
  });
}

std::vector<doc::Entity> wblock_entity_copies(const doc::Drawing& d, std::span<const doc::Handle> handles,
                                              const geom::Affine2& transform) {
  std::vector<doc::Entity> out;
  for (doc::Handle h : handles) {
    const doc::SharedEntity* found = doc::entity_by_handle(d, h);
    // Skipping makes the result shorter than `handles`, so positions in the two lists need not
    // line up.
    if (!found || !*found) continue;
    doc::Entity copy = doc::clone_entity(**found);
    // The identity is not applied: arcs and texts would come back with rounding noise.
    if (transform != geom::Affine2::identity()) doc::transform_entity(copy.kind, transform);
    out.push_back(std::move(copy));
  }
  return out;
}

std::optional<std::pair<doc::Handle, std::string>> reference_new_block_name(
    const doc::Entity& e, const std::unordered_map<std::string, std::string>& renames) {
  const doc::Insert* ref = e.kind.get_if<doc::Insert>();
  if (!ref) return std::nullopt;
  // The keys of `renames` must be upper case: a reference of "door" is looked up as "DOOR", while
  // the new name is returned exactly as the map spells it.
  auto it = renames.find(base::ascii_to_upper(ref->block));
  if (it == renames.end()) return std::nullopt;
  return std::pair{e.handle, it->second};
}

std::vector<std::string> matching_xref_names(const doc::Drawing& d, std::span<const std::string> patterns) {
  std::vector<std::string> out;
  for (const auto& [name, block] : d.blocks) {
    if (!block || !block->xref_path || name.find('|') != std::string::npos) continue;
    for (const std::string& p : patterns)
      if (wildcard_match(p, name)) {
        out.push_back(name);
        // One matching pattern is enough; without the break a name that fits two patterns would be
        // listed twice.
        break;
      }
  }
  return out;
}

std::vector<std::string> nested_attached_xref_names(const doc::Drawing& d) {
  std::vector<std::string> out;
  for (const auto& [name, block] : d.blocks)
    if (block && block->xref_path && !block->overlay && name.find('|') == std::string::npos) out.push_back(name);
  return out;
}

std::vector<nlohmann::json> block_list_entries(const doc::Drawing& d) {
  std::vector<nlohmann::json> out;
  for (const auto& [name, block] : d.blocks) {
    // The '*' test on the key keeps a block such as "*U12" out even when its anonymous flag is not
    // set.
    if (!block || block->anonymous || name.starts_with('*')) continue;
    const bool dynamic = doc::read_dynamic_block(d, block->name).has_value();
    // The pairs headed by a string make a JSON object, while the two base coordinates, being
    // numbers or null, make an array.
    out.push_back(
        nlohmann::json{{"name", block->name},
                       {"entities", block->entities.count()},
                       {"base", {json_number_or_null(block->base_point.x), json_number_or_null(block->base_point.y)}},
                       {"description", block->description},
                       {"dynamic", dynamic}});
  }
  return out;
}

void lowercase_block_name_set(const doc::Drawing& d, std::unordered_set<std::string>& set) {
  // The key alone is read, so a name whose holder is null is added too.
  for (const auto& [name, block] : d.blocks) set.insert(base::ascii_to_lower(name));
}

std::uint64_t references_in_other_blocks(const doc::Drawing& d, std::string_view name) {
  std::uint64_t n = 0;
  // Two references in one definition count as two. Multileaders and dimensions add nothing here,
  // unlike in `entity_refers_to_block`.
  for (const auto& [key, block] : d.blocks)
    if (block && !base::ascii_iequal(key, name)) n += block_references_named(block->entities, name).size();
  return n;
}

bool entity_refers_to_block(const doc::Entity& e, std::string_view name) {
  // The name found in the entity is trimmed, the one asked for is not: " knob " matches "KNOB",
  // but callers must pass `name` without outer blanks.
  auto same = [&](std::string_view used) { return base::ascii_iequal(base::trim_unicode(used), name); };
  if (const doc::Insert* ref = e.kind.get_if<doc::Insert>()) return same(ref->block);
  if (const doc::MLeader* ml = e.kind.get_if<doc::MLeader>()) return ml->block && same(ml->block->block);
  const doc::Dimension* dim = e.kind.get_if<doc::Dimension>();
  if (!dim) return false;
  // A dimension can use a block in two ways, and its overrides are read only when its own block is
  // another one or not set.
  if (dim->block && same(*dim->block)) return true;
  if (!dim->overrides) return false;
  for (const std::string& arrow : override_arrow_block_names(*dim->overrides))
    if (same(arrow)) return true;
  return false;
}

bool referenced_by_other_block(const doc::Drawing& d, std::string_view name) {
  for (const auto& [key, block] : d.blocks) {
    if (!block || base::ascii_iequal(key, name)) continue;
    bool found = false;
    // The lambda cannot stop the walk, so `found` is tested first: after a hit the remaining
    // entities cost no name comparison.
    block->entities.for_each([&](const doc::Entity& e) { found = found || entity_refers_to_block(e, name); });
    if (found) return true;
  }
  return false;
}

std::vector<std::string> missing_layer_linetypes(std::span<const doc::Layer> layers,
                                                 const std::unordered_set<std::string>& present_lower) {
  std::vector<std::string> out;
  // Spelling is kept and nothing is merged, so layers with "DASHED" and "dashed" give two entries.
  // `present_lower` must already hold lower-case names, or a present linetype is reported as
  // missing.
  for (const doc::Layer& l : layers)
    if (!present_lower.contains(base::ascii_to_lower(l.linetype))) out.push_back(l.linetype);
  return out;
}

}  // namespace quodra::engine
