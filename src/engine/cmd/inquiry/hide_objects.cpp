// Hiding objects for the session.
#include "engine/cmd/inquiry/hide_objects.h"

#include <algorithm>
#include <unordered_set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/args/call_args.h"
#include "engine/selection/object_selection_command.h"
#include "engine/session/session.h"
#include "engine/session/space_access.h"

namespace quodra::engine {

// Hides entities by adding their handle values to the drawing's hidden_handles, and shows them
// again by clearing that set. hideobjects_api passes the given handles to hide_objects, while
// isolateobjects_api first walks the current space for the handles that are not to be kept and
// passes those. hide_objects counts a handle only if it exists, is not hidden yet and has not come
// up earlier in the list. It clears the selection even when that count is 0.
std::expected<std::size_t, CommandError> hide_objects(Session& session, const std::vector<doc::Handle>& handles) {
  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  std::vector<std::uint64_t> fresh;
  for (doc::Handle h : handles)
    if (doc::entity_by_handle(*doc->drawing, h) && !doc->drawing->hidden_handles.contains(h.value) &&
        std::find(fresh.begin(), fresh.end(), h.value) == fresh.end())
      fresh.push_back(h.value);
  // The mutable drawing is taken only when there is something to insert, so a call that hides
  // nothing new leaves the drawing as it is.
  if (!fresh.empty()) {
    doc::Drawing& d = doc::drawing_make_mut(doc->drawing);
    d.hidden_handles.insert(fresh.begin(), fresh.end());
  }
  set_selection(session, {});
  return fresh.size();
}

void walk_current_space(const Session& session, const std::function<void(const doc::Entity&)>& visit) {
  const doc::EntityStore* store = current_space_store(session);
  if (!store) return;
  std::size_t left = kMaxSpaceWalk;
  for (const doc::SharedChunk& chunk : store->chunks())
    for (const doc::SharedEntity& e : chunk->entities) {
      // Tested before the visit, so a count of 0 ends both loops at once. The unsigned counter
      // wraps on that last decrement, but it is not read again.
      if (left-- == 0) return;
      visit(*e);
    }
}

// Zero takes the plural: "0 objects hidden".
std::string hidden_count_text(std::size_t n) {
  return n == 1 ? std::string("1 object hidden") : fmt::format("{} objects hidden", n);
}

namespace {

Json hidden_result(std::size_t n) { return Json{{"hidden", n}, {"message", hidden_count_text(n)}}; }

std::expected<CommandPtr, CommandError> new_hideobjects_command(Session&) {
  return std::make_unique<ObjectSelectionCommand>("hideobjects", "HIDEOBJECTS");
}

std::expected<CommandPtr, CommandError> new_isolateobjects_command(Session&) {
  return std::make_unique<ObjectSelectionCommand>("isolateobjects", "ISOLATEOBJECTS");
}

}  // namespace

HandlerResult hideobjects_api(Session& session, const Json& args) {
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  // Only an empty list is refused. Handles that name no object go on to hide_objects and end in a
  // count of 0.
  if (handles->empty()) return std::unexpected(invalid_params("hideobjects", "select objects to hide"));
  auto n = hide_objects(session, *handles);
  if (!n) return std::unexpected(n.error());
  return hidden_result(*n);
}

HandlerResult isolateobjects_api(Session& session, const Json& args) {
  constexpr std::string_view kName = "isolateobjects";
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  if (handles->empty()) return std::unexpected(invalid_params(kName, "select objects to isolate"));
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  const auto exists = [&](doc::Handle h) { return doc::entity_by_handle(*slot->drawing, h) != nullptr; };
  // Without this test, a list of handles that name nothing would keep nothing and hide the whole
  // current space. One existing handle is enough to go on; unknown ones beside it have no effect.
  if (std::none_of(handles->begin(), handles->end(), exists))
    return std::unexpected(invalid_params(kName, "none of the given objects exist"));
  const std::unordered_set<doc::Handle> keep(handles->begin(), handles->end());
  // Gathered first and hidden after the walk, because hide_objects writes to the drawing whose
  // entities are being walked.
  std::vector<doc::Handle> others;
  walk_current_space(session, [&](const doc::Entity& e) {
    if (!keep.contains(e.handle)) others.push_back(e.handle);
  });
  // Objects hidden earlier are not counted again: with five objects, one kept and one of the
  // others already hidden, the result is 3. A kept object that was hidden before stays hidden,
  // since nothing is taken out of the set here.
  auto n = hide_objects(session, others);
  if (!n) return std::unexpected(n.error());
  return hidden_result(*n);
}

HandlerResult unisolateobjects_api(Session& session, const Json&) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  // Must be read before the clear. It counts the hidden handles of the whole drawing, not just
  // those of the current space.
  const std::size_t n = slot->drawing->hidden_handles.size();
  if (n > 0) doc::drawing_make_mut(slot->drawing).hidden_handles.clear();
  std::string message = n == 0   ? std::string("No objects are isolated or hidden.")
                        : n == 1 ? std::string("1 object shown")
                                 : fmt::format("{} objects shown", n);
  return Json{{"message", std::move(message)}, {"shown", n}};
}

QUODRA_CATALOG_LIST CommandSpec hideobjects_entry() {
  CommandSpec s;
  s.id = "hideobjects";
  s.title = "Hide Objects";
  s.menu_path = {"Tools", "Isolate", "Hide Objects"};
  s.argument_text = "{handles? (default the selection)} → hides these objects for this session: {hidden}";
  s.factory = &new_hideobjects_command;
  s.precondition = &require_document;
  s.handler = &hideobjects_api;
  s.edits_drawing = true;
  return s;
}

QUODRA_CATALOG_LIST CommandSpec isolateobjects_entry() {
  CommandSpec s;
  s.id = "isolateobjects";
  s.title = "Isolate Objects";
  s.menu_path = {"Tools", "Isolate", "Isolate Objects"};
  s.argument_text = "{handles? (default the selection)} → hides every other object of the current space for this session: {hidden}";
  s.factory = &new_isolateobjects_command;
  s.precondition = &require_document;
  s.handler = &isolateobjects_api;
  s.edits_drawing = true;
  return s;
}

QUODRA_CATALOG_LIST CommandSpec unisolateobjects_entry() {
  CommandSpec s;
  s.id = "unisolateobjects";
  s.title = "End Object Isolation";
  s.menu_path = {"Tools", "Isolate", "End Object Isolation"};
  s.argument_text = "{} → shows every object ISOLATEOBJECTS or HIDEOBJECTS hid: {shown}";
  // There are no objects to pick, so this entry has a handler but no factory.
  s.precondition = &require_document;
  s.handler = &unisolateobjects_api;
  s.edits_drawing = true;
  return s;
}

}  // namespace quodra::engine
