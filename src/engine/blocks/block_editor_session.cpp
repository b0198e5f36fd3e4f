/*
 * Swaps a document's drawing for a working drawing whose model space is one block's content, and
 * swaps the host drawing back at the end. Opening copies the whole slot into the state's parent;
 * saving merges the working drawing into that parent's drawing and shows the result again; closing
 * copies the parent's fields back into the slot. The state's `opened` pointer marks the last clean
 * point, so a different slot.drawing means unsaved edits. Operations on the whole drawing borrow
 * the slot for a merged drawing, and the working drawing is then rebuilt from what they left.
 */
#include "engine/blocks/block_editor_session.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing_copy.h"
#include "doc/drawing_lookup.h"
#include "doc/dynamic/dynamic_kept.h"
#include "doc/entity/transform.h"
#include "doc/header_vars.h"
#include "engine/blocks/block_editor_entities.h"
#include "engine/blocks/block_editor_merge.h"
#include "engine/blocks/nested_picks.h"
#include "engine/session/block_editor_state.h"
#include "engine/session/guarded_command.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"

namespace quodra::engine {
namespace {

// A copy of the store shifted by `by`. A zero shift returns the source's own content without
// rebuilding it, so its chunks still compare equal in same_store and a block with its base point
// at the origin opens without cloning an entity.
doc::EntityStore moved_store(const doc::EntityStore& source, geom::Vec2 by) {
  if (by.x == 0 && by.y == 0) return source;
  const geom::Affine2 t = geom::Affine2::translation(by.x, by.y);
  doc::EntityStore out = doc::new_entity_store();
  source.for_each([&](const doc::Entity& e) {
    doc::Entity c = doc::clone_entity(e);
    doc::transform_entity(c.kind, t);
    doc::store_upsert_entity(out, std::move(c));
  });
  return out;
}

// Compares chunk lists rather than entities: the question is whether two stores still share their
// content, not whether two separately built stores look alike.
bool same_store(const doc::EntityStore& a, const doc::EntityStore& b) { return a.chunks() == b.chunks(); }

// The working drawing shows `shown` in model space; the whole drawing's own spaces are
// parked in it, and its layouts' paper spaces are the editor's (empty at first).
doc::Drawing park_spaces(const doc::Drawing& whole, doc::EntityStore shown) {
  // Everything below changes this clone, so taking the paper spaces out of its layouts leaves
  // `whole` as it was. The parked copy has to be complete before model and groups are replaced,
  // since a later save puts the host's spaces back from it.
  doc::Drawing w = doc::clone_document(whole);
  auto parked = std::make_shared<doc::BlockEditorSaved>();
  parked->model = whole.model;
  parked->groups = whole.groups;
  parked->layouts = take_layout_paper_spaces(w.layouts);
  w.block_editor_saved = std::move(parked);
  w.model = std::move(shown);
  w.groups.clear();
  return w;
}

// The working drawing again after an operation changed the whole drawing: the whole
// drawing's tables and blocks, the editor's own spaces and document parts, and the
// edited block shown anew only when the operation changed its content.
doc::Drawing rebuild_working_drawing(const BlockEditorState& state, const doc::Drawing& old_working,
                                     const doc::EntityStore& saved_content, const doc::Drawing& whole,
                                     const std::string& key) {
  // If the operation removed the block or left its content alone, the old working model stays,
  // edits included. Otherwise the new content is shifted by minus the base point: with a base
  // point of (5, 2), an entity at (5, 2) in the block appears at the origin.
  auto b = whole.blocks.find(key);
  doc::EntityStore shown = (b == whole.blocks.end() || same_store(b->second->entities, saved_content))
                               ? old_working.model
                               : moved_store(b->second->entities, {-state.base_point.x, -state.base_point.y});
  doc::Drawing w = park_spaces(whole, std::move(shown));
  w.groups = old_working.groups;
  // Layouts are matched by name. One that the operation added has no counterpart in the old
  // working drawing and keeps the empty paper space park_spaces left it.
  for (doc::DrawingLayout& l : w.layouts)
    if (const doc::DrawingLayout* own = doc::layout_by_name(old_working, l.name)) l.entities = own->entities;
  w.constraints = old_working.constraints;
  w.parametric = old_working.parametric;
  w.vports = old_working.vports;
  w.hidden_handles = old_working.hidden_handles;
  w.reference_edit = old_working.reference_edit;
  if (const doc::HeaderValue* base = doc::header_var(old_working.header, "INSBASE"))
    doc::set_header_var(w.header, "INSBASE", *base);
  // Both drawings may have given out handles since they parted, so the higher seed wins: with
  // 0x1002 in one and 0x1010 in the other, the next new entity must not start below 0x1010.
  w.handle_seed = std::max(w.handle_seed, old_working.handle_seed);
  return w;
}

std::string block_not_found_text(std::string_view name) { return "Block \"" + std::string(name) + "\" not found."; }

}  // namespace

bool is_valid_block_name(std::string_view name) {
  // The empty test comes first because front() needs at least one character. The length is counted
  // in bytes, so a name with multi-byte characters reaches 255 sooner.
  if (name.empty() || name.size() > 255 || name.front() == '*') return false;
  if (name.find_first_not_of(" \t\r\n") == std::string_view::npos) return false;
  return name.find_first_of("<>/\\\":;?*|,=`") == std::string_view::npos;
}

// The result is the refusal text, so an empty optional means yes. Callers therefore test it with
// `!` for acceptance.
std::optional<std::string> check_block_editable(const doc::Drawing& d, std::string_view name) {
  doc::SharedBlock b = doc::block_by_name(d, name);
  if (!b) return block_not_found_text(name);
  if (b->xref_path) return "\"" + b->name + "\" is an external reference; open its drawing (XOPEN) to edit it.";
  if (b->name.find('|') != std::string::npos)
    return "\"" + b->name + "\" belongs to an attached external reference; edit it in the referenced drawing (XOPEN).";
  // Both the flag and the leading '*' count, so a space record such as *Model_Space is refused
  // here too, even when it isn't flagged anonymous.
  if (b->anonymous || (!b->name.empty() && b->name.front() == '*'))
    return "\"" + b->name + "\" is an anonymous block made by another object; it can't be edited in the Block Editor.";
  return std::nullopt;
}

std::vector<std::string> editable_block_names(const doc::Drawing& d) {
  std::vector<std::string> names;
  for (const auto& [key, b] : d.blocks)
    if (!check_block_editable(d, key)) names.push_back(key);
  return names;
}

bool editing_dynamic_block(const std::expected<const DocumentSlot*, CommandError>& current) {
  if (!current || !*current) return false;
  auto state = block_editor_state(**current);
  if (!state) return false;
  // The host drawing is asked, not the working one. The state's name is no block key while the
  // drawing itself is edited, hence the model-space record in that case.
  const doc::Drawing* host = state->parent.drawing ? state->parent.drawing.get() : (*current)->drawing.get();
  if (!host) return false;
  return doc::is_dynamic_block(*host, state->edits_drawing_itself ? "*Model_Space" : state->name);
}

doc::SharedBlock current_block_definition(const Session& session, std::string_view name) {
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return nullptr;
  auto state = block_editor_state(*doc);
  const doc::Drawing& d = *doc->drawing;
  // Any other block, or a document without a parked host, is answered from the stored table.
  if (!state || state->edits_drawing_itself || !d.block_editor_saved || !same_block_name(name, state->name))
    return doc::block_by_name(d, name);
  doc::SharedBlock stored = doc::block_by_name(d, name);
  // The stored definition supplies what the editor doesn't hold, such as units and the Z of the
  // base point, since the state keeps the base point in X and Y. A block created in the editor and
  // not yet saved has no stored definition and starts from a new one. The result is a separate
  // object; the drawing's table is not touched.
  doc::BlockDefinition b = stored ? *stored : doc::new_block_definition(state->name);
  b.base_point = {state->base_point.x, state->base_point.y, b.base_point.z};
  b.entities = block_entities_from_editor(state->opened_entities, state->base_point, d);
  return std::make_shared<const doc::BlockDefinition>(std::move(b));
}

std::expected<std::shared_ptr<const doc::Drawing>, CommandError> whole_drawing(const DocumentSlot& slot) {
  auto state = block_editor_state(slot);
  if (!state || state->edits_drawing_itself || !slot.drawing) return slot.drawing;
  // Nothing edited since the editor opened or last saved the block: the drawing set aside
  // already holds the block as it stands, and a save of it is that very drawing.
  if (slot.drawing == state->opened) return state->parent.drawing;
  // The save returns the merged drawing and the list of renumbered handles. The list is dropped
  // here because the slot is const and goes on showing its working drawing under the old handles.
  auto saved = save_block_editor_block(*state, *slot.drawing, state->name);
  if (!saved) return std::unexpected(saved.error());
  return std::make_shared<const doc::Drawing>(std::move(saved->first));
}

bool block_editor_has_unsaved_changes(const DocumentSlot& slot) {
  auto state = block_editor_state(slot);
  // Compares pointers, not content. Opening and saving set both to the same drawing, so the test
  // costs nothing, but anything that installs another drawing object counts as a change.
  return state && slot.drawing != state->opened;
}

// Needs a slot with a drawing. The refusals all return before the first write to the slot, so a
// failed open leaves the document as it was.
std::expected<void, CommandError> open_block_editor(DocumentSlot& slot, std::string_view name, bool create) {
  if (auto open = block_editor_state(slot))
    return std::unexpected(CommandError::message("The Block Editor is already open on \"" + open->name +
                                                 "\"; close it first (BCLOSE)."));
  const doc::Drawing& host = *slot.drawing;
  if (host.reference_edit)
    return std::unexpected(
        CommandError::message("A block reference is being edited in place (REFEDIT); finish it with REFCLOSE first."));
  auto state = std::make_shared<BlockEditorState>();
  // Copies the slot before anything in it changes: selection, views and undo history come back
  // from this copy on closing.
  state->parent = slot;
  DrawingPtr working;
  if (base::ascii_iequal(name, kCurrentDrawing)) {
    state->name = std::string(kCurrentDrawing);
    state->edits_drawing_itself = true;
    // Nothing is parked here: the working drawing is the host drawing itself, and the other
    // functions test edits_drawing_itself to skip the block handling.
    working = slot.drawing;
  } else if (doc::SharedBlock b = doc::block_by_name(host, name)) {
    if (auto refusal = check_block_editable(host, name)) return std::unexpected(CommandError::message(*refusal));
    // Takes the stored spelling rather than the typed one, so later look-ups and messages use the
    // block's own name.
    state->name = b->name;
    state->opened_entities = b->entities;
    state->base_point = {b->base_point.x, b->base_point.y};
    doc::Drawing w = park_spaces(host, moved_store(b->entities, {-state->base_point.x, -state->base_point.y}));
    // The clone carries the host's constraints and parameters, which belong to model space. They
    // give way to the block's own, and to none for a new block.
    w.constraints = b->constraints;
    w.parametric.parameters = b->parameters;
    working = std::make_shared<const doc::Drawing>(std::move(w));
  } else if (create) {
    state->name = std::string(name);
    doc::Drawing w = park_spaces(host, doc::new_entity_store());
    w.constraints.clear();
    w.parametric.parameters.clear();
    working = std::make_shared<const doc::Drawing>(std::move(w));
  } else {
    return std::unexpected(CommandError::message(block_not_found_text(name)));
  }
  // Sharing one pointer between state and slot is what makes the editor start without unsaved
  // changes.
  state->opened = working;
  slot.drawing = working;
  slot.current_layout.reset();
  slot.active_viewport_handle.reset();
  slot.selection.clear();
  slot.previous_selection.clear();
  // Steps of the host's history hold host drawings, and undoing one here would put the whole
  // drawing in place of the block. The history waits in the parent copy.
  slot.undo = UndoHistory{};
  ++slot.change_counter;
  ++slot.display_generation;
  set_block_editor_state(slot, std::move(state));
  return {};
}

std::expected<void, CommandError> save_block_editor(DocumentSlot& slot, std::optional<std::string> name) {
  auto state = block_editor_state(slot);
  if (!state) return std::unexpected(CommandError::message("The Block Editor is not open."));
  // Without a name the save goes to the block being edited; with one, that block becomes the
  // edited block below.
  const std::string target = name.value_or(state->name);
  auto saved = save_block_editor_block(*state, *slot.drawing, target);
  if (!saved) return std::unexpected(saved.error());
  auto& [whole, renumbering] = *saved;
  // Works on a copy of the state and installs it at the end, so the current state stays whole
  // until the new one is complete.
  auto next = std::make_shared<BlockEditorState>(*state);
  // Taken before the parent gets its new drawing, because the undo step must hold the host as it
  // was before this save.
  const DrawingPtr host_before = state->parent.drawing;
  next->parent.drawing = std::make_shared<const doc::Drawing>(std::move(whole));
  push_undo_step(next->parent, UndoStep{"Block Editor", next->parent.selection, host_before});
  ++next->parent.change_counter;
  const doc::Drawing& host = *next->parent.drawing;
  if (state->edits_drawing_itself) {
    next->opened = next->parent.drawing;
  } else {
    // The key in the table may be spelled differently from the requested name, and at() below
    // needs the exact key. It relies on the save having put the block into the table.
    std::string key = target;
    for (const auto& [k, b] : host.blocks)
      if (same_block_name(k, target)) {
        key = k;
        break;
      }
    next->name = key;
    next->opened_entities = host.blocks.at(key)->entities;
    // The editor shows the saved entities under the handles they got in the block, and
    // parks the saved drawing's spaces and blocks for the next save.
    doc::Drawing w = doc::clone_document(*slot.drawing);
    // Handles already taken in the host were replaced during the save. If 0x300 became 0x1000
    // there, the shown entity must become 0x1000 as well, and so must any constraint naming it;
    // otherwise the next save would start from handles the block no longer has.
    if (!renumbering.empty()) {
      std::unordered_map<std::uint64_t, doc::Handle> map;
      for (const auto& [o, n] : renumbering) map[o.value] = n;
      doc::EntityStore model = doc::new_entity_store();
      w.model.for_each([&](const doc::Entity& e) {
        doc::Entity c = doc::clone_entity(e);
        if (auto f = map.find(e.handle.value); f != map.end()) c.handle = f->second;
        doc::store_upsert_entity(model, std::move(c));
      });
      w.model = std::move(model);
      remap_constraint_handles(w.constraints, renumbering);
    }
    // Built just for its parked part, the saved host's own spaces; the empty store stands in for a
    // model that is thrown away.
    doc::Drawing parked = park_spaces(host, doc::new_entity_store());
    w.block_editor_saved = parked.block_editor_saved;
    w.blocks = host.blocks;
    w.objects = host.objects;
    w.layers = host.layers;
    w.linetypes = doc::clone_linetypes(host.linetypes);
    w.text_styles = host.text_styles;
    w.dim_styles = doc::clone_dim_styles(host.dim_styles);
    w.handle_seed = std::max(w.handle_seed, host.handle_seed);
    next->opened = std::make_shared<const doc::Drawing>(std::move(w));
  }
  // Slot and state share the pointer again, so the document counts as saved.
  slot.drawing = next->opened;
  ++slot.change_counter;
  set_block_editor_state(slot, std::move(next));
  return {};
}

std::expected<void, CommandError> close_block_editor(DocumentSlot& slot, bool save) {
  if (!block_editor_state(slot)) return std::unexpected(CommandError::message("The Block Editor is not open."));
  // A failed save returns with the editor still open and the edits in place.
  if (save && block_editor_has_unsaved_changes(slot))
    if (auto saved = save_block_editor(slot); !saved) return saved;
  // Read after the save, which installs a new state. An earlier copy would bring back the host
  // drawing without the saved block.
  auto state = block_editor_state(slot);
  const DocumentSlot& host = state->parent;
  slot.drawing = host.drawing;
  slot.saved_drawing = host.saved_drawing;
  slot.current_layout = host.current_layout;
  slot.active_viewport_handle = host.active_viewport_handle;
  slot.views = host.views;
  slot.selection = host.selection;
  slot.previous_selection = host.previous_selection;
  slot.undo = host.undo;
  slot.view_history = host.view_history;
  slot.last_paper_layout = host.last_paper_layout;
  slot.layouts_awaiting_viewport = host.layouts_awaiting_viewport;
  // The counters go on from the slot's present values instead of returning to the host's, so a
  // reader that remembers an earlier number still notices the change.
  ++slot.change_counter;
  ++slot.display_generation;
  set_block_editor_state(slot, nullptr);
  return {};
}

std::optional<HandlerResult> block_editor_set_base_point(Session& session, geom::Vec2 point) {
  DocumentSlot* doc = session.current_document();
  auto state = doc ? block_editor_state(*doc) : nullptr;
  if (!state || state->edits_drawing_itself) return std::nullopt;
  const std::size_t moved = doc->drawing->model.count();
  doc::Drawing& d = doc::drawing_make_mut(doc->drawing);
  // The objects move and the state's base point stays: for the point (3, 4), an object at (3, 4)
  // goes to (0, 0).
  d.model = moved_store(d.model, {-point.x, -point.y});
  const SpaceView view = current_view(*doc);
  // The view centre shifts by the same amount, so the picture stays still: a centre of (10, 10)
  // becomes (7, 6) for the point (3, 4). A view without finite numbers or with next to no height
  // is left alone.
  if (std::isfinite(view.center.x) && std::isfinite(view.center.y) && view.height > 1e-12)
    store_layout_view(*doc, {view.center.x - point.x, view.center.y - point.y}, view.height);
  session_echo(session, "Base point of block \"" + state->name + "\" set: its objects moved so that the point is the origin.");
  return HandlerResult(Json{{"block", state->name}, {"moved", moved}});
}

bool block_editor_runs_on_host(std::string_view id) {
  // Ids are compared exactly, letter case included.
  static constexpr std::string_view kIds[] = {"purge",         "rename",          "battman",         "style.rename",
                                              "style.delete",  "convertpstyles",  "dimstyle.rename", "dimstyle.delete",
                                              "layer.delete",  "layer.set",       "laydel",          "laymrg"};
  return std::find(std::begin(kIds), std::end(kIds), id) != std::end(kIds);
}

HandlerResult run_on_host_drawing(Session& session, const std::function<HandlerResult(Session&)>& op) {
  DocumentSlot* doc = session.current_document();
  auto state = doc ? block_editor_state(*doc) : nullptr;
  if (!state || state->edits_drawing_itself || !doc->drawing->block_editor_saved) return op(session);
  // The operation may open or close documents, which can move the slots and leave `doc` dangling.
  // The id finds the slot again afterwards.
  const std::uint64_t id = doc->id;
  const DrawingPtr working = doc->drawing;
  auto [whole, key] = merge_block_editor_drawing(*state, *working, state->name);
  auto found = whole.blocks.find(key);
  // The block's content as merged, before the operation runs. It is the baseline that tells
  // rebuild_working_drawing whether the operation changed the block.
  const doc::EntityStore saved_content = found != whole.blocks.end() ? found->second->entities : doc::new_entity_store();
  const DrawingPtr shown = std::make_shared<const doc::Drawing>(std::move(whole));
  doc->drawing = shown;
  HandlerResult result;
  try {
    result = op(session);
  } catch (...) {
    // An exception becomes an ordinary error so that control reaches the lines below, which take
    // the merged drawing out of the slot again.
    result = std::unexpected(CommandError::internal("block editor", panic_message(std::current_exception())));
  }
  doc = nullptr;
  for (DocumentSlot& d : session.documents)
    if (d.id == id) doc = &d;
  if (!doc) return std::unexpected(CommandError::no_active_document());
  const DrawingPtr after = doc->drawing;
  // The working drawing goes back first, whatever the outcome. It is replaced only if the
  // operation succeeded, installed another drawing and left the editor open.
  doc->drawing = working;
  if (result && after != shown && block_editor_state(*doc))
    doc->drawing = std::make_shared<const doc::Drawing>(
        rebuild_working_drawing(*state, *working, saved_content, *after, key));
  return result;
}

}  // namespace quodra::engine
