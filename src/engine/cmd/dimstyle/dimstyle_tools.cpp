// The dimension-style tools by structured call.
#include "engine/cmd/dimstyle/dimstyle_tools.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/dim_overrides.h"
#include "doc/drawing_lookup.h"
#include "doc/entity_edits.h"
#include "engine/args/arg_helpers.h"
#include "engine/args/call_args.h"
#include "engine/cmd/dimstyle/dimstyle_common.h"
#include "engine/dimensions/dimension_edits.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/session/session.h"

namespace quodra::engine {

using namespace dimstyles;

namespace {

// Runs the edit on each dimension; a handle that is gone ends the call with its text.
std::expected<std::uint64_t, CommandError> edit_dimensions(Session& session, const std::vector<doc::Handle>& handles,
                                                           auto&& edit) {
  if (handles.empty()) return 0;
  doc::Drawing& d = writable_drawing(session);
  std::uint64_t n = 0;
  for (doc::Handle h : handles) {
    auto edited = doc::edit_entity(d, h, [&](doc::Entity& e) {
      if (doc::Dimension* dim = e.kind.get_if<doc::Dimension>()) edit(*dim), ++n;
    });
    if (!edited) return std::unexpected(command_error_from_display(edited.error()));
  }
  return n;
}

}  // namespace

// Every refusal up to the dimension_in_spaces check reads through d0, so a refused call returns
// before writable_drawing is asked for. The new style is appended last, once the dimension's own
// edit has succeeded.
HandlerResult save_dimension_as_style(Session& session, doc::Handle handle, std::string_view raw) {
  constexpr std::string_view id = "dimstyle.saveas";
  auto name = valid_dim_style_name(raw, id);
  if (!name) return std::unexpected(name.error());
  const doc::Drawing* d0 = current_drawing(session);
  if (!d0) return std::unexpected(CommandError::no_active_document());
  // This check keeps style names distinct, because the push_back at the end appends without
  // looking for an entry of the same name.
  if (doc::dim_style_by_name(*d0, *name))
    return std::unexpected(dimstyle_refusal(id, fmt::format("a dimension style `{}` already exists", *name)));
  if (entity_is_locked(session, handle)) return std::unexpected(locked_layer_message(1));
  if (!dimension_in_spaces(*d0, handle)) return std::unexpected(dimstyle_refusal(id, "not a dimension"));
  doc::Drawing& d = writable_drawing(session);
  const doc::SharedEntity* found = doc::entity_by_handle(d, handle);
  if (!found)
    return std::unexpected(command_error_from_display(doc::DocError::no_such_entity(handle)));
  // The get_if result is dereferenced directly, which relies on dimension_in_spaces having refused
  // other kinds of entity above. Keep that check ahead of this line.
  const doc::Dimension& dim = *(*found)->kind.get_if<doc::Dimension>();
  // The new style is what the dimension shows now: its style with its overrides.
  doc::DimStyle style = doc::dim_style_with_overrides(stored_dim_style_or_standard(d, dim.style), dim.overrides);
  // The merged style is a separate value, built before set_dimension_style runs. That edit leaves
  // the dimension without overrides, so merging afterwards would lose the look being saved.
  style.name = *name;
  auto edited = set_dimension_style(d, handle, *name);
  if (!edited) return std::unexpected(command_error_from_display(edited.error()));
  // Appending after the edit has succeeded means that a failed edit returns without leaving behind
  // a style that nothing uses.
  d.dim_styles.push_back(std::move(style));
  return Json{{"style", *name}, {"handle", doc::handle_hex(handle)}};
}

HandlerResult dimstyle_saveas_api(Session& session, const Json& args) {
  constexpr std::string_view id = "dimstyle.saveas";
  const std::string* name = text_member(args, "name");
  if (!name) return std::unexpected(dimstyle_refusal(id, "`name` is required"));
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  // Handles that are not dimensions are passed over, and the first dimension decides the result,
  // whether it is saved or refused. With no open drawing, or no dimension among the handles,
  // control falls through to the selection message.
  if (const doc::Drawing* d = current_drawing(session))
    for (doc::Handle h : *handles)
      if (dimension_in_spaces(*d, h)) return save_dimension_as_style(session, h, *name);
  return std::unexpected(dimstyle_refusal(id, "select a dimension"));
}

HandlerResult dimoverride_clear_api(Session& session, const Json& args) {
  auto dims = editable_handles_arg(session, args);
  if (!dims) return std::unexpected(dims.error());
  std::uint64_t n = 0;
  // With no editable handles the writable drawing is not requested, and the reply reports zero
  // changed along with the locked count.
  if (!dims->handles.empty()) {
    doc::Drawing& d = writable_drawing(session);
    // One edit object serves all the handles, and n, handed to it here, is read after the loop as
    // the changed count. A failing handle ends the loop at once, after earlier handles have been
    // edited.
    const doc::EntityEdit clear = doc::set_dimension_overrides(true, {}, n);
    for (doc::Handle h : dims->handles)
      if (auto edited = doc::edit_entity(d, h, clear); !edited)
        return std::unexpected(command_error_from_display(edited.error()));
  }
  return json_set_locked_count(Json{{"changed", n}, {"ignored", Json::array()}}, dims->locked);
}

HandlerResult dimstyle_update_api(Session& session, const Json& args) {
  auto dims = editable_handles_arg(session, args);
  if (!dims) return std::unexpected(dims.error());
  const doc::Drawing* d0 = current_drawing(session);
  if (!d0) return std::unexpected(CommandError::no_active_document());
  // The name is held in its own string, so the loop does not depend on d0 once the writable
  // drawing has been requested.
  const std::string style = current_dim_style_name(*d0);
  doc::Drawing& d = writable_drawing(session);
  std::uint64_t n = 0;
  for (doc::Handle h : dims->handles)
    if (auto r = assign_dimension_style(d, h, style, n); !r) return std::unexpected(command_error_from_display(r.error()));
  return json_set_locked_count(Json{{"updated", n}}, dims->locked);
}

}  // namespace quodra::engine
