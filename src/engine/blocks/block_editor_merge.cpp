#include "engine/blocks/block_editor_merge.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <variant>
#include <unordered_set>

#include "base/ascii.h"
#include "doc/drawing_copy.h"
#include "doc/drawing_lookup.h"
#include "doc/entity_edits.h"
#include "doc/dynamic/dynamic_blocks.h"
#include "doc/dynamic/dynamic_kept.h"
#include "doc/header_vars.h"
#include "doc/store_walks.h"
#include "engine/blocks/block_editor_entities.h"
#include "engine/blocks/block_space_walks.h"
#include "engine/session/block_editor_state.h"

namespace quodra::engine {
namespace {

using NameSet = std::unordered_set<std::string>;

const doc::Drawing& parent_drawing(const BlockEditorState& state) { return *state.parent.drawing; }

void add_reference_names(const doc::EntityStore& store, std::vector<std::string>& out) {
  store.for_each([&](const doc::Entity& e) {
    if (const auto* ins = (e.kind).get_if<doc::Insert>()) out.push_back(ins->block);
  });
}

// The first key equal to the name ignoring ASCII case, in key order.
std::optional<std::string> block_key(const doc::Drawing& d, std::string_view name) {
  for (const auto& [key, block] : d.blocks)
    if (same_block_name(key, name)) return key;
  return std::nullopt;
}

// Each parked paper space goes back into the layout of its name, or into a layout made
// again (from the parent's when it has one) when the editor removed it.
void restore_layout_spaces(doc::Drawing& d, const std::vector<std::pair<std::string, doc::EntityStore>>& spaces,
                           const std::vector<doc::DrawingLayout>& templates) {
  for (const auto& [name, store] : spaces) {
    auto it = std::find_if(d.layouts.begin(), d.layouts.end(),
                           [&](const doc::DrawingLayout& l) { return base::ascii_iequal(l.name, name); });
    if (it != d.layouts.end()) {
      it->entities = store;
      continue;
    }
    auto t = std::find_if(templates.begin(), templates.end(),
                          [&](const doc::DrawingLayout& l) { return base::ascii_iequal(l.name, name); });
    doc::DrawingLayout made;
    if (t != templates.end()) {
      made = *t;
    } else {
      const std::size_t n = std::min<std::size_t>(d.layouts.size(), std::numeric_limits<std::int32_t>::max());
      made = doc::new_layout(name, static_cast<std::int32_t>(n));
    }
    made.entities = store;
    d.layouts.push_back(std::move(made));
  }
}

doc::Handle next_seed_handle(doc::Drawing& d) {
  const doc::Handle h{d.handle_seed};
  if (d.handle_seed != std::numeric_limits<std::uint64_t>::max()) ++d.handle_seed;
  return h;
}

}  // namespace

bool same_block_name(std::string_view a, std::string_view b) { return base::ascii_iequal(a, b); }

void copy_block_definition(doc::Drawing& dest, const doc::DrawingObjects* source_objects,
                           const doc::BlockDefinition& source, const std::string& name, UsedHandleSet& used) {
  if (!used.built) {
    store_handles_into_set(dest.model, used.handles);
    for (const doc::DrawingLayout& l : dest.layouts) store_handles_into_set(l.entities, used.handles);
    for (const auto& [key, block] : dest.blocks) store_handles_into_set(block->entities, used.handles);
    if (dest.objects)
      for (const auto* list : {&dest.objects->dictionaries, &dest.objects->objects, &dest.objects->xrecords,
                               &dest.objects->proxies})
        for (const doc::StoredObject& o : *list) used.handles.insert(o.handle.value);
    used.built = true;
  }
  bool collides = false;
  source.entities.for_each([&](const doc::Entity& e) { collides = collides || used.handles.contains(e.handle.value); });
  doc::BlockDefinition copy = source;
  copy.name = name;
  if (collides) {
    std::unordered_map<std::uint64_t, std::uint64_t> fresh;
    fresh_handle_map_fill(source.entities, dest, fresh);
    doc::EntityStore renumbered = doc::new_entity_store();
    source.entities.for_each([&](const doc::Entity& e) {
      doc::Entity c = doc::clone_entity(e);
      c.handle = doc::Handle{fresh[e.handle.value]};
      if (auto* hatch = (c.kind).get_if<doc::Hatch>())
        for (doc::HatchLoop& loop : hatch->loops) loop.sources = doc::remap_handles(loop.sources, fresh);
      // Extended data that names the entity itself follows it to its new handle.
      if (!c.common.xdata().empty())
        for (doc::RawTag& t : c.common.xdata_mut())
          if (t.code == 1005)
            if (auto h = doc::parse_hex_handle(t.value); h && *h == e.handle) t.value = doc::handle_hex(c.handle);
      doc::store_upsert_entity(renumbered, std::move(c));
    });
    copy.entities = std::move(renumbered);
  }
  store_handles_into_set(copy.entities, used.handles);
  // The block record's kept data (its extended data and extension dictionary, such as
  // the link of an anonymous block to the dynamic block it shows) goes with the copy,
  // also under the same name: a block the destination lost may have lost its record too.
  if (source_objects) {
    const auto xdata = source_objects->context_data.find(doc::block_record_xdata_key(source.name));
    const auto xdict = source_objects->block_xdictionaries.find(base::ascii_to_upper(source.name));
    if (xdata != source_objects->context_data.end() || xdict != source_objects->block_xdictionaries.end()) {
      doc::DrawingObjects& kept = doc::drawing_objects_make_mut(dest.objects);
      if (xdata != source_objects->context_data.end()) doc::set_block_record_xdata(kept, name, xdata->second);
      if (xdict != source_objects->block_xdictionaries.end())
        kept.block_xdictionaries.insert_or_assign(base::ascii_to_upper(name), xdict->second);
    }
  }
  dest.blocks[name] = std::make_shared<const doc::BlockDefinition>(std::move(copy));
}

std::pair<doc::Drawing, std::string> merge_block_editor_drawing(const BlockEditorState& state,
                                                                const doc::Drawing& working, const std::string& name) {
  const doc::Drawing& parent = parent_drawing(state);
  doc::Drawing merged = doc::clone_document(working);

  // Spaces: the parked ones, or the parent's when the working drawing parked none.
  std::shared_ptr<const doc::BlockEditorSaved> parked = std::move(merged.block_editor_saved);
  merged.block_editor_saved.reset();
  std::vector<std::pair<std::string, doc::EntityStore>> spaces;
  if (parked) {
    merged.model = parked->model;
    merged.groups = parked->groups;
    spaces = parked->layouts;
  } else {
    merged.model = parent.model;
    merged.groups = parent.groups;
    for (const doc::DrawingLayout& l : parent.layouts) spaces.emplace_back(l.name, l.entities);
  }
  restore_layout_spaces(merged, spaces, parent.layouts);

  // What belongs to the drawing as a whole comes from the parent.
  merged.constraints = parent.constraints;
  merged.parametric = parent.parametric;
  merged.vports = parent.vports;
  merged.hidden_handles = parent.hidden_handles;
  merged.reference_edit = parent.reference_edit;
  merged.handle_seed = std::max(merged.handle_seed, parent.handle_seed);
  if (const doc::HeaderValue* base = doc::header_var(parent.header, "INSBASE"))
    doc::set_header_var(merged.header, "INSBASE", *base);
  else
    doc::remove_header_var(merged.header, "INSBASE");

  // The edited block.
  doc::EntityStore content = block_entities_from_editor(state.opened_entities, state.base_point, working);
  doc::BlockDefinition block;
  if (doc::SharedBlock b = doc::block_by_name(working, state.name))
    block = *b;
  else if (doc::SharedBlock p = doc::block_by_name(parent, state.name))
    block = *p;
  else {
    block = doc::new_block_definition(name);
    block.anonymous = !name.empty() && name.front() == '*';
  }
  const std::string key = block_key(merged, name).value_or(name);
  if (!same_block_name(block.name, name)) block.name = key;
  block.base_point = {state.base_point.x, state.base_point.y, block.base_point.z};
  block.entities = std::move(content);
  block.constraints = working.constraints;
  block.parameters = working.parametric.parameters;

  // Saved under another name, the opened block stays as the parent holds it.
  if (!same_block_name(name, state.name)) {
    std::erase_if(merged.blocks, [&](const auto& kv) { return same_block_name(kv.first, state.name); });
    if (auto pk = block_key(parent, state.name)) merged.blocks[*pk] = parent.blocks.at(*pk);
  }
  merged.blocks[key] = std::make_shared<const doc::BlockDefinition>(std::move(block));

  // Blocks the rest of the drawing references and the editor lost or redefined.
  NameSet visited;
  std::vector<std::string> work;
  std::unordered_map<std::string, std::string> renamed;  // upper-cased old -> new
  // One set of the handles in use serves every block this rebuild copies.
  UsedHandleSet used;
  const doc::DrawingObjects* parent_objects = parent.objects.get();
  auto queue_refs = [&](const doc::BlockDefinition& b) { add_reference_names(b.entities, work); };
  for (const std::string& ref : insert_block_names(merged)) {
    if (!visited.insert(base::ascii_to_lower(ref)).second) continue;
    doc::SharedBlock p = doc::block_by_name(parent, ref);
    if (!p) continue;
    doc::SharedBlock m = doc::block_by_name(merged, ref);
    if (!m) {
      queue_refs(*p);
      copy_block_definition(merged, parent_objects, *p, p->name, used);
      continue;
    }
    if (m == p || p->name.empty() || p->name.front() != '*') continue;
    if (state.opened && doc::block_by_name(*state.opened, ref) == p) continue;
    // An anonymous block the editor redefined: the parent's references keep the
    // parent's content under a free name of the same prefix.
    std::string prefix = p->name;
    while (!prefix.empty() && prefix.back() >= '0' && prefix.back() <= '9') prefix.pop_back();
    if (prefix.size() < 2) prefix = "*U";
    const std::optional<std::string> fresh = doc::unused_block_name(merged, prefix);
    if (!fresh) continue;
    renamed[base::ascii_to_upper(p->name)] = *fresh;
    queue_refs(*p);
    copy_block_definition(merged, parent_objects, *p, *fresh, used);
  }
  while (!work.empty()) {
    std::string ref = std::move(work.back());
    work.pop_back();
    if (!visited.insert(base::ascii_to_lower(ref)).second) continue;
    doc::SharedBlock p = doc::block_by_name(parent, ref);
    if (doc::block_by_name(merged, ref) || !p) continue;
    queue_refs(*p);
    copy_block_definition(merged, parent_objects, *p, p->name, used);
  }
  if (!renamed.empty()) {
    auto rename_in = [&](doc::EntityStore& store) {
      std::vector<std::pair<doc::Handle, std::string>> hits;
      store.for_each([&](const doc::Entity& e) {
        if (auto hit = reference_new_block_name(e, renamed)) hits.push_back(std::move(*hit));
      });
      for (auto& [h, new_name] : hits) doc::store_edit_entity(store, h, doc::set_insert_block(std::move(new_name)));
    };
    rename_in(merged.model);
    for (doc::DrawingLayout& l : merged.layouts) rename_in(l.entities);
  }
  return {std::move(merged), key};
}

namespace {

// Layers, linetypes, text and dimension styles and blocks that the whole drawing still
// uses but the editor removed come back from the parent (a layer unknown there too is
// made with layer 0's properties). The walk is bounded so that no drawing makes a save
// run without end.
void restore_missing_records(doc::Drawing& whole, const doc::Drawing& parent) {
  constexpr std::size_t kWalkLimit = 5'000'000;
  auto lowered = [](const auto& records) {
    NameSet s;
    for (const auto& r : records) s.insert(base::ascii_to_lower(r.name));
    return s;
  };
  NameSet layers = lowered(whole.layers), linetypes = lowered(whole.linetypes), text_styles = lowered(whole.text_styles),
          dim_styles = lowered(whole.dim_styles);
  NameSet blocks;
  lowercase_block_name_set(whole, blocks);

  auto restore_linetype = [&](const std::string& name) {
    if (!linetypes.insert(base::ascii_to_lower(name)).second) return;
    if (const doc::Linetype* lt = doc::linetype_by_name(parent, name)) whole.linetypes.push_back(*lt);
  };
  std::vector<doc::SharedEntity> walk;
  auto push_store = [&](const doc::EntityStore& s) {
    for (const doc::SharedChunk& c : s.chunks())
      for (const doc::SharedEntity& e : c->entities) walk.push_back(e);
  };
  push_store(whole.model);
  for (const doc::DrawingLayout& l : whole.layouts) push_store(l.entities);
  for (const auto& [key, b] : whole.blocks) push_store(b->entities);
  std::size_t taken = 0;
  while (!walk.empty()) {
    if (++taken >= kWalkLimit) break;
    doc::SharedEntity e = std::move(walk.back());
    walk.pop_back();
    if (layers.insert(base::ascii_to_lower(e->common.layer)).second) {
      if (const doc::Layer* l = doc::layer_by_name(parent, e->common.layer))
        whole.layers.push_back(doc::clone_layer(*l));
      else
        doc::ensure_layer(whole, e->common.layer);
    }
    restore_linetype(e->common.linetype);
    auto restore_style = [&](NameSet& set, const std::string& name, auto find, auto& into) {
      if (!set.insert(base::ascii_to_lower(name)).second) return;
      if (const auto* s = find(parent, name)) into.push_back(*s);
    };
    if (const auto* t = (e->kind).get_if<doc::Text>())
      restore_style(text_styles, t->style, doc::text_style_by_name, whole.text_styles);
    else if (const auto* m = (e->kind).get_if<doc::MText>())
      restore_style(text_styles, m->style, doc::text_style_by_name, whole.text_styles);
    else if (const auto* dim = (e->kind).get_if<doc::Dimension>())
      restore_style(dim_styles, dim->style, doc::dim_style_by_name, whole.dim_styles);
    else if (const auto* ins = (e->kind).get_if<doc::Insert>()) {
      if (!blocks.insert(base::ascii_to_lower(ins->block)).second) continue;
      if (auto pk = block_key(parent, ins->block)) {
        const doc::SharedBlock& p = parent.blocks.at(*pk);
        whole.blocks[*pk] = p;
        push_store(p->entities);
      }
    }
  }
  for (const std::string& name : missing_layer_linetypes(whole.layers, linetypes)) restore_linetype(name);
}

}  // namespace

void remap_constraint_handles(std::vector<doc::Constraint>& constraints, const HandleRenumbering& renumbering) {
  if (renumbering.empty()) return;
  std::unordered_map<std::uint64_t, doc::Handle> map;
  for (const auto& [o, n] : renumbering) map[o.value] = n;  // a later pair wins
  for (doc::Constraint& c : constraints)
    for (doc::GeomRef& r : c.refs)
      if (auto f = map.find(r.handle.value); f != map.end()) r.handle = f->second;
}

namespace {

// References evaluated from the saved dynamic block show anonymous blocks built from its
// old content: they are built again from the saved one, and what nothing shows any more
// goes. A block saved under a new name refreshes the old name's references too when the
// whole drawing holds that block other than the editor's drawing showed it.
void refresh_dynamic_references(doc::Drawing& d, const doc::Drawing& before, const std::string& saved,
                                const std::string& opened) {
  doc::reevaluate_dynamic_references(d, saved);
  const bool renamed = !same_block_name(saved, opened);
  if (renamed)
    if (doc::SharedBlock now = doc::block_by_name(d, opened); now && now != doc::block_by_name(before, opened))
      doc::reevaluate_dynamic_references(d, opened);
  doc::purge_stale_representations(d, opened);
  if (renamed) doc::purge_stale_representations(d, saved);
}

}  // namespace

std::expected<std::pair<doc::Drawing, HandleRenumbering>, CommandError> save_block_editor_block(
    const BlockEditorState& state, const doc::Drawing& working, const std::string& name) {
  if (state.edits_drawing_itself) {
    if (same_block_name(name, kCurrentDrawing)) return std::pair{doc::clone_document(working), HandleRenumbering{}};
    return std::unexpected(CommandError::message(
        "The current drawing can't be saved as a block from the Block Editor; use WBLOCK or BLOCK."));
  }
  // A reference reaching the saved block at any depth would make it contain itself.
  std::vector<std::string> work;
  add_reference_names(working.model, work);
  NameSet visited;
  while (!work.empty()) {
    std::string ref = std::move(work.back());
    work.pop_back();
    if (same_block_name(ref, name))
      return std::unexpected(CommandError::message("Block \"" + name + "\" can't contain a reference to itself."));
    if (!visited.insert(base::ascii_to_lower(ref)).second) continue;
    if (doc::SharedBlock b = doc::block_by_name(working, ref)) add_reference_names(b->entities, work);
  }

  auto [whole, key] = merge_block_editor_drawing(state, working, name);

  // The saved block's handles must not collide with any other entity of the drawing
  // (a save-as leaves the opened block's entities in place under the old name).
  HandleRenumbering renumbering;
  std::unordered_set<std::uint64_t> used;
  store_handles_into_set(whole.model, used);
  for (const doc::DrawingLayout& l : whole.layouts) store_handles_into_set(l.entities, used);
  handles_outside_block(whole.blocks, key, used);
  const doc::SharedBlock& saved = whole.blocks.at(key);
  bool collides = false;
  saved->entities.for_each([&](const doc::Entity& e) { collides = collides || used.contains(e.handle.value); });
  if (collides) {
    doc::BlockDefinition b = *saved;
    doc::EntityStore store = doc::new_entity_store();
    saved->entities.for_each([&](const doc::Entity& e) {
      doc::Entity c = doc::clone_entity(e);
      if (used.contains(e.handle.value)) {
        c.handle = next_seed_handle(whole);
        renumbering.emplace_back(e.handle, c.handle);
      }
      doc::store_upsert_entity(store, std::move(c));
    });
    b.entities = std::move(store);
    remap_constraint_handles(b.constraints, renumbering);
    whole.blocks[key] = std::make_shared<const doc::BlockDefinition>(std::move(b));
  }
  // Records come back last, so that they also cover what the refreshed dynamic
  // references' anonymous blocks use.
  refresh_dynamic_references(whole, working, key, state.name);
  restore_missing_records(whole, parent_drawing(state));
  return std::pair{std::move(whole), std::move(renumbering)};
}

}  // namespace quodra::engine
