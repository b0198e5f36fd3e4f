// The layer tools: acting on layers through objects (freeze, off, lock, unlock, isolate,
// match, make current), all layers on or thawed, and the previous layer table.
#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing_lookup.h"
#include "doc/entity_edits.h"
#include "doc/header_vars.h"
#include "engine/args/arg_helpers.h"
#include "engine/args/call_args.h"
#include "engine/blocks/block_command_helpers.h"
#include "engine/cmd/layer/layer_edits.h"
#include "engine/cmd/layer/layer_rules.h"
#include "engine/forms/style_json.h"
#include "engine/session/operations.h"

namespace quodra::engine {

namespace {

// The layers of the call's objects (model space, then each layout), sorted by bytes,
// exact repeats dropped.
std::expected<std::vector<std::string>, CommandError> object_layer_names(Session& session, const Json& args) {
  // An error in the handles is reported before a missing drawing, because the handles are resolved
  // first.
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  DocumentSlot* doc = open_document(session);
  if (!doc) return std::unexpected(CommandError::no_active_document());
  const doc::Drawing& d = *doc->drawing;
  std::vector<std::string> names;
  for (doc::Handle h : *handles) {
    // The layout loop stops at the first hit, since its condition tests `e`. A handle found in
    // neither model space nor a layout adds no name and is not an error here.
    const doc::SharedEntity* e = doc::store_entity_by_handle(d.model, h);
    for (std::size_t i = 0; !e && i < d.layouts.size(); ++i) e = doc::store_entity_by_handle(d.layouts[i].entities, h);
    if (e && *e) names.push_back((*e)->common.layer);
  }
  // `unique` drops only neighbours that are equal, so the sort must come first. Objects on
  // "walls", "Doors" and "walls" give "Doors", "walls". The front of the list matters to
  // layiso_api and laymcur_api, which make that layer current.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

using LayerAction = void (*)(doc::Layer&);

// Applies one flag change to each layer the objects lie on, then clears the selection. The four
// tools below differ only in the action they pass.
HandlerResult layer_flag_api(Session& session, const Json& args, LayerAction action) {
  auto names = object_layer_names(session, args);
  if (!names) return std::unexpected(names.error());
  // The pointer is used untested because object_layer_names has already refused a call without a
  // document.
  doc::Drawing& d = doc::drawing_make_mut(session.current_document()->drawing);
  const std::string current = current_layer_of(d);
  // Taken before any flag changes, so that layerp_api has the earlier state to go back to.
  save_previous_layer_state(d);
  for (const std::string& n : *names) {
    // A name with no record in the layer table is passed over, though it still appears in the
    // returned `layers`.
    doc::Layer* l = find_layer(d, n);
    if (!l) continue;
    // Remembered so that only a freeze made by this call is undone. With "0" current and thawed,
    // the action freezes it and the test below thaws it again; other layers stay frozen.
    const bool was_frozen = l->frozen;
    action(*l);
    // The current layer is never frozen.
    if (!was_frozen && l->frozen && layer_name_equal(l->name, current)) l->frozen = false;
  }
  set_selection(session, {});
  return Json{{"layers", *names}};
}

// Moves the unlocked objects to `layer` and reports how many moved and how many were locked. With
// three handles of which one is on a locked layer, the result is changed 2, locked 1.
HandlerResult move_to_layer(Session& session, const Json& args, std::string_view layer) {
  auto unlocked = selection_handles_unlocked(session, args);
  if (!unlocked) return std::unexpected(unlocked.error());
  // With nothing to move, the drawing is left alone, so the target layer is not created either.
  if (!unlocked->handles.empty()) {
    DocumentSlot* doc = open_document(session);
    if (!doc) return std::unexpected(CommandError::no_active_document());
    // Built on a copy: a handle that names nothing refuses the whole call, leaving
    // neither the new layer nor the objects before it moved.
    DrawingPtr changed = doc->drawing;
    doc::Drawing& d = doc::drawing_make_mut(changed);
    // The layer is created, if need be, before the first object is given its name, so no moved
    // object names a layer absent from the table.
    doc::ensure_layer(d, layer);
    for (doc::Handle h : unlocked->handles)
      if (auto r = doc::set_entity_layer(d, h, layer); !r) return std::unexpected(command_error_from_display(r.error()));
    // The single point where the document changes. An early return above drops `changed` and
    // leaves the document's drawing as it was.
    doc->drawing = std::move(changed);
  }
  echo_locked_objects(session, unlocked->locked);
  return Json{{"changed", unlocked->handles.size()}, {"locked", unlocked->locked}};
}

}  // namespace

// The saved table is read before the drawing is made writable, so a call with nothing saved
// changes nothing.
HandlerResult layerp_api(Session& session, const Json&) {
  DocumentSlot* doc = open_document(session);
  if (!doc) return std::unexpected(CommandError::no_active_document());
  auto table = layer_table_from_header(*doc->drawing, "VANTEL_LAYERP");
  if (!table) return std::unexpected(invalid_params("layerp", "No previous layer state."));
  restore_layer_table(doc::drawing_make_mut(doc->drawing), std::move(*table));
  return Json{{"message", "Restored previous layer states."}};
}

// Turns off each layer that none of the objects lies on. At least one object layer is required,
// otherwise the loop would turn off the whole table.
HandlerResult layiso_api(Session& session, const Json& args) {
  auto names = object_layer_names(session, args);
  if (!names) return std::unexpected(names.error());
  if (names->empty()) return std::unexpected(invalid_params("layiso", "select objects on the layers to isolate"));
  doc::Drawing& d = doc::drawing_make_mut(session.current_document()->drawing);
  save_previous_layer_state(d);
  // A second snapshot under its own header variable, which layuniso_api reads. Like the one above
  // it must be taken before the loop, while the `on` flags still hold their old values.
  doc::set_header_text(d.header, "VANTEL_LAYISO", layer_list_json(d.layers));
  for (doc::Layer& l : d.layers)
    if (std::none_of(names->begin(), names->end(), [&](const std::string& n) { return layer_name_equal(n, l.name); }))
      l.on = false;
  // The current layer moves to one that was kept, so new objects do not land on a layer just
  // turned off. With several kept, it is the first in byte order.
  doc::set_header_text(d.header, "CLAYER", names->front());
  return Json{{"message", fmt::format("Layer(s) {} have been isolated.", joined_names(*names))}};
}

// Brings back the table layiso_api stored, and is refused when the header holds none.
HandlerResult layuniso_api(Session& session, const Json&) {
  DocumentSlot* doc = open_document(session);
  if (!doc) return std::unexpected(CommandError::no_active_document());
  auto table = layer_table_from_header(*doc->drawing, "VANTEL_LAYISO");
  if (!table) return std::unexpected(invalid_params("layuniso", "No isolated layers."));
  restore_layer_table(doc::drawing_make_mut(doc->drawing), std::move(*table));
  return Json(nullptr);
}

HandlerResult laymch_api(Session& session, const Json& args) {
  const auto layer = arg_str(args, "layer");
  if (!layer) {
    // The handles are read first, so a bad handle is reported before a missing layer.
    if (auto h = selection_handles_unlocked(session, args); !h) return std::unexpected(h.error());
    return std::unexpected(invalid_params("laymch", "`layer` is required"));
  }
  return move_to_layer(session, args, *layer);
}

// Without a document the layer falls back to "0". That choice has no effect on a drawing, since
// move_to_layer refuses a missing document once there are objects to move.
HandlerResult laycur_api(Session& session, const Json& args) {
  const DocumentSlot* doc = session.current_document();
  const std::string current = doc && doc->drawing ? current_layer_of(*doc->drawing) : std::string("0");
  return move_to_layer(session, args, current);
}

HandlerResult layer_current_api(Session& session, const Json& args) {
  const auto name = arg_str(args, "name");
  if (!name) return std::unexpected(invalid_params("layer.current", "`name` is required"));
  DocumentSlot* doc = open_document(session);
  if (!doc) return std::unexpected(CommandError::no_active_document());
  // Checked on the shared drawing, so an unknown name is refused before the drawing is made
  // writable.
  if (!find_layer(*doc->drawing, *name))
    return std::unexpected(invalid_params("layer.current", "no layer `" + std::string(*name) + "`"));
  doc::Drawing& d = doc::drawing_make_mut(doc->drawing);
  // Looked up again because making the drawing writable may replace it with a copy, and a pointer
  // from the check above would belong to the old one.
  doc::Layer* l = find_layer(d, *name);
  // The current layer must not be frozen, so it is thawed before it becomes current.
  l->frozen = false;
  // The header gets the spelling held in the layer table, not the one the caller typed.
  const std::string stored = l->name;
  save_previous_layer_state(d);
  doc::set_header_text(d.header, "CLAYER", stored);
  return Json(nullptr);
}

// Several objects may lie on different layers. The first name in byte order wins, so "Doors" is
// taken before "walls" whatever the order of the pick.
HandlerResult laymcur_api(Session& session, const Json& args) {
  auto names = object_layer_names(session, args);
  if (!names) return std::unexpected(names.error());
  if (names->empty()) return std::unexpected(invalid_params("laymcur", "select an object"));
  doc::Drawing& d = doc::drawing_make_mut(session.current_document()->drawing);
  doc::set_header_text(d.header, "CLAYER", names->front());
  return Json{{"message", names->front() + " is now the current layer."}};
}

HandlerResult layfrz_api(Session& s, const Json& a) {
  return layer_flag_api(s, a, set_layer_frozen);
}
HandlerResult layoff_api(Session& s, const Json& a) {
  return layer_flag_api(s, a, set_layer_off);
}
HandlerResult laylck_api(Session& s, const Json& a) {
  return layer_flag_api(s, a, set_layer_locked);
}
HandlerResult layulk_api(Session& s, const Json& a) {
  return layer_flag_api(s, a, set_layer_unlocked);
}

namespace {

// Runs the action on each record of the layer table, whatever is selected, after saving the state
// for layerp_api.
HandlerResult all_layers(Session& session, LayerAction action) {
  DocumentSlot* doc = open_document(session);
  if (!doc) return std::unexpected(CommandError::no_active_document());
  doc::Drawing& d = doc::drawing_make_mut(doc->drawing);
  save_previous_layer_state(d);
  for (doc::Layer& l : d.layers) action(l);
  return Json(nullptr);
}

}  // namespace

// The lambda captures nothing, which is what lets it convert to the plain function pointer
// LayerAction.
HandlerResult layon_api(Session& s, const Json&) {
  return all_layers(s, [](doc::Layer& l) { l.on = true; });
}
HandlerResult laythw_api(Session& s, const Json&) {
  return all_layers(s, [](doc::Layer& l) { l.frozen = false; });
}

}  // namespace quodra::engine
