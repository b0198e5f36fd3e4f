// The open source edit of an array, kept in the edited array block's parameters.
#include "engine/cmd/array/array_source_edit.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing_lookup.h"
#include "doc/entity/transform.h"
#include "engine/cmd/array/array_internal.h"
#include "engine/curves/piece_gathering.h"
#include "engine/grips/transform_entities.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

using array_detail::msg;

// The edit travels in the parameters' in-memory cache, which files never hold.
constexpr const char* kKey = "sourceEdit";

// The shape edit_of reads back by the same names and order: handles as plain numbers, and the item
// as a three-element list, so item (2, 1, 0) is kept as [2, 1, 0]. Change the two functions
// together.
nlohmann::json edit_to_json(const ArraySourceEdit& e) {
  nlohmann::json handles = nlohmann::json::array();
  for (doc::Handle h : e.handles) handles.push_back(h.value);
  return {{kKey,
           {{"handles", handles}, {"array", e.array.value}, {"mark", e.mark}, {"item", {e.item.i, e.item.j, e.item.level}}}}};
}

// Parameters with no cache, a cache that is no object, or one without the key simply have no edit.
// Past that test, at() and get() throw on a missing or mistyped field.
std::optional<ArraySourceEdit> edit_of(const doc::ArrayParams& p) {
  if (!p.cache || !p.cache->get().is_object() || !p.cache->get().contains(kKey)) return std::nullopt;
  const nlohmann::json& j = p.cache->get().at(kKey);
  ArraySourceEdit e;
  for (const nlohmann::json& h : j.at("handles")) e.handles.push_back(doc::Handle{h.get<std::uint64_t>()});
  e.array = doc::Handle{j.at("array").get<std::uint64_t>()};
  e.mark = j.at("mark").get<std::uint64_t>();
  e.item.i = j.at("item").at(0).get<std::uint32_t>();
  e.item.j = j.at("item").at(1).get<std::uint32_t>();
  e.item.level = j.at("item").at(2).get<std::uint32_t>();
  return e;
}

// Does nothing unless the name finds an array block. The definition is made unique before the
// write because blocks are held by shared pointers. The cache is replaced or cleared as a whole,
// not merged.
void set_edit(doc::Drawing& d, const std::string& block, std::optional<ArraySourceEdit> edit) {
  auto it = d.blocks.find(block);
  if (it == d.blocks.end() || !it->second || !it->second->array) return;
  doc::BlockDefinition& b = doc::make_block_unique(it->second);
  if (edit) b.array->cache = base::JsonValue(edit_to_json(*edit));
  else b.array->cache.reset();
}

doc::Space space_or_model(const doc::Drawing& d, doc::Handle h) {
  return doc::space_of_entity(d, h).value_or(doc::Space::model());
}

}  // namespace

// Returns copies of the name and the edit, so close_source_edit can go on using them after it
// clears the cache. The first match is enough because start_source_edit refuses a second edit.
std::optional<std::pair<std::string, ArraySourceEdit>> find_open_source_edit(const doc::Drawing& d) {
  for (const auto& [name, b] : d.blocks)
    if (b && b->array)
      if (std::optional<ArraySourceEdit> e = edit_of(*b->array)) return std::pair{name, *e};
  return std::nullopt;
}

// Having no document or drawing counts as having no open edit, so callers check for a drawing
// themselves.
std::expected<void, CommandError> refuse_while_source_edit_open(const Session& session) {
  const DocumentSlot* slot = session.current_document();
  if (slot && slot->drawing && find_open_source_edit(*slot->drawing))
    return std::unexpected(msg("An array's source objects are being edited; enter ARRAYCLOSE first."));
  return {};
}

std::expected<std::vector<doc::Handle>, CommandError> start_source_edit(Session& session, doc::Handle array,
                                                                       ArrayItem item) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  if (auto ok = refuse_while_source_edit_open(session); !ok) return std::unexpected(ok.error());
  auto found = array_by_handle(*slot->drawing, array);
  if (!found) return std::unexpected(found.error());
  doc::SharedBlock source = doc::block_by_name(*slot->drawing, found->params.source);
  if (!source) return std::unexpected(msg("The array's source block is missing."));
  auto placed = array_item_transform(found->params, item);
  if (!placed) return std::unexpected(placed.error());
  // The innermost transform acts first: the source's base point goes to the origin, the item is
  // placed in the array block's frame, and the array's placement leads to the drawing. With base
  // point (5, 5), a source point (6, 5) becomes (1, 0), and an item offset of (10, 0) makes that
  // (11, 0) before the placement.
  const geom::Affine2 to_drawing = affine2_compose(
      array_placement(*found),
      affine2_compose(*placed, geom::Affine2::translation(-source->base_point.x, -source->base_point.y)));
  const doc::Space space = space_or_model(*slot->drawing, array);
  doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
  ArraySourceEdit edit{.array = array, .item = item};
  // The edit works on copies placed in the array's own space; the source block stays as it is,
  // which is what lets a discard restore nothing.
  std::vector<doc::Entity> copies;
  source->entities.for_each([&](const doc::Entity& e) { copies.push_back(e); });
  for (doc::Entity& c : copies) {
    auto h = doc::take_handle(d);
    if (!h) break;
    c.handle = *h;
    doc::transform_entity(c.kind, to_drawing);
    edit.handles.push_back(*h);
    doc::ensure_layer(d, c.common.layer);
    if (doc::EntityStore* store = doc::space_entities_mut(d, space)) store->upsert(std::move(c));
  }
  // Read after the copies have taken their handles, so that closing can tell objects made during
  // the edit by their handles.
  edit.mark = d.handle_seed;
  // The edit is stored on the block the array's reference shows, not on the source block, and only
  // once its handles and mark are complete.
  set_edit(d, found->insert.block, edit);
  set_selection(session, edit.handles);
  session_echo(session, "Edit the source objects, then enter ARRAYCLOSE to save or discard the changes.");
  return edit.handles;
}

std::expected<nlohmann::json, CommandError> close_source_edit(Session& session, bool save) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  auto open = find_open_source_edit(*slot->drawing);
  if (!open) return std::unexpected(msg("No array is being edited."));
  const auto& [block_name, edit] = *open;
  const doc::Drawing& now = *slot->drawing;
  // New objects that show the array block or its source are not gathered, since taking them in
  // would make the array contain itself.
  std::vector<std::string> guards{block_name};
  if (doc::SharedBlock b = doc::block_by_name(now, block_name); b && b->array) guards.push_back(b->array->source);
  std::vector<doc::Handle> objects;
  // Copies erased during the edit drop out here, which is how erasing one removes it from the
  // source.
  for (doc::Handle h : edit.handles)
    if (const doc::SharedEntity* e = stored_entity_in_spaces(now, h); e && *e) objects.push_back(h);
  // Marks the end of the surviving copies, so the search below compares against them alone and not
  // against new objects appended later.
  const std::size_t kept = objects.size();
  const doc::Space space = space_or_model(now, edit.array);
  // Only the array's own space is searched for new objects; a missing layout name stands for model
  // space.
  if (const doc::EntityStore* store = space_entities(now, std::holds_alternative<doc::Space::Paper>(space.v)
                                                              ? std::optional<std::string_view>(
                                                                    std::get<doc::Space::Paper>(space.v).layout)
                                                              : std::nullopt))
    store->for_each([&](const doc::Entity& e) {
      // With a mark of 103, an entity with handle 102 is passed over and one with 103 is taken.
      if (e.handle.value < edit.mark || e.handle == edit.array) return;
      if (std::find(objects.begin(), objects.begin() + std::ptrdiff_t(kept), e.handle) !=
          objects.begin() + std::ptrdiff_t(kept))
        return;
      if (!reference_reaches_blocks(now, e, guards)) objects.push_back(e.handle);
    });
  const doc::SharedEntity* ref = stored_entity_in_spaces(now, edit.array);
  const auto* ins = ref && *ref ? (*ref)->kind.get_if<doc::Insert>() : nullptr;
  // False when the reference was erased or now shows another block; there is then nothing to save
  // into.
  const bool valid = ins && base::ascii_iequal(ins->block, block_name);
  // Refused before the edit is cleared below, so it stays open and can still be discarded.
  if (save && valid && objects.empty())
    return std::unexpected(msg(
        "The source would have no objects; enter ARRAYCLOSE No to discard the changes, or erase the array."));

  doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
  set_edit(d, block_name, std::nullopt);
  if (!save) {
    for (doc::Handle h : objects) doc::remove_entity_by_handle(d, h);
    set_selection(session, {});
    session_echo(session, "The changes to the array were discarded.");
    return nlohmann::json{{"saved", false}};
  }
  if (!valid) {
    session_echo(session, "The array no longer exists; the edited objects stay in the drawing.");
    return nlohmann::json{{"saved", false}};
  }
  auto found = array_by_handle(d, edit.array);
  if (!found) return std::unexpected(found.error());
  auto placed = array_item_transform(found->params, edit.item);
  if (!placed) return std::unexpected(placed.error());
  // Leads from the drawing back to the item's frame, using the array's present placement and
  // parameters. The base point shift is not undone, so the (6, 5) of the earlier example comes
  // back as (1, 0).
  auto inverse = affine_inverse(affine2_compose(array_placement(*found), *placed));
  if (!inverse) return std::unexpected(inverse.error());
  std::vector<doc::Entity> copies = entities_by_handles(d, objects);
  std::map<std::string, std::uint32_t> memo;
  // The array block and the source block add two levels around the objects: a depth of 14 gives 16
  // and passes, 15 gives 17 and is refused.
  if (array_nesting_depth(d, copies, memo, 0) + 2 > 16)
    return std::unexpected(msg("The objects nest block references too deeply (more than 16 levels)."));
  // The rebuild's checks run before the objects leave the drawing, so that a refused
  // save (an array now past MAXARRAY) keeps the user's objects where they are.
  doc::ArrayParams params = found->params;
  // Twelve items of five objects count as 60 against the limit.
  if (auto size = check_array_size(array_item_count(params), copies.size(), session); !size)
    return std::unexpected(size.error());
  std::optional<std::string> name = doc::unused_block_name(d, "*U");
  if (!name) return std::unexpected(msg("No anonymous block name is free."));
  doc::BlockDefinition block = doc::new_block_definition(*name);
  for (doc::Entity& c : copies) {
    auto h = doc::take_handle(d);
    if (!h) return std::unexpected(msg(h.error().message()));
    // The originals still hold their handles in the drawing at this point, so the block's copies
    // need new ones.
    c.handle = *h;
    doc::transform_entity(c.kind, *inverse);
    block.entities.upsert(std::move(c));
  }
  // The new source must be in the drawing before rebuild_array is given parameters that name it.
  d.blocks[*name] = std::make_shared<const doc::BlockDefinition>(std::move(block));
  for (doc::Handle h : objects) doc::remove_entity_by_handle(d, h);
  params.source = *name;
  if (auto ok = rebuild_array(session, edit.array, std::move(params), std::nullopt); !ok)
    return std::unexpected(ok.error());
  set_selection(session, {});
  return nlohmann::json{{"saved", true}};
}

}  // namespace quodra::engine
