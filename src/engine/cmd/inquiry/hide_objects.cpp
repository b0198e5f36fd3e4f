// Hiding objects for the session.
#include "engine/cmd/inquiry/hide_objects.h"

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/args/call_args.h"
#include "engine/selection/object_selection_command.h"
#include "engine/session/session.h"

namespace quodra::engine {

std::expected<std::size_t, CommandError> hide_objects(Session& session, const std::vector<doc::Handle>& handles) {
  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  std::vector<std::uint64_t> fresh;
  for (doc::Handle h : handles)
    if (doc::entity_by_handle(*doc->drawing, h) && !doc->drawing->hidden_handles.contains(h.value) &&
        std::find(fresh.begin(), fresh.end(), h.value) == fresh.end())
      fresh.push_back(h.value);
  if (!fresh.empty()) {
    doc::Drawing& d = doc::drawing_make_mut(doc->drawing);
    d.hidden_handles.insert(fresh.begin(), fresh.end());
  }
  set_selection(session, {});
  return fresh.size();
}

HandlerResult hideobjects_api(Session& session, const Json& args) {
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  if (handles->empty()) return std::unexpected(invalid_params("hideobjects", "select objects to hide"));
  auto n = hide_objects(session, *handles);
  if (!n) return std::unexpected(n.error());
  return Json{{"hidden", *n}, {"message", *n == 1 ? std::string("1 object hidden") : fmt::format("{} objects hidden", *n)}};
}

std::expected<CommandPtr, CommandError> new_hideobjects_command(Session&) {
  return std::make_unique<ObjectSelectionCommand>("hideobjects", "HIDEOBJECTS");
}

CommandSpec hideobjects_entry() {
  CommandSpec s;
  s.id = "hideobjects";
  s.title = "Hide Objects";
  s.argument_text = "{handles? (default the selection)} → hides these objects for this session: {hidden}";
  s.factory = &new_hideobjects_command;
  s.precondition = &require_document;
  s.handler = &hideobjects_api;
  return s;
}

}  // namespace quodra::engine
