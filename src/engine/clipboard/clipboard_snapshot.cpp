// Clipboard snapshots and their merge into another drawing.
#include "engine/clipboard/clipboard_snapshot.h"

#include <fmt/format.h>

#include "base/ascii.h"
#include "doc/drawing_lookup.h"
#include "engine/names/unique_block_names.h"

namespace quodra::engine {

namespace {

// Counted over all blocks of one snapshot together, not per block.
constexpr std::uint64_t kMaxExaminedBlockEntities = 5'000'000;
constexpr std::uint32_t kMaxNameCandidates = 1'000'000;

// Names go in uppercase, which is the form the lookups below compare with.
void note(std::unordered_set<std::string>& set, std::string_view name) { add_upper_name(set, name); }

template <class T>
std::vector<T> records_named(const std::vector<T>& table, const std::unordered_set<std::string>& names) {
  std::vector<T> out;
  for (const T& r : table)
    if (name_set_contains_upper(names, r.name)) out.push_back(r);
  return out;
}

// Answers how many records were added.
template <class T>
std::size_t merge_table(std::vector<T>& into, const std::vector<T>& from) {
  // A record already in `into` wins over one of the same name, ignoring case: with "Walls" there,
  // "WALLS" is skipped and not counted. Since `into` grows during the loop, a name repeated within
  // `from` is added once.
  std::size_t added = 0;
  for (const T& r : from) {
    bool present = false;
    for (const T& have : into) present = present || base::ascii_iequal(have.name, r.name);
    if (present) continue;
    into.push_back(r);
    ++added;
  }
  return added;
}

}  // namespace

// Adds the names to `n` but hands block names back instead of noting them, because the caller has
// to open each block and uses its own set of names to do that once.
std::vector<std::string> collect_entity_references(ReferencedNames& n, const doc::Entity& e) {
  note(n.layers, e.common.layer);
  note(n.linetypes, e.common.linetype);
  std::vector<std::string> blocks;
  if (const auto* t = e.kind.get_if<doc::Text>()) {
    note(n.text_styles, t->style);
  } else if (const auto* m = e.kind.get_if<doc::MText>()) {
    note(n.text_styles, m->style);
  } else if (const auto* ad = e.kind.get_if<doc::AttDef>()) {
    note(n.text_styles, ad->text.style);
  } else if (const auto* ins = e.kind.get_if<doc::Insert>()) {
    for (const doc::Attrib& a : ins->attribs) note(n.text_styles, a.text.style);
    blocks.push_back(ins->block);
  } else if (const auto* dim = e.kind.get_if<doc::Dimension>()) {
    note(n.dim_styles, dim->style);
    if (dim->block) blocks.push_back(*dim->block);
  } else if (const auto* ld = e.kind.get_if<doc::Leader>()) {
    note(n.dim_styles, ld->style);
  } else if (const auto* ml = e.kind.get_if<doc::MLeader>()) {
    note(n.mleader_styles, ml->style);
    if (ml->text) note(n.text_styles, ml->text->style);
    if (ml->block) blocks.push_back(ml->block->block);
  } else if (const auto* tb = e.kind.get_if<doc::Table>()) {
    note(n.table_styles, tb->style);
  } else if (const auto* tol = e.kind.get_if<doc::Tolerance>()) {
    note(n.dim_styles, tol->style);
  }
  return blocks;
}

namespace {

// Works in three steps: names used by the entities, names used inside the blocks they reach, then
// names used by the records so found. The entities themselves are not stored in the result, just
// what they refer to.
doc::Drawing snapshot_of(const doc::Drawing& source, const std::vector<doc::Entity>& entities, bool entity_layers) {
  ReferencedNames names;
  std::vector<std::string> work;
  for (const doc::Entity& e : entities)
    for (std::string& b : collect_entity_references(names, e)) work.push_back(std::move(b));
  // Cleared between the entities and the block walk, so a layer used inside a referenced block is
  // still taken along.
  if (!entity_layers) names.layers.clear();
  std::uint64_t examined = 0;
  while (!work.empty()) {
    const std::string name = std::move(work.back());
    work.pop_back();
    // Marking the name before opening the block ends cycles: if A holds B and B holds A, the
    // second A is skipped.
    if (!names.blocks.insert(base::ascii_to_upper(name)).second) continue;
    const doc::SharedBlock block = doc::block_by_name(source, name);
    if (!block) continue;
    block->entities.for_each([&](const doc::Entity& e) {
      if (++examined > kMaxExaminedBlockEntities) return;
      for (std::string& b : collect_entity_references(names, e)) work.push_back(std::move(b));
    });
  }
  // The order of these loops matters: a layer may bring in a linetype, and that linetype a text
  // style. With the linetypes first, a style reached through a layer's linetype would be missed.
  for (const doc::Layer& l : source.layers)
    if (name_set_contains_upper(names.layers, l.name)) note(names.linetypes, l.linetype);
  for (const doc::Linetype& lt : source.linetypes)
    if (name_set_contains_upper(names.linetypes, lt.name))
      for (const auto& element : lt.elements)
        if (element.text && element.style) note(names.text_styles, *element.style);
  for (const doc::DimStyle& s : source.dim_styles)
    if (name_set_contains_upper(names.dim_styles, s.name)) note(names.text_styles, s.text_style);
  for (const doc::MLeaderStyle& s : source.mleader_styles)
    if (name_set_contains_upper(names.mleader_styles, s.name)) note(names.text_styles, s.text_style);

  doc::Drawing snapshot = doc::new_drawing();
  snapshot.header = source.header;
  snapshot.layers = records_named(source.layers, names.layers);
  snapshot.linetypes = records_named(source.linetypes, names.linetypes);
  snapshot.text_styles = records_named(source.text_styles, names.text_styles);
  snapshot.dim_styles = records_named(source.dim_styles, names.dim_styles);
  snapshot.mleader_styles = records_named(source.mleader_styles, names.mleader_styles);
  snapshot.table_styles = records_named(source.table_styles, names.table_styles);
  // Drops whatever blocks the new drawing came with, so that the map holds referenced ones alone.
  // The definitions are shared with the source, not copied.
  snapshot.blocks.clear();
  for (const auto& [key, block] : source.blocks)
    if (block && name_set_contains_upper(names.blocks, key)) snapshot.blocks[key] = block;
  snapshot.layouts.clear();
  return snapshot;
}

}  // namespace

doc::Drawing clipboard_snapshot(const doc::Drawing& source, const std::vector<doc::Entity>& entities) {
  return snapshot_of(source, entities, true);
}

doc::Drawing snapshot_without_entity_layers(const doc::Drawing& source, const std::vector<doc::Entity>& entities) {
  return snapshot_of(source, entities, false);
}

std::set<std::string> uppercase_block_names(const std::map<std::string, doc::SharedBlock>& blocks) {
  std::set<std::string> out;
  // A key with a null block counts as well, so its name is never given out as free.
  for (const auto& [key, block] : blocks) out.insert(base::ascii_to_upper(key));
  return out;
}

// Base "*U" with n = 3 gives "*U3", or nothing if that name is taken. `taken` must hold uppercase
// names.
std::optional<std::string> free_block_name_candidate(const std::set<std::string>& taken, std::string_view base,
                                                     std::uint32_t n) {
  std::string name = fmt::format("{}{}", base, n);
  if (taken.contains(base::ascii_to_upper(name))) return std::nullopt;
  return name;
}

// Tables merge first, then blocks in two passes: choose every name, then copy the contents. When
// handles run out the error returns at once, and what was added to `into` by then stays there.
std::expected<MergedTables, std::string> merge_drawing_tables(doc::Drawing& into, const doc::Drawing& source) {
  MergedTables merged;
  merged.layers = merge_table(into.layers, source.layers);
  merged.styles = merge_table(into.linetypes, source.linetypes) + merge_table(into.text_styles, source.text_styles) +
                  merge_table(into.dim_styles, source.dim_styles) +
                  merge_table(into.mleader_styles, source.mleader_styles) +
                  merge_table(into.table_styles, source.table_styles);
  // Block names first, so that references inside the copied blocks can follow them.
  std::set<std::string> taken = uppercase_block_names(into.blocks);
  // Lists each block to be copied, also those that keep their name, so the second pass works from
  // it alone.
  BlockRenames& renames = merged.blocks;
  for (const auto& [key, block] : source.blocks) {
    if (!block) continue;
    const std::string upper = base::ascii_to_upper(key);
    // The layout spaces of the source are not blocks to merge.
    if (upper.starts_with("*MODEL_SPACE") || upper.starts_with("*PAPER_SPACE")) continue;
    std::optional<std::string> chosen;
    if (!taken.contains(upper)) {
      // An ordinary name already taken gets no new one: the block is not copied and references to
      // it show the one in `into`. An anonymous block is renumbered instead: "*D12" has the stem
      // "*D" and takes the first free of "*D1", "*D2" and so on.
      chosen = key;
    } else if (block->anonymous || key.starts_with('*')) {
      const std::size_t digit = key.find_first_of("0123456789");
      const std::string_view stem = std::string_view(key).substr(0, digit == std::string::npos ? key.size() : digit);
      for (std::uint32_t n = 1; n <= kMaxNameCandidates && !chosen; ++n) chosen = free_block_name_candidate(taken, stem, n);
    }
    if (!chosen) continue;
    // Claimed at once, or a later block of the source could be given the same name.
    taken.insert(base::ascii_to_upper(*chosen));
    renames[key] = *chosen;
  }
  for (const auto& [from, to] : renames) {
    const doc::SharedBlock& source_block = source.blocks.at(from);
    doc::BlockDefinition copy = doc::clone_block_definition_value(*source_block);
    copy.name = to;
    // The cloned entities still carry the source's handles, so the store starts empty and is
    // refilled with copies under new ones.
    copy.entities = doc::new_entity_store();
    bool exhausted = false;
    source_block->entities.for_each([&](const doc::Entity& e) {
      // A saturated seed would hand out a handle that may be in use.
      exhausted = exhausted || into.handle_seed == UINT64_MAX;
      if (exhausted) return;
      doc::Entity pasted = prepare_pasted_entity(into, e, renames);
      doc::ensure_layer(into, pasted.common.layer);
      doc::store_upsert_entity(copy.entities, std::move(pasted));
    });
    if (exhausted) return std::unexpected(std::string(doc::kHandlesExhausted));
    // Runs once the store is full, since the constraints have to follow the entities to their new
    // handles.
    doc::remap_constraint_refs(copy, *source_block);
    into.blocks[to] = std::make_shared<const doc::BlockDefinition>(std::move(copy));
  }
  return merged;
}

// Clones the entity, gives it a handle from `into` and points its block references at the new
// names. A block missing from `renames` keeps its name.
doc::Entity prepare_pasted_entity(doc::Drawing& into, const doc::Entity& e, const BlockRenames& renames) {
  doc::Entity copy = doc::clone_entity(e);
  // Without a free handle the copy keeps the source's, so merge_drawing_tables tests the seed
  // before each call.
  if (auto h = doc::take_handle(into)) copy.handle = *h;
  if (auto* ins = copy.kind.get_if<doc::Insert>()) {
    if (auto it = renames.find(ins->block); it != renames.end()) ins->block = it->second;
  } else if (auto* dim = copy.kind.get_if<doc::Dimension>()) {
    // Associations are dropped, not remapped, so a pasted dimension starts with none.
    dim->assoc.clear();
    if (dim->block)
      if (auto it = renames.find(*dim->block); it != renames.end()) dim->block = it->second;
  } else if (auto* ml = copy.kind.get_if<doc::MLeader>(); ml && ml->block) {
    // A multileader's block content follows its block too, or it would show the block
    // that already bore that name here.
    if (auto it = renames.find(ml->block->block); it != renames.end()) ml->block->block = it->second;
  }
  return copy;
}

}  // namespace quodra::engine
