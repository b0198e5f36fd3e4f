// MSPACE and PSPACE by structured call.
#include "engine/cmd/layout/model_space.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/args/call_args.h"
#include "engine/layouts/floating_viewports.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// Enters model space through a floating viewport, or goes back to the sheet, by setting or
// resetting the current document's active viewport handle. mspace_api takes the viewport from the
// caller's handle, then from a sheet point, then from the active viewport, then from the head of
// the layout's list. Both handlers clear the selection and the pick context, so nothing picked in
// one space carries over into the other.
std::optional<geom::Vec2> at_point(const Json& args) {
  if (!args.is_object()) return std::nullopt;
  auto it = args.find("at");
  if (it == args.end() || !it->is_array() || it->size() < 2 || !(*it)[0].is_number() || !(*it)[1].is_number())
    return std::nullopt;
  return geom::Vec2{(*it)[0].get<double>(), (*it)[1].get<double>()};
}

}  // namespace

HandlerResult mspace_api(Session& session, const Json& args) {
  auto listed = layout_viewports(session);
  if (!listed) return std::unexpected(listed.error());
  // The dereference relies on layout_viewports having returned an error when no document is
  // current.
  DocumentSlot& doc = *session.current_document();
  auto listed_handle = [&](doc::Handle h) {
    return std::any_of(listed->begin(), listed->end(), [&](const ViewportRef& r) { return r.handle == h; });
  };
  std::optional<doc::Handle> chosen;
  std::optional<doc::Handle> named;
  if (args.is_object())
    if (auto it = args.find("handle"); it != args.end()) named = json_value_as_handle(*it);
  if (named) {
    // A readable handle that is not in the list is refused, while an unreadable one falls through
    // to `at`.
    if (!listed_handle(*named))
      return std::unexpected(invalid_params("mspace", "`handle` is not a viewport in this layout"));
    chosen = named;
  } else if (auto p = at_point(args)) {
    chosen = viewport_at_point(session, *p);
    if (!chosen) return std::unexpected(invalid_params("mspace", "no viewport at that point"));
  } else if (doc.active_viewport_handle && listed_handle(*doc.active_viewport_handle)) {
    // The stored handle may outlast its viewport, so it counts only while the layout still lists
    // it.
    chosen = doc.active_viewport_handle;
  } else if (!listed->empty()) {
    chosen = listed->front().handle;
  } else {
    return std::unexpected(invalid_params("mspace", "There are no active model space viewports."));
  }
  doc.active_viewport_handle = chosen;
  doc.selection.clear();
  session.pick_context.reset();
  session_echo(session, "MSPACE");
  return Json{{"viewport", doc::handle_hex(*chosen)}};
}

HandlerResult pspace_api(Session& session, const Json&) {
  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing || !doc->current_layout)
    return std::unexpected(invalid_params("pspace", "** Command not allowed in Model Tab **"));
  doc->active_viewport_handle.reset();
  doc->selection.clear();
  session.pick_context.reset();
  return Json{{"space", "paper"}};
}

}  // namespace quodra::engine
