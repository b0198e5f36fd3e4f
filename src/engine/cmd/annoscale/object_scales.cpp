// Annotative object scales and the annotation visibility switch.
#include "engine/cmd/annoscale/object_scales.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/anno_scales.h"
#include "doc/drawing_lookup.h"
#include "doc/entity_edits.h"
#include "doc/header_vars.h"
#include "engine/annotation/annotation_scales.h"
#include "engine/args/call_args.h"
#include "engine/session/active_text_editor.h"
#include "engine/session/current_properties.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// Looks a handle up and returns null both when the drawing has no such handle and when the stored
// pointer is empty. The result is a borrowed pointer into the drawing, so look it up again after
// an edit instead of keeping it.
const doc::Entity* found(const doc::Drawing& d, doc::Handle h) {
  const doc::SharedEntity* e = doc::entity_by_handle(d, h);
  return e && *e ? e->get() : nullptr;
}

// Optional argument lookup: null for an absent key or for arguments that are not an object. A key
// present with a JSON null still gives a pointer, to that null value.
const Json* member(const Json& args, std::string_view key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  return it == args.end() ? nullptr : &*it;
}

// Starting from Json::array() makes an empty list come out as [] and not as null.
Json hex_list(const std::vector<doc::Handle>& handles) {
  Json out = Json::array();
  for (doc::Handle h : handles) out.push_back(doc::handle_hex(h));
  return out;
}

// Turns the current scale into an ordinary objectscale_api call. With 1:50 current and two
// handles, adding builds {"add": "1:50", "handles": [h1, h2]}. The handles are resolved here and
// passed on explicitly, so filtering, counting and the message all stay in objectscale_api.
HandlerResult current_scale_call(Session& session, const Json& args, bool add) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  const std::string name = doc::current_anno_scale(*slot->drawing).name;
  Json call{{add ? "add" : "delete", name}};
  auto handles = args_handles(session, args);
  call["handles"] = handles ? hex_list(*handles) : Json::array();
  return objectscale_api(session, call);
}

}  // namespace

// An empty request is an error, but a request whose objects are all non-annotative succeeds with
// an empty list. Callers must therefore handle zero targets themselves.
std::expected<std::pair<std::vector<doc::Handle>, std::size_t>, CommandError> annotative_targets(
    Session& session, const Json& args, std::string_view command) {
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  if (handles->empty()) return std::unexpected(invalid_params_str(command, "nothing selected"));
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  std::vector<doc::Handle> kept;
  for (doc::Handle h : *handles)
    if (const doc::Entity* e = found(*slot->drawing, h); e && is_annotative_object(*e)) kept.push_back(h);
  // The second number counts every requested handle, including those dropped above, so callers can
  // report the difference.
  return std::pair{std::move(kept), handles->size()};
}

HandlerResult objectscale_api(Session& session, const Json& args) {
  auto targets = annotative_targets(session, args, "objectscale");
  if (!targets) return std::unexpected(targets.error());
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  // Both name lists are read, and each scale to add is looked up in the drawing, before anything
  // is edited. One unknown name to add thus fails the whole call with no object changed. Names to
  // delete are not looked up there; they are only compared with the scales each object carries.
  auto add_names = scale_name_list_arg("objectscale", member(args, "add"));
  if (!add_names) return std::unexpected(add_names.error());
  std::vector<doc::AnnoScale> adds;
  for (const std::string& n : *add_names) {
    auto s = find_anno_scale("objectscale", *slot->drawing, n);
    if (!s) return std::unexpected(s.error());
    adds.push_back(std::move(*s));
  }
  auto deletes = scale_name_list_arg("objectscale", member(args, "delete"));
  if (!deletes) return std::unexpected(deletes.error());

  const auto& [handles, asked] = *targets;
  std::size_t changed = 0, kept = 0;
  // Mutable access to the drawing is taken only when there is an object and a scale to work on, so
  // an empty request leaves the drawing alone.
  if (!handles.empty() && (!adds.empty() || !deletes->empty())) {
    doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
    for (doc::Handle h : handles) {
      bool object_changed = false;
      // The call stands left of the || on purpose: with the operands swapped, the first successful
      // add would short-circuit the later ones. Adds also run before deletes, so an object with
      // only 1:1 can swap it for 1:50 in one call.
      for (const doc::AnnoScale& s : adds) object_changed = add_scale_to_entity(d, h, s) || object_changed;
      for (const std::string& name : *deletes) {
        // The entity is fetched again for each name so that the size test sees earlier deletions.
        // Deleting 1:1 and 1:50 from an object that has just those two removes 1:1, then keeps
        // 1:50 and counts it in kept.
        const doc::Entity* e = found(d, h);
        if (!e || !is_annotative_object(*e) || !doc::common_has_anno_scale(e->common, name)) continue;
        if (e->common.anno_scales().size() == 1) {
          ++kept;
          continue;
        }
        auto r = doc::edit_entity(d, h, [&](doc::Entity& w) {
          std::erase_if(w.common.anno_scales_mut().vec(), [&](const doc::AnnoScale& s) { return base::ascii_iequal(s.name, name); });
        });
        object_changed = object_changed || r.has_value();
      }
      if (object_changed) ++changed;
    }
  }
  // For 5 handles of which 3 are annotative and 2 get changed, the text reads "2 of 5 object(s)
  // changed, 2 not annotative".
  std::string message = fmt::format("{} of {} object(s) changed", changed, asked);
  if (handles.size() < asked) message += fmt::format(", {} not annotative", asked - handles.size());
  if (kept > 0) message += fmt::format(", {} scale(s) kept as an object's only scale", kept);
  // Only the object entries are capped at kScaleLimit; the "annotative" count stays complete. The
  // span borrows from targets, which must outlive it.
  const std::span<const doc::Handle> shown(handles.data(), std::min(handles.size(), kScaleLimit));
  return Json{{"changed", changed},
              {"annotative", handles.size()},
              {"objects", object_scale_entries(*slot->drawing, shown)},
              {"message", std::move(message)}};
}

HandlerResult aiobjectscaleadd_api(Session& session, const Json& args) { return current_scale_call(session, args, true); }

HandlerResult aiobjectscaleremove_api(Session& session, const Json& args) {
  return current_scale_call(session, args, false);
}

// Shares the target rules of objectscale_api: no handles is an error, while handles without
// annotative objects give a count of 0.
HandlerResult annoreset_api(Session& session, const Json& args) {
  auto targets = annotative_targets(session, args, "annoreset");
  if (!targets) return std::unexpected(targets.error());
  const std::size_t n = targets->first.size();
  return Json{{"objects", n}, {"message", fmt::format("{} annotative object(s) synchronized", n)}};
}

// Passes every handle to the mismatch check instead of filtering through annotative_targets,
// because an object that is not annotative yet may be one that has to become so.
HandlerResult annoupdate_api(Session& session, const Json& args) {
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  if (handles->empty()) return std::unexpected(invalid_params_str("annoupdate", "nothing selected"));
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  // The current scale and the list of mismatches are both settled before the first edit, so every
  // object is updated against the same scale.
  const doc::AnnoScale current = doc::current_anno_scale(*slot->drawing);
  const auto pairs = annotative_state_mismatches(*slot->drawing, *handles);
  if (!pairs.empty()) {
    doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
    for (const auto& [h, wanted] : pairs)
      (void)doc::edit_entity(d, h, [&](doc::Entity& e) { doc::set_entity_annotative(e, wanted, current); });
  }
  return Json{{"updated", pairs.size()}, {"message", fmt::format("{} object(s) updated", pairs.size())}};
}

HandlerResult set_annoallvisible(Session& session, AnnoVisibleMode mode) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  const bool off = !annotations_all_visible(*slot->drawing);
  // Off and On ignore the present state; Toggle stores 1 when annotations are not all visible and
  // 0 when they are.
  const std::int64_t value = mode == AnnoVisibleMode::Off ? 0 : mode == AnnoVisibleMode::On ? 1 : (off ? 1 : 0);
  doc::set_header_var(doc::drawing_make_mut(slot->drawing).header, "ANNOALLVISIBLE", value);
  return Json{{"annoallvisible", value}};
}

HandlerResult annovisible_current_api(Session& session, const Json&) {
  return set_annoallvisible(session, AnnoVisibleMode::Off);
}
HandlerResult annovisible_all_api(Session& session, const Json&) { return set_annoallvisible(session, AnnoVisibleMode::On); }
HandlerResult annovisible_toggle_api(Session& session, const Json&) {
  return set_annoallvisible(session, AnnoVisibleMode::Toggle);
}

double edited_text_annotation_factor(Session& session, const TextEditorState& state) {
  // Without a target the text is new and has no stored properties yet, so the factor comes from
  // its geometry and the session, or 1 if none can be worked out.
  if (!state.target) return new_entity_annotation_factor(session, state.geometry).value_or(1.0);
  std::optional<doc::Common> properties = text_editor_target_properties(session, state);
  if (!properties) return 1.0;
  // A temporary entity joins the stored object's properties with the geometry held by the editor,
  // so the factor reflects the text as it is being edited. It is a local value and is not added to
  // the drawing.
  doc::Entity e;
  e.common = std::move(*properties);
  e.kind = state.geometry;
  return annotation_scale_factor(*session.current_document(), e);
}

}  // namespace quodra::engine
